#include "src/ext/_USER/user_resource.hpp"

#include "src/_USER.hpp"

namespace morvane {

void installUserResource(User&) {}

}  // namespace morvane
