/*
 * Takes a purchase from payment in the store, through verification by the order service, to goods
 * in the user record. `StoreEx` turns the store's callbacks into one request at a time with
 * `isWaiting` and `event`; `Iap` runs the steps in sequence, blocking on WAIT, and `Turn` admits
 * one run at a time. The order matters: verify, save goods and order id together, send the notice,
 * and only then consume or finish, so an interrupted purchase stays with the store. Purchases
 * handed back unasked are queued and settled by the same steps.
 */
#include "src/_IAP.hpp"

#include <algorithm>
#include <cctype>

#include "engine/core/device.hpp"
#include "engine/crypto/crypto.hpp"
#include "engine/display/image.hpp"
#include "engine/display/shapes.hpp"
#include "engine/io/files.hpp"
#include "engine/net/http.hpp"
#include "lib/_APP.hpp"
#include "lib/_HTTP.hpp"
#include "lib/cowork.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/timing.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_GS.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/dialog/dialogs.hpp"
#include "src/ext/_USER/user_server.hpp"

namespace morvane {

namespace {

constexpr const char* kTag = "_IAP";
constexpr const char* kNothingCharged = "請放心，沒有扣除任何款項";
constexpr const char* kRejectedTitle = "訂單重複或驗證失敗";
constexpr const char* kRejectedMsg = "請通知客服人員為您處理";
// The order service's answer for a receipt whose goods were already received.
constexpr double kAlreadyReceived = 21007;
// Granted order ids the record keeps. The store hands a purchase back only until it is consumed or
// finished, which follows its grant, so the latest ones are the ones that can come back.
constexpr std::size_t kGrantedKept = 200;
// Part of the saved record's format: under another name the ids already stored would not be found,
// and a purchase handed back would count as new.
constexpr const char* kGrantedAttr = "iapGranted";

void log(const std::string& text) {
  if (logEnabled()) logText("[_IAP] " + text);
}

bool onIos() { return eng::device().isIos(); }
std::string osName() { return onIos() ? "ios" : "android"; }

void waitForSlot() {
  // `HTTP()` is one shared object with a single `event`, so a request started while another is out
  // would mix up the two answers.
  WAIT([] { return HTTP().isWaiting; });
}

std::string languageCode() { return activeLanguage().value_or(APP().language.def); }

bool startsWith(const std::string& s, std::string_view p) { return s.rfind(p, 0) == 0; }
bool contains(const std::string& s, std::string_view p) { return s.find(p) != std::string::npos; }

}  // namespace

// ---------------------------------------------------------------- receipts

std::string lastFour(std::string_view text) {
  // Keeps full order ids out of the log: "ABCD5678" becomes "…5678", while a text of four
  // characters or fewer stays whole.
  return text.size() <= 4 ? std::string(text) : "…" + std::string(text.substr(text.size() - 4));
}

std::string base64Pieces(std::string_view bytes) {
  constexpr std::size_t kPiece = 384;  // a multiple of 3: the pieces join to the whole's encoding
  std::string out;
  // Four characters for each started group of three bytes: 385 bytes give (385 + 2) / 3 * 4 = 516,
  // which is 512 for the first piece and 4 for the last byte.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t at = 0; at < bytes.size(); at += kPiece) out += eng::crypto::base64Encode(bytes.substr(at, kPiece));
  return out;
}

// A missing receipt stays missing, as distinct from an empty one. On iOS the receipt is hex text
// between two delimiters, perhaps with spaces: "<48 69>" gives the digits "4869", then the bytes
// "Hi", then "SGk=". On Android the text is encoded as it is.
std::optional<std::string> encodeReceipt(const std::optional<std::string>& receipt, bool ios) {
  if (!receipt) return std::nullopt;
  if (!ios) return base64Pieces(*receipt);
  const std::string& r = *receipt;
  std::string digits;
  // With two characters or fewer there is nothing between the delimiters; the result is then an
  // empty string.
  if (r.size() > 2)
    for (char c : std::string_view(r).substr(1, r.size() - 2))
      if (c != ' ') digits += c;
  std::string bytes;
  // Reads whole pairs only, so an odd last digit is dropped.
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
    const char hi = digits[i], lo = digits[i + 1];
    // Skips a pair that is not hex, on which std::stoi could throw. The casts are needed because
    // isxdigit is undefined for negative char values.
    if (!std::isxdigit(static_cast<unsigned char>(hi)) || !std::isxdigit(static_cast<unsigned char>(lo))) continue;
    bytes += static_cast<char>(std::stoi(std::string{hi, lo}, nullptr, 16));
  }
  return base64Pieces(bytes);
}

