#include "src/ext/_SESSION/session_quiz.hpp"

#include "src/_SESSION.hpp"

namespace morvane {

void installSessionQuiz(Session&) {}

}  // namespace morvane
