// The match screen's side widgets: "ui.room.picture" (with "ui.room.thinking"),
// "ui.room.scoreBar", "ui.room.combo_live", "ui.room.combo_pve", "ui.room.speedLine" and
// "ui.room.userWrong".
#pragma once

namespace morvane {

// Makes every one of them loadable by `_UI` (registering again is harmless).
void registerRoomSideModules();

}  // namespace morvane