// ---------------------------------------------------------------- storeEx

StoreEx::StoreEx() = default;
StoreEx::~StoreEx() { *alive_ = false; }

bool StoreEx::simulator() const { return eng::device().isSimulator(); }

void StoreEx::init() {
  // `request` calls this before each real store request, so the callback must be registered just
  // once, whether or not `Iap::init` ran earlier.
  if (storeChosen_) return;
  storeChosen_ = true;
  if (simulator()) return;  // the sample answers stand in for a store
  std::weak_ptr<bool> alive = alive_;
  eng::store().init([this, alive](const eng::StoreEvent& e) {
    if (!alive.expired()) transactionCallback(e);
  });
}

// The kind and sku have to be recorded before the store is asked: `transactionCallback` compares
// them with what arrives, and in the simulator the answer comes before the calling method returns.
void StoreEx::request(std::string kind, std::string sku) {
  isWaiting = true;
  pendingKind_ = std::move(kind);
  pendingSku_ = std::move(sku);
  if (!simulator()) init();
}

void StoreEx::purchase(const std::string& sku) {
  // Thrown before `isWaiting` is set, so a bad call leaves no one waiting for an answer.
  if (sku.empty()) throw ProgrammingError("storeEx", "purchase ERROR: sku not found");
  request("purchase", sku);
  if (simulator()) return answerSample(eng::kStorePurchased, sku);
  eng::store().purchase({sku});
}

void StoreEx::consumePurchase(const std::string& sku) {
  if (sku.empty()) throw ProgrammingError("storeEx", "consumePurchase ERROR: sku not found");
  if (onIos()) {
    // Nothing to consume on iOS.
    event.isError = event.isCancelled = event.isItemAlreadyOwned = false;
    // No callback follows on iOS, so the flag is cleared here and a caller's WAIT on the store
    // ends at once.
    isWaiting = false;
    return;
  }
  request("consume", sku);
  if (simulator()) return answerSample(eng::kStoreConsumed, sku);
  std::weak_ptr<bool> alive = alive_;
  // The store is asked 10 ms later.
  eng::after(10, [alive, sku](const eng::TimerEvent&) {
    if (!alive.expired()) eng::store().consumePurchase({sku});
  });
}

void StoreEx::restore(const std::optional<std::string>& sku) {
  // Without a sku the pending one is empty, and a restored transaction of any product can then be
  // the answer.
  request("restore", sku.value_or(""));
  if (simulator()) return answerSample(eng::kStoreRestored, sku.value_or(""));
  eng::store().restore(sku);
}

void StoreEx::finishTransaction(const eng::StoreTransaction& transaction) {
  if (simulator()) return;
  eng::store().finishTransaction(transaction);
}

// Uses `isWaiting` but sets no pending kind. With no other request out, a purchased transaction
// arriving during the load is therefore not taken for an answer and goes to `onUnrequested`.
void StoreEx::loadProducts(const std::vector<std::string>& ids, std::function<void(const Json&)> callback) {
  isWaiting = true;
  const auto answer = [this, callback](const Json& products) {
    // Cleared before the callback runs, so the callback may start a new request itself.
    isWaiting = false;
    if (callback) callback(products);
  };
  if (simulator()) {
    Json list = Json::array();
    // The simulator offers only the first id asked for. Its two prices agree: 59000000 micros are
    // 59.00.
    if (!ids.empty())
      list.push_back(Json{{"productIdentifier", ids.front()}, {"localizedPrice", "$59.00"},
                          {"priceCurrencyCode", "TWD"}, {"priceAmountMicros", 59000000}});
    return answer(Json{{"products", list}, {"invalidProducts", Json::array()}});
  }
  std::weak_ptr<bool> alive = alive_;
  eng::store().loadProducts(ids, [alive, answer](const eng::StoreProductsEvent& e) {
    // `answer` holds a plain `this`, so this check has to come before it is called.
    if (alive.expired()) return;
    Json list = Json::array();
    for (const auto& p : e.products)
      list.push_back(Json{{"productIdentifier", p.productIdentifier}, {"title", p.title},
                          {"localizedPrice", p.localizedPrice}, {"priceCurrencyCode", p.priceCurrencyCode},
                          {"priceAmountMicros", p.priceAmountMicros}});
    answer(Json{{"products", list}, {"invalidProducts", e.invalidProducts}});
  });
}

