#include "src/ext/_USER/user_stage.hpp"

#include "src/_USER.hpp"

namespace morvane {

void installUserStage(User&) {}

}  // namespace morvane
