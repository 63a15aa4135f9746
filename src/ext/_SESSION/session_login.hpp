// The `session_login` module of `_SESSION`: the device id, the recovery check, sign-in by guest,
// device or social profile, login, social linking, restoring a redeemed record and the error texts.
// Its operations are members of Session (src/_SESSION.hpp), defined in session_login.cpp.
#pragma once

namespace morvane {

class Session;

// Adds the operations that screens call by name: `checkRecovery`, `login`, `lockUser`, `unlockUser`
// and `getDeviceId`, each giving the result's log record.
void installSessionLogin(Session& session);

}  // namespace morvane
