// The dialogs with which a purchase ends: "dialog.alert" (a one-button notice, src/dialog/message.hpp),
// "dialog.thanks" (what a verified purchase gave) and "dialog.iapError" (a purchase the order service
// did not verify, with a support mail). Each is an overlay that removes itself once hidden; the
// options of the last two are the `data` record of showOverlay.
#pragma once

#include "lib/base.hpp"
#include "lib/storyboardEx.hpp"

#include <functional>

namespace morvane::dialog {

ScenePtr makeThanks();
ScenePtr makeIapError();

// The options laid key by key over the defaults, nested records merged the same way.
Json mergeOptions(Json defaults, const Json& given);

// The typed options of "dialog.iapError" (`SceneParams.options`).
struct IapErrorOptions {
  // Runs 300 ms into the exit; without it the top scene's press highlight is cleared then.
  std::function<void(Scene&)> onComplete = {};
};

// The eight thank-you lines; one is drawn at random for each dialog.
const std::vector<std::string>& thanksLines();

// The support mail of a purchase the order service did not verify.
struct SupportMail {
  std::string to, subject, body;
};
SupportMail iapSupportMail(const std::string& orderId, const std::string& returnCode);
// Opens the mail composer (iOS: a "mailto:" link); in the simulator the text is shown in an alert.
void sendSupportMail(const SupportMail& mail);

// Registers "src.dialog.thanks", "src.dialog.iapError" and the message dialogs they lead to.
void registerPurchaseDialogs();

}  // namespace morvane::dialog
