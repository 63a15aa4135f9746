// The shared widget modules: "ui.picture", "ui.loading", "ui.fullscreenDialog",
// "ui.dialogNavigator", "ui.barr", "ui.chat", "ui.chatBubble" and the money widgets "ui.itemLabel",
// "ui.smallGemCoin", "ui.iapList" and "ui.iapPrice".
#pragma once

namespace morvane {

// Makes every one of them loadable by `_UI` (registering again is harmless).
void registerCommonWidgets();

}  // namespace morvane
