// The widgets of the online rooms and the profile: "ui.prize", "ui.gear", "ui.roundPicture",
// "ui.hexagon" and "ui.card".
#pragma once

namespace morvane {

// Makes every one of them loadable by `_UI` (registering again is harmless).
void registerRoomWidgets();

}  // namespace morvane
