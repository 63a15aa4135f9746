// The support mail: the address of the platform, the lines that identify the player and the device,
// and the hand-over to the platform's mail program.
#include "engine/core/device.hpp"
#include "engine/services/native.hpp"
#include "lib/_APP.hpp"
#include "lib/httpEx.hpp"
#include "lib/i18n.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/dialog/dialogs.hpp"
#include "src/ext/_USER/user_server.hpp"

namespace morvane::dialog {

std::string supportAddress() {
  const Json email = _T("_EMAIL");
  // An "_EMAIL" entry that is not an object is replaced by an empty one, as `value` throws on
  // other types; the address is then empty.
  const Json& table = email.is_object() ? email : Json::object();
  std::string to = table.value(eng::device().isIos() ? "ios" : "android", "");
  const std::string domain = table.value("gmail_domain", "");
  const std::size_t at = to.find('@');
  // The tag needs the flag, a configured domain and an exact match with what follows the at sign.
  // With "en" active, "+en" is put right before that sign, so the mail shows the player's
  // language.
  if (table.value("gmail_plus_tag", false) && !domain.empty() && at != std::string::npos && to.substr(at + 1) == domain)
    to.insert(at, "+" + activeLanguage().value_or(APP().language.def));
  return to;
}

std::string serviceLines() {
  const eng::Device& d = eng::device();
  const Session* session = findSession();
  const std::string uid = globals().peek("_USER") && USER().hasRecord() ? fieldText(USER().data().attrs.get("uid")) : "";
  // The device id and the uid come first, the order boundIds in redeemClaim.cpp expects of a
  // service code. A missing one leaves its place empty but keeps its dash, so the later fields do
  // not shift.
  std::string lines = "客服代碼:" + (session ? session->did : std::string()) + "-" + uid + "-" + d.locale().country + "-" +
                      d.uiLanguage() + "-" + APP().version + "\n";
  lines += "作業系統:" + d.platformName() + " " + d.platformVersion() + "\n";
  lines += "硬體型號:" + d.manufacturer() + " " + d.model() + "\n";
  return lines;
}

SupportMail problemReport() { return {"Morvane-問題回報", serviceLines() + "\n"}; }

void sendMail(const std::string& subject, const std::string& body) {
  const std::string to = supportAddress();
  eng::Native& n = eng::native();
  // Tested before iOS, so a simulated iOS device shows the mail as an alert too instead of opening
  // an address.
  if (eng::device().isSimulator()) {
    ps(body);
    n.showAlert("", "TO:" + to + "\nsubject:" + subject + "\nbody:" + body, {_("確認")});
    return;
  }
  if (eng::device().isIos()) {
    // Subject and body hold Chinese text, spaces and line breaks, which must be encoded to fit in
    // an address; composeMail below takes them as they are.
    n.openUrl("mailto:" + to + "?subject=" + urlencode(subject, true) + "&body=" + urlencode(body, true));
    return;
  }
  n.composeMail({to, subject, body});
}

}  // namespace morvane::dialog
