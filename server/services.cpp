// Logs, the version check, ratings, redeem codes, purchase verification, the update package and the
// self-check endpoint.
#include "server/game_server.hpp"

#include "engine/crypto/crypto.hpp"
#include "engine/services/store.hpp"
#include "engine/text/utf8.hpp"
#include "server/signing.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <sstream>

namespace morvane::server {

namespace {

constexpr std::size_t kLogBytes = 64 * 1024;

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

std::string trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

Reply refusedCommit() {
  // Code 0: a refused commit is an error for every reading of the reply.
  const Json data{{"error", "redeem_commit_refused"}, {"errorMsg", "已超過有效期限，請問題回報客服人員"}};
  return envelope(0, &data);
}

Reply status(int code) { return plain(code); }

}  // namespace

Reply GameServer::logEvent(const Call& c) {
  db_->exec("INSERT INTO logs(kind, uid, tag, content, time) VALUES('event', ?, ?, ?, ?)",
            {c.fields.get("uid", 32), c.fields.get("tag", 64), c.fields.get("content", kLogBytes), now()});
  return ok();
}

Reply GameServer::logError(const Call& c) {
  db_->exec("INSERT INTO logs(kind, uid, tag, content, time) VALUES('error', ?, ?, ?, ?)",
            {c.fields.get("uid", 32), c.fields.get("tag", 64), c.fields.get("content", kLogBytes), now()});
  return ok();
}

Reply GameServer::version(const Call&) { return versionReply_; }

Reply GameServer::rating(const Call& c) {
  if (!c.fields.has("star")) refuseField("star");
  const long long star = c.fields.number("star", 0, 5, 0);
  const std::string text = c.fields.get("recommand", 1024);
  if (eng::utf8::length(text) > 127) refuseField("recommand");
  db_->exec("INSERT INTO ratings(star, recommand, time) VALUES(?, ?, ?)", {static_cast<std::int64_t>(star), text, now()});
  return ok();
}

namespace {

// A restore whose service code names a player ("did-uid-serial") belongs to that player alone.
bool restoreOfAnother(const Json& content, const std::string& receiver) {
  if (content.value("type", "") != "recovery" || content.value("lock_uid", "") != "1") return false;
  const std::string service = content.value("service_code", "");
  const std::size_t dash = service.find('-');
  if (dash == std::string::npos) return false;
  const std::string rest = service.substr(dash + 1);
  const std::string bound = rest.substr(0, rest.find('-'));
  return !bound.empty() && bound != receiver;
}

// A restore bound to a device ("lock_did" "1") goes only to the device its service code names.
bool restoreToOtherDevice(const Json& content, const std::string& did) {
  if (content.value("type", "") != "recovery" || content.value("lock_did", "") != "1") return false;
  const std::string service = content.value("service_code", "");
  const std::string bound = service.substr(0, service.find('-'));
  return !bound.empty() && bound != did;
}

Json contentOf(const Database::Row& row) {
  Json content = Json::parse(row.at(0).value_or("{}"), nullptr, false);
  return content.is_object() ? content : Json::object();
}

// Whitespace anywhere and quotes around it do not make another receipt, nor another base64 form of
// the same bytes: the key is the canonical encoding of the decoded receipt.
std::optional<std::string> receiptKey(const std::string& receipt) {
  std::string packed;
  for (char ch : receipt)
    if (!std::isspace(static_cast<unsigned char>(ch))) packed += ch;
  while (packed.size() >= 2 && (packed.front() == '"' || packed.front() == '\'') && packed.back() == packed.front())
    packed = packed.substr(1, packed.size() - 2);
  const std::optional<std::string> bytes = eng::crypto::base64Decode(packed);
  if (!bytes || bytes->empty()) return std::nullopt;
  return eng::crypto::base64Encode(*bytes);
}

// The order id the purchase is kept under; a field that holds no order id is refused.
std::string orderKey(const Fields& f) {
  const std::string key = eng::canonicalOrderId(f.need("orderId", 256));
  if (key.empty()) refuseField("orderId");
  return key;
}

// Whether the packed player record sent with a verification already holds the goods of the order.
bool recordHoldsOrder(const std::string& packedUser, const std::string& orderId) {
  const Json user = Json::parse(packedUser, nullptr, false);
  const Json* granted = user.is_object() && user.contains("iapGranted") ? &user["iapGranted"] : nullptr;
  if (!granted || !granted->is_array()) return false;
  for (const Json& id : *granted)
    if (id.is_string() && eng::canonicalOrderId(id.get<std::string>()) == orderId) return true;
  return false;
}

}  // namespace

// Every action acts for the receiver, so it needs a device bound to the receiver's account.
Reply GameServer::redeem(const Call& c) {
  const std::string action = c.fields.need("action", 16);
  const std::string typed = trimmed(c.fields.get("code", 2048));
  if (action != "prepare" && action != "commit") throw refusal("unknown_action");
  const std::string receiver = deviceAccount(c.fields, "receiver").uid;
  // Both actions name the same code: the first 127 characters of what was typed.
  const std::string code = upper(eng::utf8::sub(typed, 1, 127));
  return db_->transaction([&] {
    const auto row = db_->one("SELECT content, receiver, claimed FROM redeem_codes WHERE code = ?", {code});
    const bool visible = row && (row->at(1).value_or("").empty() || row->at(1).value_or("") == receiver);
    const bool claimed = row && row->at(2).value_or("0") != "0";
    Json content = row ? contentOf(*row) : Json::object();
    const bool foreign = restoreOfAnother(content, receiver);
    if (action == "prepare") {
      if (!visible) return ok(Json{{"error", 11}});
      if (claimed) return ok(Json{{"error", 12}});
      // A restore bound to another player never hands out its record.
      if (foreign) {
        content.erase("userdata");
        content["errorMsg"] = "非常抱歉，資料還原失敗。\n原因：使用者不符合。";
      }
      return ok(Json{{"error", 0}, {"content", content.dump()}});
    }
    if (!visible || claimed || foreign) return refusedCommit();
    if (restoreToOtherDevice(content, c.fields.get("did", 128))) return refusedCommit();
    if (c.fields.get("type", 16) != content.value("type", "redeem")) return refusedCommit();
    db_->exec("UPDATE redeem_codes SET claimed = 1, claimed_by = ? WHERE code = ?", {receiver, code});
    return ok(Json{{"code", code}});
  });
}

// The inbox of the caller's own account: its rows may carry a full player record.
Reply GameServer::redeemList(const Call& c) {
  if (c.fields.get("action", 16) != "list") throw refusal("unknown_action");
  const std::string receiver = deviceAccount(c.fields, "receiver").uid;
  Json rows = Json::array();
  for (const auto& r : db_->query("SELECT code, title, content, time_create FROM redeem_codes "
                                  "WHERE receiver = ? AND claimed = 0 ORDER BY time_create DESC",
                                  {receiver})) {
    Json row{{"code", r[0].value_or("")}, {"content", r[2].value_or("")}, {"time_create", r[3].value_or("")}};
    if (!r[1].value_or("").empty()) row["title"] = r[1].value_or("");
    rows.push_back(std::move(row));
  }
  return ok(Json{{"data", rows}});
}

Reply GameServer::iap(const Call& c) {
  const std::string action = c.fields.need("action", 64);
  const PurchaseMode mode = switches_.purchaseMode();
  if (mode == PurchaseMode::Unreachable) return status(503);
  if (action == "check_iap_server_alive") return ok();
  if (action == "notify_iap_receive_success") {
    // Only the buyer's own device may write the record after the grant, and only once.
    const Account a = deviceAccount(c.fields);
    const std::string did = c.fields.get("did", 128);
    const std::string userAfter = c.fields.need("userAfter", 512 * 1024);
    const std::string orderId = orderKey(c.fields);
    return db_->transaction([&] {
      db_->exec("UPDATE purchases SET user_after = ? WHERE order_id = ? AND uid = ? AND did = ? AND user_after = ''",
                {userAfter, orderId, a.uid, did});
      if (db_->changes() > 0) return ok();
      if (db_->one("SELECT 1 FROM purchases WHERE order_id = ? AND uid = ? AND did = ?", {orderId, a.uid, did}))
        throw refusal("order_already_notified");
      throw refusal("order_not_found");
    });
  }
  if (action != "verify_iap") throw refusal("unknown_action");
  const Fields& f = c.fields;
  const std::string os = f.need("os", 16);
  if (os != "android" && os != "ios") refuseField("os");
  const std::string orderId = orderKey(f);
  const std::string productId = f.need("productId", 128);
  const std::string receipt = f.need("receipt", 256 * 1024);
  const std::string user = f.get("user", 512 * 1024);
  const Account a = deviceAccount(f);
  const auto rejected = [](int code) {
    const Json data{{"code", code}, {"error", "verify_failed"}, {"errorTitle", "訂單重複或驗證失敗"},
                    {"errorMsg", "請通知客服人員為您處理"}};
    return envelope(2, &data);
  };
  const std::optional<std::string> key = receiptKey(receipt);
  if (mode == PurchaseMode::Refused || !key) return rejected(21002);
  return db_->transaction([&] {
    // A receipt pays once, whatever order id comes with it. A repeat gets the first answer again
    // only from the buyer's own device, for the same order, receipt and product, before the notice,
    // and with a record that does not hold the order's goods yet: a grant lost before it was saved
    // is then made good, and no record is granted the same order twice.
    const auto order = db_->one("SELECT uid, did, user_after, product_id FROM purchases WHERE order_id = ?", {orderId});
    const auto paid = db_->one("SELECT order_id FROM receipts WHERE receipt = ?", {*key});
    if (order || paid) {
      const bool sameOrder = order && paid && paid->at(0).value_or("") == orderId;
      const bool ownDevice = order && order->at(0).value_or("") == a.uid && order->at(1).value_or("") == f.get("did", 128);
      const bool noticed = order && !order->at(2).value_or("").empty();
      const std::string firstProduct = order ? order->at(3).value_or("") : "";
      if (sameOrder && ownDevice && !noticed && firstProduct == productId && !recordHoldsOrder(user, orderId))
        return ok(Json{{"orderId", orderId}, {"productId", firstProduct}});
      return rejected(21007);
    }
    db_->exec("INSERT INTO purchases(order_id, uid, did, os, product_id, time) VALUES(?, ?, ?, ?, ?, ?)",
              {orderId, a.uid, f.get("did", 128), os, productId, now()});
    db_->exec("INSERT INTO receipts(receipt, order_id) VALUES(?, ?)", {*key, orderId});
    return ok(Json{{"orderId", orderId}, {"productId", productId}});
  });
}

Reply GameServer::updatePackage(const Call& c) {
  if (c.captures[0] != ".lua") return status(404);
  const std::string ifNoneMatch = c.http.header("If-None-Match");  // "" when absent
  switches_.noteUpdateRequest(ifNoneMatch.empty() ? std::nullopt : std::optional(ifNoneMatch));
  if (!ifNoneMatch.empty() && ifNoneMatch == updateEtag_) return status(304);
  const UpdateTamper tamper = switches_.updateTamper();
  std::string signature = updateSignature_;
  if (tamper == UpdateTamper::Signature) {
    std::string raw = eng::crypto::base64Decode(signature).value_or(std::string(64, '\0'));
    raw[0] = static_cast<char>(raw[0] ^ 1);
    signature = eng::crypto::base64Encode(raw);
  }
  Reply r = plain(200, tamper == UpdateTamper::Body ? "print('changed')\n" + updateBody_ : updateBody_,
                  "text/plain; charset=utf-8");
  r.headers = {{"ETag", updateEtag_}, {kSignatureHeader, signature}};
  return r;
}

Reply GameServer::selfTest(const Call& c) {
  if (c.http.remoteAddr != "127.0.0.1" && c.http.remoteAddr != "::1") return status(403);
  const Fields& f = c.fields;
  const std::chrono::milliseconds delay(f.number("delay", 0, 60, 0) * options_.delaySecondMs);
  Reply r = selfTestReply(c);
  r.delay = delay;
  return r;
}

Reply GameServer::selfTestReply(const Call& c) {
  const Fields& f = c.fields;
  const std::string error = f.get("test_error", 64);
  const auto body = [](int statusCode, std::string text, std::string type = "application/json; charset=utf-8") {
    return plain(statusCode, std::move(text), std::move(type));
  };
  if (error == "server_error_404") return status(404);
  if (error == "server_error_500") return status(500);
  if (c.http.param("download") == "1")
    return fileReply(options_.contentDir + "/images/coin.png", "image/png");
  if (error == "json_is_nil") return body(200, "this is not json", "text/plain");
  if (error == "json_is_not_table") return body(200, "123");
  if (error == "php_error") return body(200, "<br />\n<b>Fatal error</b>: Uncaught Error in test_http.php on line 1<br />", "text/html");
  if (error == "success_not_json") return body(200, "ok", "text/plain");
  if (error == "server_data_is_nil") return envelope(1, nullptr);
  const auto coded = [](int code, Json data) { return envelope(code, &data); };
  if (error == "json_code_0") return coded(0, Json::object());
  if (error == "server_custom_error") return coded(0, Json{{"error", "server_custom_error"}});
  if (error == "server_maintenance") return coded(3, Json::object());
  if (error == "server_maintenance_custom_error")
    return coded(3, Json{{"errorMsg", "17:30~19:30進行停機維護\n造成不便，敬請見諒"}});
  if (error == "server_failed") return coded(2, Json{{"error", "server_failed"}});
  if (error == "success_json") return coded(1, Json{{"a", 1}, {"b", 2}});
  return ok(f.json());
}

}  // namespace morvane::server

namespace morvane::server {

// The help page that the settings screen opens in the web view, one per language.
Reply GameServer::help(const Call& c) {
  std::ifstream in(options_.contentDir + "/help/" + c.captures[0] + ".html", std::ios::binary);
  if (!in) return plain(404, "Not Found");
  std::ostringstream page;
  page << in.rdbuf();
  return plain(200, page.str(), "text/html; charset=utf-8");
}

}  // namespace morvane::server