// A sample transaction shaped like the simulated OS's store's, with a new order id (and so a new
// receipt) every time: the order service refuses an order it has seen.
void StoreEx::answerSample(const std::string& state, const std::string& sku) {
  eng::StoreTransaction t = eng::samplePurchase(sku, onIos(), _T("_PACKAGE_NAME").value(onIos() ? "ios" : "android", ""));
  t.state = state;
  // The sample takes the same way in as a real transaction, so matching, flags and clean-up behave
  // alike in the simulator.
  transactionCallback(eng::StoreEvent{.transaction = t});
}

void StoreEx::transactionCallback(const eng::StoreEvent& e) {
  if (e.name == "init") {
    log(std::string("store init: ") + (e.isError ? "failed " + e.errorString : "ok"));
    return;
  }
  const eng::StoreTransaction& t = e.transaction;
  // The answer to the request out: of its product, and of a state that request can end in.
  const std::string& st = t.state;
  const bool success = st == eng::kStorePurchased || st == eng::kStoreConsumed || st == eng::kStoreRestored;
  // A success must match the kind of request, while a failed, cancelled or unknown state can end
  // any of them. If a consume is out and a purchased transaction of the same product arrives, it
  // is not the answer, and the consume goes on waiting.
  const bool fits = !success || (pendingKind_ == "purchase" && st == eng::kStorePurchased) ||
                    (pendingKind_ == "consume" && st == eng::kStoreConsumed) ||
                    (pendingKind_ == "restore" && st == eng::kStoreRestored);
  const bool answer =
      isWaiting && fits && (pendingSku_.empty() || t.productId.empty() || t.productId == pendingSku_);
  if (!answer) {
    // Handed back by the store (unconsumed or unfinished at the last start): never finished here.
    log("transaction " + t.state + " without request, order " + lastFour(t.orderId));
    // Only a purchased transaction is passed on, since it may stand for goods still owed; other
    // states are just logged.
    if (t.state == eng::kStorePurchased && onUnrequested) onUnrequested(t);
    return;
  }
  event = StoreExEvent{.isError = false, .name = e.name, .transaction = t};
  // The three successes keep the cleared flags of the new event. A state not named in this chain
  // falls through to the last branch and counts as an error.
  if (t.state == eng::kStorePurchased || t.state == eng::kStoreConsumed || t.state == eng::kStoreRestored) {
  } else if (t.state == eng::kStoreCancelled) {
    event.isCancelled = true;
  } else if (t.state == eng::kStoreFailed) {
    event.isError = true;
    // An owned product keeps `isError` set as well, so `purchaseRun` has to test
    // `isItemAlreadyOwned` before `isError`. A cancellation reported as a failure is turned into a
    // plain cancellation.
    if (t.errorType == eng::kStoreErrorAlreadyOwned) event.isItemAlreadyOwned = true;
    if (t.errorType == eng::kStoreErrorUserCancelled) {
      event.isError = false;
      event.isCancelled = true;
    }
  } else {
    event.isError = true;
  }
  log("transaction " + t.state + " " + t.productId + " order " + lastFour(t.orderId));
  // Nothing was paid for a cancelled or failed one, so it is finished at once; a purchased or
  // restored one waits until its grant is saved.
  if (event.isCancelled || event.isError || t.state == eng::kStoreConsumed) finishTransaction(t);
  pendingKind_.clear();
  pendingSku_.clear();
  // From here on a repeated callback for the same transaction finds no request out and is handled
  // as unrequested.
  isWaiting = false;
}

// ---------------------------------------------------------------- _IAP

Iap::Iap() {
  std::weak_ptr<bool> alive = alive_;
  // Set in the constructor, before the store's callback can be registered, because the store may
  // hand back old purchases as soon as it starts.
  storeEx.onUnrequested = [this, alive](const eng::StoreTransaction& t) {
    if (!alive.expired()) unrequested(t);
  };
}

Iap::~Iap() {
  *alive_ = false;
  // The loop's callback uses `this`, so it must not outlive the object.
  timer::cancel(handleLoading);
  // The stage holds the overlay too; dropping `lock_` alone would leave it on screen, swallowing
  // touches.
  if (lock_) lock_->removeSelf();
}

Json Iap::getSpec() const { return catalogueSpec(); }

// Copies each product's key into the product as "id", so that a product passed on alone still
// tells which it is. A missing catalogue is returned as it is, so callers check for an object
// first.
Json catalogueSpec() {
  Json catalogue = _T("_IAP", nullptr);
  if (catalogue.is_object() && catalogue.contains("product") && catalogue["product"].is_object())
    for (auto it = catalogue["product"].begin(); it != catalogue["product"].end(); ++it)
      if (it->is_object()) (*it)["id"] = it.key();
  return catalogue;
}

