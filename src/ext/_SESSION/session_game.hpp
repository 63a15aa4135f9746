// The `session_game` module of `_SESSION`: the match engine installed on the session's `game` and
// `series`.
#pragma once

#include "lib/base.hpp"

namespace morvane {

class Session;
struct GameOptions;

// Installs the match engine (reached through `Session::match`) with the player record's services as
// its hooks, which makes and publishes a first empty record. Adds `initGame` and `setGame` (options
// record, see gameOptionsFromJson) and `initRematch` as operations.
void installSessionGame(Session& session);

// Options from a record: `mode`, `stage` (a code), `quest` (an index from 1), `rlv`, `rule` (merged key
// by key), `room`, `music`, `iid`, `rid`, `backSceneId` and the flags `isHost`, `isPlayer`,
// `isAudience`, `isTutor`. Keys of another type are ignored; anything but a record gives no options.
GameOptions gameOptionsFromJson(const Json& j);

}  // namespace morvane
