#include "src/ext/_SESSION/session_helper.hpp"

#include "src/_SESSION.hpp"

namespace morvane {

void installSessionHelper(Session&) {}

}  // namespace morvane