std::optional<std::pair<std::string, Json>> productOfSku(const Json& catalogue, const std::string& sku, bool ios) {
  if (!catalogue.is_object() || !catalogue.contains("product") || !catalogue["product"].is_object()) return std::nullopt;
  const char* os = ios ? "ios" : "android";
  // The first match wins: if two products share a sku on one OS, the later one is never found from
  // a transaction.
  for (auto it = catalogue["product"].begin(); it != catalogue["product"].end(); ++it) {
    const Json& p = *it;
    if (p.is_object() && p.contains(os) && p[os].is_object() && p[os].value("sku", "") == sku)
      return std::pair{it.key(), p};
  }
  return std::nullopt;
}

void Iap::init() { storeEx.init(); }

void Iap::loadProducts(const std::vector<std::string>& ids, std::function<void(const Json&)> callback) {
  storeEx.loadProducts(ids, [this, callback](const Json& answer) {
    // `purchaseRun` starts with a fresh `event`, which drops this list; a caller that needs it
    // later keeps its own copy.
    event.products = answer;
    if (callback) callback(answer);
  });
}

void Iap::restore() { storeEx.restore(); }

// Ends a run with a code: 3 for no connection or no order service, 4 cancelled, 5 failed at the
// store, 6 not confirmed. `buy` chooses its dialog by it. The texts are translated here, so they
// are passed in untranslated.
void Iap::triggerError(int code, const std::string& title, const std::string& msg) {
  event.isError = true;
  event.code = code;
  event.errorTitle = _(title);
  event.errorMsg = _(msg);
  isWaiting = false;
  log("error " + std::to_string(code) + " " + event.errorTitle);
}

void Iap::triggerSuccess() {
  event.isError = false;
  event.code = 1;
  isWaiting = false;
}

bool Iap::isGranted(const std::string& orderId) const {
  // `markGranted` stores ids in this same canonical form; comparing raw ids could miss an order
  // already granted. An empty id never counts as granted.
  const std::string key = eng::canonicalOrderId(orderId);
  const Json* granted = USER().data().attrs.table(kGrantedAttr);
  if (key.empty() || !granted || !granted->is_array()) return false;
  return std::find(granted->begin(), granted->end(), Json(key)) != granted->end();
}

namespace {

void markGranted(UserRecord& record, const std::string& orderId) {
  const std::string key = eng::canonicalOrderId(orderId);
  if (key.empty()) return;
  Json granted = record.attrs.get(kGrantedAttr);
  if (!granted.is_array()) granted = Json::array();
  // New ids go to the end and the oldest leave from the front: with 200 held, adding one drops the
  // first.
  granted.push_back(key);
  while (granted.size() > kGrantedKept) granted.erase(granted.begin());
  // `granted` is a copy of the stored list, so without this the record would not change.
  record.attrs.set(kGrantedAttr, std::move(granted));
}

}  // namespace

// Holds the single purchase slot for a scope. It is not reentrant: a second `Turn` taken inside
// the first would wait for itself forever, which is why `buy` calls `purchaseRun` and not
// `purchase`.
Iap::Turn::Turn(Iap& owner) : iap(owner) {
  WAIT([this] { return iap.busy_; });
  iap.busy_ = true;
}

// Runs on exceptions too, so a ProgrammingError from `purchaseRun` does not block later purchases.
Iap::Turn::~Turn() { iap.busy_ = false; }

// Sends the user as packed at this moment, so it belongs after the goods were added. It bypasses
// the shared `HTTP()` object and nobody waits for its answer.
void Iap::notifyReceive(const std::string& orderId) {
  User& user = USER();
  Json data{{"action", "notify_iap_receive_success"}, {"language", languageCode()}, {"os", osName()},
            {"orderId", orderId}, {"userAfter", user.pack().dump()},
            {"uid", fieldText(user.data().attrs.get("uid"))}, {"did", SESSION().did}};
  httpRequest({.url = APP().url.iap, .method = "POST", .data = std::move(data), .timeout = timeouts.notice});
  log("notifyReceive order " + lastFour(orderId));
}

