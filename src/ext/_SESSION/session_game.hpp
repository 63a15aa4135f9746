// The `session_game` module of `_SESSION`: the match engine's operations on the session.
#pragma once

namespace morvane {

class Session;

// Adds `initGame`: a fresh match record, published as `_GAME` and `_SESSION.game`, and an empty
// rematch series. A stand-in for now: the record holds only the fields that the session, sign-in
// and sync code touch.
void installSessionGame(Session& session);

}  // namespace morvane
