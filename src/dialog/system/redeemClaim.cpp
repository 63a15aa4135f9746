/*
 * Talks to the redeem service and turns its replies into changes of the player's record. A caller
 * cleans the typed code with redeemCode, fetches its content with getRedeem and hands that same
 * content to claimGift or claimRestore, which answer with the text to show. The redeem requests go
 * through postRedeem, which suspends the running task until the reply is there. Player, device and
 * language are read from the global user, session and app at each call, not passed in.
 * applyRestore must come after an accepted claimRestore, as it relies on the checks made there.
 */
#include "src/dialog/system/redeemClaim.hpp"

#include <cmath>

#include "engine/text/utf8.hpp"
#include "lib/_APP.hpp"
#include "lib/_HTTP.hpp"
#include "lib/cowork.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/data/item.hpp"
#include "src/ext/_USER/user_server.hpp"

namespace morvane::dialog {

namespace {

// Kept as the untranslated key; refused translates it when a claim fails, so the text follows the
// language active then.
constexpr const char* kExpired = "已超過有效期限，請問題回報客服人員";
// The items the success message names, in this order.
constexpr const char* kSuccessList[] = {"coin", "gem", "chest_1", "chest_2", "chest_3", "chest_4", "chest_5", "chest_6"};

ClaimResult refused(const std::string& text) { return {false, _(text)}; }

std::string currentUid() { return fieldText(USER().data().attrs.get("uid")); }
// Empty without a session, so a restore locked to a device is refused then.
std::string currentDid() {
  const Session* s = findSession();
  return s ? s->did : std::string();
}

// Takes the fields by value and adds the sender's identity, so callers pass just what differs: the
// action and its arguments.
HttpEvent postRedeem(const std::string& path, Json fields) {
  fields["receiver"] = currentUid();
  fields["did"] = currentDid();
  fields["version"] = APP().version;
  fields["language"] = activeLanguage().value_or(APP().language.def);
  HttpSlot& slot = HTTP();
  slot.request({.url = APP().url.api + path, .method = "POST", .data = std::move(fields), .json = true});
  WAIT(slot);
  return slot.event;
}

// Falls back to the item code when the lookup gives no record or the record has no name, so the
// success message still has a line for the item.
std::string itemName(const std::string& code) {
  const Json info = USER().call("getRsInfo", Json::array({"item#" + code}));
  if (info.is_array() && !info.empty() && info[0].is_object()) return info[0].value("name", code);
  return code;
}

// "coin" is accepted by name, without asking the item table.
bool isKnownItem(const std::string& code) {
  return code == "coin" || data::findItem(USER().ds(), code) != nullptr;
}

// "did-uid-..." of a restore: the bound device id and the bound uid (empty when absent).
std::pair<std::string, std::string> boundIds(const std::string& serviceCode) {
  // "abc-123-TW-zh" gives {"abc", "123"}: the first dash ends the device id, the second the uid. A
  // text without a dash is a device id alone.
  if (serviceCode.empty()) return {};
  const std::size_t dash = serviceCode.find('-');
  if (dash == std::string::npos) return {serviceCode, ""};
  const std::string rest = serviceCode.substr(dash + 1);
  return {serviceCode.substr(0, dash), rest.substr(0, rest.find('-'))};
}

std::string textOf(const Json& content, const char* key) {
  const auto it = content.find(key);
  return it != content.end() ? fieldText(*it) : std::string();
}

}  // namespace

std::string redeemCode(const std::string& typed) {
  // The cut counts characters, not bytes, so a multi-byte character is never split; positions
  // start at 1 and the last one is included.
  return eng::utf8::sub(trim(typed), 1, static_cast<long long>(kRedeemCodeChars));
}

std::optional<Json> decodeContent(const Json& text) {
  if (!text.is_string()) return std::nullopt;
  // With exceptions switched off, bad JSON comes back as a discarded value, which the next line
  // turns into nothing instead of a throw.
  Json j = Json::parse(text.get<std::string>(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  return j;
}

std::string contentType(const Json& content) {
  const std::string type = content.is_object() ? textOf(content, "type") : "";
  // The same value is sent with the commit, so a content without a type is committed as "redeem".
  return type.empty() ? "redeem" : type;
}

RedeemLookup getRedeem(const std::string& code) {
  RedeemLookup out;
  const HttpEvent e = postRedeem("redeem/", Json{{"action", "prepare"}, {"code", code}});
  // Fills the shared `out` and returns a copy of it; `content` is still the empty object on these
  // paths.
  const auto fail = [&out](const std::string& msg, const std::string& title = "") {
    out.result.isError = true;
    out.result.errorMsg = msg;
    out.result.errorTitle = title;
    return out;
  };
  if (e.isError) return fail(e.errorMsg, e.errorTitle);
  // Points into `e`, so it is valid just as long as `e` lives; it is null when the reply has no
  // JSON object with a "data" field.
  const Json* data = e.json && e.json->is_object() && e.json->contains("data") ? &(*e.json)["data"] : nullptr;
  if (e.isFailed || !data || !data->is_object()) return fail(_("無效的兌換碼"));
  const std::string error = textOf(*data, "error");
  if (error == "11") return fail(_("無效的兌換碼"));
  if (error == "12") return fail(_("兌換碼已經領取"));
  // Other error codes are not told apart: without a content they end here with the try-again text.
  if (!data->contains("content")) return fail(_("暫時無法兌換，請稍候再試"));
  // A content that is not a JSON record cannot be claimed.
  std::optional<Json> content = decodeContent((*data)["content"]);
  if (!content) return fail(_("無效的兌換碼"));
  // The content can itself carry a refusal. Its text and title are run through the translation,
  // and a missing title becomes the general one.
  if (content->contains("errorMsg")) {
    const std::string title = textOf(*content, "errorTitle");
    return fail(_(textOf(*content, "errorMsg")), title.empty() ? _("兌換錯誤") : _(title));
  }
  out.content = std::move(*content);
  return out;
}

std::optional<std::vector<std::pair<std::string, double>>> giftEntries(const Json& content) {
  if (!content.is_object()) return std::nullopt;
  const auto it = content.find("redeem");
  if (it == content.end() || !it->is_object()) return std::nullopt;
  std::vector<std::pair<std::string, double>> entries;
  for (auto e = it->begin(); e != it->end(); ++e) {
    // One unknown code refuses the whole gift, even if its amount is 0, so a gift is never granted
    // in part for lack of an item.
    if (!isKnownItem(e.key())) return std::nullopt;
    const std::optional<double> amount = toNumber(e.value());
    // Amounts that are not finite numbers above 0 are dropped without refusing the rest: {"coin":
    // 100, "gem": 0} leaves coin alone.
    if (amount && std::isfinite(*amount) && *amount > 0) entries.emplace_back(e.key(), *amount);
  }
  return entries;
}

bool commitRedeem(const std::string& code, const std::string& type) {
  const HttpEvent e = postRedeem("redeem/", Json{{"action", "commit"}, {"code", code}, {"type", type}});
  return !e.isError && !e.isFailed;
}

ClaimResult claimGift(const std::string& code, const Json& content) {
  const auto entries = giftEntries(content);
  // Tests for a refused gift, not for an empty list: a gift whose amounts were all dropped is
  // still committed and reported as a success.
  if (!entries) return refused(kExpired);
  // Must stay ahead of the loop below: once the adds have run, a refused commit could no longer be
  // answered by simply returning.
  if (!commitRedeem(code, contentType(content))) return refused(kExpired);
  User& user = USER();
  for (const auto& [item, amount] : *entries) user.call("add", Json::array({"item", item, amount}));
  user.save();
  uploadUser(user);
  std::string message = _("兌換成功");
  // The fixed list drives the outer loop, so {"gem": 5, "coin": 100} is reported with coin first.
  // Items outside the list are granted but not named.
  for (const char* item : kSuccessList)
    for (const auto& [code2, amount] : *entries)
      if (code2 == item) message += "\n" + itemName(item) + ": +" + numberToText(amount);
  return {true, message};
}

ClaimResult claimRestore(const std::string& code, const Json& content, const std::string& invalidText) {
  User& user = USER();
  // The current record goes to the server first, whatever follows.
  backupUser(user, "redeem", user.pack());
  // Checked before the commit, so a record that cannot be read does not use up the code.
  if (!content.is_object() || !content.contains("userdata") || !recordFromReply(content["userdata"]))
    return refused(invalidText);
  const auto [did, uid] = boundIds(textOf(content, "service_code"));
  // A binding counts only if its id is present and its lock is "1"; otherwise the restore is open
  // to other players. The device binding below works alike, and both are tested before the commit.
  if (!uid.empty() && textOf(content, "lock_uid") == "1" && uid != currentUid())
    return {false, _("非常抱歉，資料還原失敗。") + "\n" + _("原因：使用者不符合。")};
  if (!did.empty() && textOf(content, "lock_did") == "1" && did != currentDid())
    return {false, _("非常抱歉，資料還原失敗。") + "\n" + _("原因：手機裝置不符合。")};
  if (!commitRedeem(code, contentType(content))) return refused(invalidText);
  return {true, _("資料還原成功")};
}

NoticeList listNotices() {
  NoticeList out;
  const HttpEvent e = postRedeem("redeem/index_2.php", Json{{"action", "list"}});
  if (e.isError || e.isFailed) {
    out.error = e.errorMsg;
    return out;
  }
  const Json& data = (*e.json)["data"];
  // A reply of another shape leaves the rows empty and `error` unset, so the caller sees an empty
  // inbox, not a failure.
  if (data.is_object() && data.contains("data") && data["data"].is_array()) out.rows = data["data"];
  return out;
}

void applyRestore(const Json& content) {
  // Reads "userdata" without a fallback, so the content must be one that claimRestore has
  // accepted. The uid sent along is the current player's, not one taken from the content.
  SESSION().restoreFromRedeem(Json{{"uid", currentUid()}, {"userdata", content["userdata"]}});
  uploadUser(USER(), true);
}

}  // namespace morvane::dialog