Iap::Verification Iap::verify(const eng::StoreTransaction& transaction, const std::string& receipt) {
  User& user = USER();
  const std::string os = osName();
  Json data{{"action", "verify_iap"},
            {"language", languageCode()},
            {"os", os},
            {"version", APP().version},
            {"uid", fieldText(user.data().attrs.get("uid"))},
            {"did", SESSION().did},
            {"user", user.pack().dump()},
            {"receipt", receipt},
            {"orderId", transaction.orderId},
            {"productId", transaction.productId},
            {"packageName", _T("_PACKAGE_NAME").value(os, "")}};
  // An empty receipt is left out, so the order service sees a missing field and not a blank one.
  if (receipt.empty()) data.erase("receipt");
  waitForSlot();
  HTTP().request({.url = APP().url.iap, .method = "POST", .data = std::move(data), .json = true, .timeout = timeouts.verify});
  WAIT(HTTP());
  // Copied because the next request through `HTTP()` replaces the event.
  const HttpEvent e = HTTP().event;
  Verification v;
  // Example replies: {"code": 1, "data": {}} is verified; {"code": 1, "data": null} is not;
  // {"code": 2, "data": {"code": 21007}} means already received. With no JSON object `reply` is
  // null and neither result is set.
  const Json* reply = e.json && e.json->is_object() ? &*e.json : nullptr;
  const Json* body = reply && reply->contains("data") && !(*reply)["data"].is_null() ? &(*reply)["data"] : nullptr;
  std::optional<double> code;
  if (reply && reply->contains("code")) code = toNumber((*reply)["code"]);
  if (body && body->is_object() && body->contains("code")) v.serverErrorCode = toNumber((*body)["code"]).value_or(0);
  // Only a verified answer grants: anything the order service did not confirm leaves the purchase
  // unconsumed at the store, to be verified again.
  v.verified = code == 1 && body != nullptr;
  v.alreadyReceived = code == 2 && v.serverErrorCode == kAlreadyReceived;
  log("verify order " + lastFour(transaction.orderId) + ": " + (v.verified ? "verified" : "not verified, code " +
      (code ? numberToText(*code) : std::string("none")) + " / " + numberToText(v.serverErrorCode)));
  return v;
}

// Stops at the verified payment: the result is in `event`, and the goods of this purchase are
// neither granted nor consumed. `buy` does that itself.
void Iap::purchase(const std::string& id, double minMs) {
  Turn turn(*this);
  settleHandedBack();  // they use the same slot and store, so they go first
  purchaseRun(id, minMs, 0);
}

