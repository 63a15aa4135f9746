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

// A mail to the support team: its subject and body (the address is the platform's, see sendMail).
struct SupportMail {
  std::string subject, body;
};
// The three lines that let support find the player and the device: the service code
// ("客服代碼:did-uid-country-language-version"), the OS and the hardware, each ending in a line break.
std::string serviceLines();
// The support mail of a purchase the order service did not verify.
SupportMail iapSupportMail(const std::string& orderId, const std::string& returnCode);
// The problem report of the settings screen.
SupportMail problemReport();
// The support address of the platform (`_EMAIL`), with the language as plus tag at the web-mail
// domain when the table asks for it.
std::string supportAddress();
// Hands the mail to the platform: the simulator shows it in an alert, iOS opens a "mailto:" link,
// other platforms the mail composer.
void sendMail(const std::string& subject, const std::string& body);

// Registers "src.dialog.thanks", "src.dialog.iapError" and the message dialogs they lead to.
void registerPurchaseDialogs();

}  // namespace morvane::dialog
