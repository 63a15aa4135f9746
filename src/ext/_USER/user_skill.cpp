#include "src/ext/_USER/user_skill.hpp"

#include "src/_USER.hpp"

namespace morvane {

void installUserSkill(User&) {}

}  // namespace morvane