// The caller must hold a `Turn`. Each outcome of the payment ends in `triggerError` or
// `triggerSuccess`; mistakes in the catalogue throw instead, before the order service or the store
// is asked.
void Iap::purchaseRun(const std::string& id, double minMs, int restarts) {
  isWaiting = true;
  event = PurchaseEvent{};
  const double start = eng::engine().nowMs();

  const Json catalogue = getSpec();
  if (!catalogue.is_object()) throw ProgrammingError(kTag, "_IAP spec not found");
  if (!catalogue.contains("product") || !catalogue["product"].is_object()) throw ProgrammingError(kTag, "_IAP spec.product not found");
  if (!catalogue["product"].contains(id) || !catalogue["product"][id].is_object())
    throw ProgrammingError(kTag, "_IAP product item_id not found:" + id);
  const Json& product = catalogue["product"][id];
  const std::string os = osName();
  const std::string sku = product.contains(os) && product[os].is_object() ? product[os].value("sku", "") : "";
  if (sku.empty()) throw ProgrammingError(kTag, "_IAP product id not found:" + id);

  storeEx.reset();
  event.productId = event.sku = sku;
  // `product` refers into this run's local catalogue, so the event takes its own copy for use
  // after the run.
  event.product = product;

  // 1. Is the order service there?
  waitForSlot();
  // Asked before the store, so that no payment is started while its receipt could not be verified.
  HTTP().request({.url = APP().url.iap, .method = "GET", .data = Json{{"action", "check_iap_server_alive"},
                  {"language", languageCode()}}, .json = true, .timeout = timeouts.check});
  WAIT(HTTP());
  // Here `alive` is the answer of the order service, not the lifetime flag of that name used
  // elsewhere.
  const HttpEvent alive = HTTP().event;
  if (!eng::net::connection().isConnected || !alive.isConnected)
    return triggerError(3, "無法連上網際網路", kNothingCharged);
  if (alive.isError || !alive.json) return triggerError(3, "無法連線訂單伺服器", kNothingCharged);

  const double elapsed = eng::engine().nowMs() - start;
  // Keeps the lock up for a minimum time: with minMs 1000 and 400 ms spent, it waits 610 ms more.
  // A slower check adds no wait.
  if (elapsed < minMs) WAIT(minMs + 10 - elapsed);

  // 2. The store takes the payment.
  storeEx.purchase(sku);
  WAIT(storeEx);
  // A copy, because a restore or consume further down replaces the store's event.
  const StoreExEvent bought = storeEx.event;
  if (bought.isCancelled) return triggerError(4, "交易已取消", kNothingCharged);
  if (bought.isItemAlreadyOwned) {
    // An earlier purchase of this product was paid and never consumed: verify it now.
    if (restarts > 0) return triggerError(5, "交易失敗", kNothingCharged);
    storeEx.restore(sku);
    WAIT(storeEx);
    const StoreExEvent restored = storeEx.event;
    if (restored.isError || !restored.transaction || !restored.transaction->receipt)
      return triggerError(5, "交易失敗", kNothingCharged);
    const eng::StoreTransaction t = *restored.transaction;
    // Checked before verifying, so goods the record already holds are not granted a second time.
    if (isGranted(t.orderId)) {
      // The record holds its goods: it only needs its notice and consuming.
      settleGranted(t);
    } else {
      const std::string receipt = encodeReceipt(t.receipt, onIos()).value_or("");
      event.transaction = t;
      event.orderId = t.orderId;
      event.receipt = receipt;
      const Verification v = verify(t, receipt);
      // The earlier payment serves this request: no new one is asked for, and `event` carries the
      // restored transaction for `buy` to grant.
      if (v.verified) return triggerSuccess();
      if (!v.alreadyReceived) {
        event.serverErrorCode = v.serverErrorCode;
        return triggerError(6, kRejectedTitle, kRejectedMsg);
      }
      // Its goods were received already: it only needs consuming.
      storeEx.consumePurchase(sku);
      // The outcome is not read here; if the product is still owned, the restarted purchase finds
      // out.
      WAIT(storeEx);
    }
    // Then the purchase starts again.
    WAIT(100);
    // The minimum time was served already, hence 0. The raised count makes a second "already
    // owned" end with code 5, so this cannot go round endlessly.
    return purchaseRun(id, 0, restarts + 1);
  }
  if (bought.isError || !bought.transaction) return triggerError(5, "交易失敗", kNothingCharged);

  // 3. The order service verifies the receipt.
  const eng::StoreTransaction t = *bought.transaction;
  const std::optional<std::string> receipt = encodeReceipt(t.receipt, onIos());
  event.transaction = t;
  event.orderId = t.orderId;
  event.receipt = receipt;
  const Verification v = verify(t, receipt.value_or(""));
  // For a fresh purchase "already received" is a rejection as well, and the transaction stays
  // unconsumed at the store.
  if (!v.verified) {
    event.serverErrorCode = v.serverErrorCode;
    return triggerError(6, kRejectedTitle, kRejectedMsg);
  }
  triggerSuccess();
}

// Call it only once the goods are saved or known to be received, since the store does not hand the
// purchase back afterwards. A consume is waited for so that the next request finds the store free.
void Iap::settleTransaction(const eng::StoreTransaction& transaction) {
  if (onIos()) {
    storeEx.finishTransaction(transaction);
    return;
  }
  storeEx.consumePurchase(transaction.productId);
  WAIT(storeEx);
}

void Iap::settleGranted(const eng::StoreTransaction& transaction) {
  log("already granted, order " + lastFour(transaction.orderId));
  // The notice is sent again because the earlier run may have stopped between saving and sending
  // it.
  notifyReceive(transaction.orderId);
  settleTransaction(transaction);
}

void Iap::grant(const std::string& id, const Json& product, const eng::StoreTransaction& transaction) {
  User& user = USER();
  UserRecord& record = user.data();
  user.call("add", product.value("rs", Json("")));
  // A counter that is missing or not a number starts from 0, so the first purchase sets it to 1.
  const auto bump = [](Json& table, const std::string& name, double by) {
    table[name] = numberJson(toNumber(table.value(name, Json(0))).value_or(0) + by);
  };
  bump(record.stat, "iapCountTotal", 1);
  if (startsWith(id, "pack_flash_1") || startsWith(id, "pack_mix_")) bump(record.flag, "iap_pack_mix", 1);
  // These match parts of the id, so a new catalogue id that merely contains one of them, such as
  // "gem_1200", raises the counter too.
  if (contains(id, "gem_120") || contains(id, "chest_pack_3") || contains(id, "coin_168888"))
    bump(record.flag, "iap_889", 1);
  if (contains(id, "pack_2018_tgs")) record.flag["iap_2018_tgs"] = 1;
  // Only a product with a positive limit and a named flag marks the record. The flag is set to 1
  // and not counted up.
  const double limit = toNumber(product.value("limit", Json(0))).value_or(0);
  if (limit > 0 && product.contains("flag") && product["flag"].is_string() && !product["flag"].get<std::string>().empty())
    record.flag[product["flag"].get<std::string>()] = 1;
  // The order id goes into the record with the goods: one save holds both or neither, so a
  // purchase handed back after it is known as granted.
  markGranted(record, transaction.orderId);
  if (!user.save()) {
    // The goods are not on disk: no notice and no settling, so the store hands the purchase back at
    // the next start and it is granted then, once.
    log("grant not saved, order " + lastFour(transaction.orderId) + " left with the store");
    return;
  }
  notifyReceive(transaction.orderId);
  // Only now, with the goods saved, may the store forget the purchase.
  settleTransaction(transaction);
  log("granted " + id + " order " + lastFour(transaction.orderId));
}

