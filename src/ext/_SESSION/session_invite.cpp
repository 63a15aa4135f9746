#include "src/ext/_SESSION/session_invite.hpp"

#include "src/_SESSION.hpp"

namespace morvane {

void installSessionInvite(Session&) {}

}  // namespace morvane
