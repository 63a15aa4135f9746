// The boss-win shortcut of simulator builds.
#pragma once

namespace morvane {

class Scene;

// The boss screen's developer key W: counts a won match for the current stage match and saves the
// record; when that win beat the boss (`isBossLose`), goes to the scene "fakeFin" and hides the boss
// screen, else plays the post-match sequence over the boss screen itself. Inside a task.
void bossWinShortcut(Scene& bossScreen);

}  // namespace morvane