// Runs the whole purchase for the player and returns after the dialogs are handled, so it has to
// be called where WAIT is allowed. `onSuccess` comes after the thanks overlay has closed; `onFail`
// does not wait for the error overlay.
void Iap::buy(const std::string& id, double minMs, std::function<void(const PurchaseEvent&)> onSuccess,
              std::function<void(const PurchaseEvent&)> onFail) {
  showLock();
  PurchaseEvent e;
  {
    // The inner block ends the turn before any dialog opens, so a recovery need not wait until the
    // player has closed it.
    Turn turn(*this);
    settleHandedBack();
    purchaseRun(id, minMs, 0);
    hideLock();
    // Taken while the turn is held: once it is released, another purchase may reset `event`.
    e = event;
    if (e.code == 1 && e.transaction) {
      grant(id, e.product, *e.transaction);
      uploadUser(USER());
    }
  }
  if (e.code == 1 && e.transaction) {
    ScenePtr thanks = storyboard().showOverlay("dialog.thanks", {.data = Json{{"product", e.product}}});
    if (thanks) WAIT(*thanks);
    Json& archivement = USER().data().archivement;
    // Only the first purchase of a record unlocks the achievement. `findGS` is used because `GS`
    // raises when the game service was not loaded, and buying must not depend on it.
    if (toNumber(archivement.value("iap", Json(0))).value_or(0) == 0) {
      archivement["iap"] = 1;
      if (GameService* gs = findGS()) gs->_unlockAchievement("iap");
    }
    if (onSuccess) onSuccess(e);
    return;
  }
  // The store has taken the payment but the order was not confirmed, so this dialog shows the
  // return code and order id, which customer service can use to find it.
  if (e.code == 6) {
    storyboard().showOverlay("dialog.iapError", {.data = Json{{"title", e.errorTitle}, {"msg", e.errorMsg},
                                                              {"returnCode", numberJson(e.serverErrorCode)},
                                                              {"orderId", e.orderId}}});
  } else {
    storyboard().showOverlay("dialog.alert", {.data = Json{{"title", e.errorTitle}, {"msg", e.errorMsg},
                                                           {"icon", {{"texture", "img/head/wow.png"}, {"wh", 32}}}}});
  }
  if (onFail) onFail(e);
}

// ---------------------------------------------------------------- purchases handed back

void Iap::unrequested(const eng::StoreTransaction& transaction) {
  // The store can report the same order more than once; compared in canonical form, it is queued
  // only once.
  const std::string key = eng::canonicalOrderId(transaction.orderId);
  for (const auto& t : handedBack_)
    if (eng::canonicalOrderId(t.orderId) == key) return;
  handedBack_.push_back(transaction);
  // A recovery under way checks the queue again after each entry, so it picks up this one too.
  if (recovering_) return;
  recovering_ = true;
  std::weak_ptr<bool> alive = alive_;
  // Settling waits for the network and the store, so it runs as a task of its own and not inside
  // the store's callback. If a purchase gets the turn first, it empties the queue and nothing is
  // left to do here.
  SYNC([this, alive] {
    if (alive.expired()) return;
    // Clears the flag even when settling throws; otherwise no later purchase handed back would
    // start a recovery.
    struct Done {
      bool& flag;
      ~Done() { flag = false; }
    } done{recovering_};
    Turn turn(*this);
    settleHandedBack();
  }, "_IAP recover");
}

