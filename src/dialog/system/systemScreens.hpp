// The settings screen "dialog.system.system" and the two dialogs of the redeem service behind it:
// the redeem-code dialog "dialog.system.redeem" and the notice inbox "dialog.system.mail". Each is
// an overlay that removes itself once hidden.
#pragma once

#include "lib/storyboardEx.hpp"

namespace morvane::dialog {

ScenePtr makeSettings();
ScenePtr makeRedeem();
ScenePtr makeInbox();

// Draws the notice rows into an inbox's list (in place of the rows drawn before); the empty-list
// text shows when there are none.
void showNotices(Scene& inbox, const Json& rows);

// Registers "src.dialog.system.system", "src.dialog.system.redeem" and "src.dialog.system.mail".
void registerSettingsScreens();

}  // namespace morvane::dialog
