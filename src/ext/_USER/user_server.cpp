#include "src/ext/_USER/user_server.hpp"

#include "src/_USER.hpp"

namespace morvane {

void installUserServer(User&) {}

}  // namespace morvane