// Settles each purchase the store handed back while no purchase asked for it: one the record
// holds is only noticed and consumed or finished; any other is verified and granted without a
// dialog, or only consumed or finished when the order service says it was received.
void Iap::settleHandedBack() {
  while (!handedBack_.empty()) {
    const eng::StoreTransaction t = handedBack_.front();
    // Removed before the waits below, during which `unrequested` may append. An entry that is not
    // verified thus leaves the queue but stays with the store, which can hand it back again.
    handedBack_.pop_front();
    if (isGranted(t.orderId)) {
      settleGranted(t);
      continue;
    }
    // The transaction knows only the store's sku, while `grant` needs the catalogue id and
    // product.
    const auto found = productOfSku(getSpec(), t.productId, onIos());
    if (!found) {
      log("handed back a product the catalogue does not sell, order " + lastFour(t.orderId));
      continue;
    }
    const Verification v = verify(t, encodeReceipt(t.receipt, onIos()).value_or(""));
    if (v.verified) {
      grant(found->first, found->second, t);
      uploadUser(USER());
    } else if (v.alreadyReceived) {
      settleTransaction(t);
    }
  }
}

// ---------------------------------------------------------------- the lock overlay

void Iap::showLock() {
  if (lock_) lock_->removeSelf();
  const double w = eng::device().actualContentWidth(), h = eng::device().actualContentHeight();
  auto group = std::make_shared<eng::Group>();
  group->setId("iapLock");
  group->setAlpha(0.1);
  // Returning true marks the event as handled, so nothing under the overlay can be pressed while a
  // purchase runs.
  auto swallow = [](eng::Event&) { return true; };
  auto black = std::make_shared<eng::Rect>(w, h);
  black->setFillColor({0, 0, 0, 1});
  black->setAlpha(0.3);
  black->addListener("touch", swallow);
  black->addListener("tap", swallow);
  group->addListener("touch", swallow);
  group->addListener("tap", swallow);
  group->insert(black);
  auto gear = std::make_shared<eng::Image>("img/icon/gear.png", eng::io::root(eng::io::Dir::Resources), eng::Size{18, 18});
  gear->setId("gear");
  gear->setSize(18, 18);
  gear->setPosition(0, -20);
  gear->setScale(0.1, 0.1);
  gear->setAlpha(0);
  group->insert(gear);
  eng::stage().insert(group);  // above every layer of the scene manager
  lock_ = group;
  gear_ = gear;
  transition::play(group, TransitionParams{.alpha = 1, .time = 200});
  // The handle is kept so that `hideLock` can stop this animation before playing the reverse one.
  handleGear = transition::play(gear, TransitionParams{.alpha = 1, .xScale = 1, .yScale = 1, .time = 200,
                                                       .easing = eng::easing::outQuad});
  // Weak, so the repeating timer does not keep the gear alive after its removal.
  std::weak_ptr<eng::DisplayObject> weakGear = gear;
  handleLoading = timer::loop(5000, [this, weakGear](const eng::TimerEvent&) {
    auto g = weakGear.lock();
    if (!g || g->isRemoved()) return;
    // Each round turns the gear by 360 degrees in 5000 ms, the timer's own period. The angle goes
    // back to 0 and the old transition is cancelled first, so two rotations never run on it
    // together.
    g->setRotation(0);
    transition::cancel(handleRotation);
    handleRotation = transition::play(g, TransitionParams{.rotation = 360, .time = 5000});
  });
}

void Iap::hideLock() {
  auto group = lock_;
  auto gear = gear_;
  if (!group) return;
  // Released at once although the overlay is still fading: a second call then finds nothing to
  // hide and returns.
  lock_.reset();
  gear_.reset();
  transition::play(group, TransitionParams{.alpha = 0, .time = 200});
  transition::cancel(handleGear);
  handleGear = transition::play(gear, TransitionParams{.alpha = 0, .xScale = 0.1, .yScale = 0.1, .time = 200});
  std::weak_ptr<bool> alive = alive_;
  // Waits as long as the fade lasts. The captured `group` is removed even if this object is gone
  // by then; only the handles need it alive.
  timer::delay(200, [this, alive, group](const eng::TimerEvent&) {
    if (!alive.expired()) {
      timer::cancel(handleLoading);
      transition::cancel(handleRotation);
      transition::cancel(handleGear);
    }
    group->removeSelf();
  });
}

// ---------------------------------------------------------------- the global

Iap& loadIAP() {
  ModuleLoad loading;
  // Registered before the global is declared, so `buy` cannot be reached through it without its
  // dialogs.
  dialog::registerPurchaseDialogs();
  return declareGlobal("_IAP", std::make_shared<Iap>());
}

Iap& IAP() { return singleton<Iap>("_IAP"); }

// Gives null when the module was not loaded or the global holds another type, for callers to whom
// purchases are optional.
Iap* findIAP() {
  const std::any* v = globals().peek("_IAP");
  const auto* p = v ? std::any_cast<std::shared_ptr<Iap>>(v) : nullptr;
  return p ? p->get() : nullptr;
}

}  // namespace morvane
