// The `session_quiz` module of `_SESSION`: question fetching.
#pragma once

namespace morvane {

class Session;

// Adds the module's operations to the session. A stand-in for now: it adds none.
void installSessionQuiz(Session& session);

}  // namespace morvane
