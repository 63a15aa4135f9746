// The shared widget modules: "ui.picture", "ui.loading", "ui.fullscreenDialog",
// "ui.dialogNavigator", "ui.barr", "ui.chat" and "ui.chatBubble".
#pragma once

namespace morvane {

// Makes every one of them loadable by `_UI` (registering again is harmless).
void registerCommonWidgets();

}  // namespace morvane
