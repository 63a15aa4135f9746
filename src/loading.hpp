// The scene "loading", the first scene of a normal start: it shows its own launch image from its
// creation, removes the shared one once it is on screen, and does the start-up duties that the
// initialisation task leaves to it (the session, the resources, the jobs and the status bar).
#pragma once

namespace morvane {

class Session;

// The session of this run: `_SESSION`, built on the data sets of `_DS` the first time.
Session& startUpSession();

// The duties, in order: `load` of the session, "[loading] preload resource...", `preloadAll` of
// `_R` with the manifest, `load` of the jobs, the status bar (made unless `_STATUSBAR` holds a value)
// updated at once.
void runStartUpDuties();

// Makes "src.loading" loadable.
void registerLoadingScene();

}  // namespace morvane
