// The duel plug-ins loaded by path: `src.ext.pvf.match_pvf` (the matchmaking strategy of
// `dialog.match`) and `src.ext.pvf.service_pvf` (a fresh room service for `_NET`).
#pragma once

namespace morvane::pvf {

// Makes both plug-ins loadable by their paths (harmless again). They take their outside needs from
// the room modes' per-engine bindings (live::liveBindings); the matchmaking strategy works with the
// room service that the dialog installed just before.
void registerPvfModules();

}  // namespace morvane::pvf
