// The live-mode plug-ins loaded by path: `src.ext.live.match_live` (the matchmaking strategy of
// `dialog.match`), `src.ext.live.service_live` (a fresh room service for `_NET`),
// `src.ext.live.room_live` (the rounds) and `src.ext.live.fin_live` (the results).
#pragma once

#include <functional>

#include "engine/core/engine.hpp"
#include "src/ext/live/match_live.hpp"
#include "src/ext/live/service_live.hpp"

namespace morvane::live {

// Where the plug-ins loaded by path take their outside needs from, per engine: the session's by
// default. A process that runs several clients without a session binds each engine's own.
struct LiveBindings {
  explicit LiveBindings(eng::Engine&) {}
  std::function<MatchLiveHooks()> match = sessionMatchHooks;
  std::function<match::ServiceHooks()> service = sessionServiceHooks;
};
LiveBindings& liveBindings();

// Makes the plug-ins loadable by their paths (harmless again). The matchmaking strategy works with
// the room service that the dialog installed just before (its hooks, its owner).
void registerLiveModules();

}  // namespace morvane::live
