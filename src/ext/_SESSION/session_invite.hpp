// The `session_invite` module of `_SESSION`: asking for, looking up, binding and releasing invite
// codes, answering invitations and sharing the invite link. Its operations are members of Session
// (src/_SESSION.hpp), defined in session_invite.cpp.
#pragma once

#include <string>

namespace morvane {

class Session;

// The link that leads to the code: the invite base, "?iid=" and the code.
std::string inviteLink(const std::string& iid);

// Adds the operations that screens call by name: `setInvite` and `getInvite` (giving the event's log
// record) and `shareInvite`.
void installSessionInvite(Session& session);

}  // namespace morvane
