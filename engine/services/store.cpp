/*
 * Simulates a phone's store in memory. A request is first logged by record(), which may throw a
 * scripted crash, then reads or changes the shared ledger at once, while its answer waits in
 * pending_. The engine's pump runs that queue later, so a listener hears of a purchase after the
 * ledger already holds it. A listener has to be set through init() by delivery time, because an
 * event that finds none is dropped. Free functions build purchases with each platform's receipt
 * and normalise order ids.
 */
#include "engine/services/store.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/core/device.hpp"
#include "engine/crypto/crypto.hpp"

namespace eng {

namespace {

std::string randomBytes(Rng& rng, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += static_cast<char>(rng.uniformInt(0, 255));
  return out;
}

std::string digits(Rng& rng, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += static_cast<char>('0' + rng.uniformInt(0, 9));
  return out;
}

}  // namespace

std::string canonicalOrderId(std::string_view orderId) {
  const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  const auto trim = [&](std::string_view s) {
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
  };
  std::string_view s = trim(orderId);
  while (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) s = trim(s.substr(1, s.size() - 2));
  constexpr std::size_t kMaxOrderId = 128;
  if (s.empty() || s.size() > kMaxOrderId) return "";
  for (char c : s)
    if (c <= ' ' || c > '~') return "";
  return std::string(s);
}

std::string storeHexDump(const std::string& bytes) {
  static const char* hex = "0123456789abcdef";
  std::string out = "<";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0 && i % 4 == 0) out += ' ';
    // Without the unsigned cast a byte such as 0xff could be negative, and the shift would index
    // outside the table. "abcde" gives <61626364 65>.
    const auto b = static_cast<unsigned char>(bytes[i]);
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out + ">";
}

Store::Store(Engine& engine) : engine_(engine) {
  pump_ = engine_.addPump([this] { pump(); });
}

// The pump's callback captures this, so it must not outlive the store.
Store::~Store() { engine_.removePump(pump_); }

bool Store::android() const { return !device().isIos(); }

std::string Store::target() const { return android() ? "google" : "apple"; }

void Store::init(Listener listener) {
  record({"init"});
  listener_ = std::move(listener);
  // The listener is kept even when initialisation fails, since the failure event itself is
  // delivered through it.
  StoreEvent e{.name = "init", .isError = initFails_, .errorString = initFails_ ? "store unavailable" : ""};
  emit(e);
  if (initFails_) return;
  for (const StoreTransaction& t : ledger_->outstanding) {
    // A copy is changed, so the ledger's own entry stays as it is and is handed back again at
    // every init until consumed or finished.
    StoreTransaction back = t;
    back.state = kStorePurchased;
    emit(StoreEvent{.transaction = back});
  }
}

StoreTransaction samplePurchase(const std::string& productId, bool ios, const std::string& packageName) {
  Rng& rng = engine().rng();
  StoreTransaction t{.state = kStorePurchased, .productId = productId};
  t.date = std::floor(engine().wall().now() * 1000);
  if (!ios) {
    t.orderId = "GPA." + digits(rng, 4) + "-" + digits(rng, 4) + "-" + digits(rng, 4) + "-" + digits(rng, 5);
    t.identifier = t.orderId;
    // ordered_json keeps the keys in the order written. The random token is base64 because dump()
    // throws on strings that are not valid UTF-8.
    nlohmann::ordered_json purchase{{"orderId", t.orderId},
                                    {"packageName", packageName},
                                    {"productId", productId},
                                    {"purchaseTime", static_cast<long long>(t.date)},
                                    {"purchaseState", 0},
                                    {"purchaseToken", crypto::base64Encode(randomBytes(rng, 24))}};
    t.receipt = purchase.dump();
    t.signature = crypto::base64Encode(randomBytes(rng, 64));
  } else {
    // The leading 1 keeps the 16-digit id from starting with a zero.
    t.identifier = "1" + digits(rng, 15);
    t.orderId = t.identifier;
    nlohmann::ordered_json info{{"transaction-id", t.identifier},
                                {"product-id", productId},
                                {"purchase-date-ms", std::to_string(static_cast<long long>(t.date))},
                                {"quantity", "1"}};
    // The purchase details are nested: their JSON is base64 inside the receipt's JSON, and that
    // whole text is then dumped as hex. The transaction's own signature field stays empty here.
    nlohmann::ordered_json receipt{{"signature", crypto::base64Encode(randomBytes(rng, 48))},
                                   {"purchase-info", crypto::base64Encode(info.dump())},
                                   {"environment", "Sandbox"},
                                   {"pod", "100"},
                                   {"signing-status", "0"}};
    t.receipt = storeHexDump(receipt.dump());
  }
  return t;
}

StoreTransaction Store::newPurchase(const std::string& productId) {
  // Counts only purchases made through the store; direct calls of samplePurchase leave the serial
  // alone.
  ++ledger_->serial;
  return samplePurchase(productId, !android(), packageName_);
}

void Store::purchase(const std::vector<std::string>& productIds) {
  record({"purchase", productIds});
  const std::string productId = productIds.empty() ? "" : productIds.front();
  // A refused repeat purchase returns before the script is read, so the scripted outcome remains
  // for the next attempt. On iOS the same product can be outstanding several times.
  if (android() && isOutstanding(productId)) {
    emit(StoreEvent{.transaction = {.state = kStoreFailed, .errorType = kStoreErrorAlreadyOwned,
                                    .errorString = "Item Already Owned", .productId = productId}});
    return;
  }
  StoreOutcome outcome;
  // A product's queue stays in the map once drained, hence the check for empty; the default
  // outcome is Purchased.
  if (auto it = scripts_.find(productId); it != scripts_.end() && !it->second.empty()) {
    outcome = it->second.front();
    it->second.pop_front();
  }
  switch (outcome.kind) {
    case StoreOutcome::Kind::Purchased: {
      StoreTransaction t = newPurchase(productId);
      // Entered in the ledger before the answer is delivered, so a restart in between loses the
      // event but not the purchase.
      ledger_->outstanding.push_back(t);
      emit(StoreEvent{.transaction = t});
      break;
    }
    case StoreOutcome::Kind::Cancelled:
      emit(StoreEvent{.transaction = {.state = kStoreCancelled, .productId = productId}});
      break;
    case StoreOutcome::Kind::Failed:
      emit(StoreEvent{.transaction = {.state = kStoreFailed, .errorType = outcome.errorType,
                                      .errorString = outcome.errorString, .productId = productId}});
      break;
  }
}

void Store::consumePurchase(const std::vector<std::string>& productIds) {
  record({"consumePurchase", productIds});
  for (const std::string& id : productIds) {
    auto it = std::find_if(ledger_->outstanding.begin(), ledger_->outstanding.end(),
                           [&](const StoreTransaction& t) { return t.productId == id; });
    // Ids not owned are skipped silently as long as a later one is owned: for a, b with only b
    // owned, b is consumed and no failure is sent.
    if (it == ledger_->outstanding.end()) continue;
    // Copied first, because erase invalidates the iterator.
    StoreTransaction t = *it;
    ledger_->outstanding.erase(it);
    t.state = kStoreConsumed;
    consumed_.push_back(t);
    emit(StoreEvent{.transaction = t});
    return;
  }
  emit(StoreEvent{.transaction = {.state = kStoreFailed, .errorType = kStoreErrorNotOwned,
                                  .errorString = "Item not owned",
                                  .productId = productIds.empty() ? "" : productIds.front()}});
}

void Store::restore(const std::optional<std::string>& productId) {
  record({"restore", productId ? std::vector<std::string>{*productId} : std::vector<std::string>{}});
  for (const StoreTransaction& t : ledger_->outstanding) {
    if (productId && t.productId != *productId) continue;
    StoreTransaction back = t;
    back.state = kStoreRestored;
    emit(StoreEvent{.transaction = back});
    return;
  }
  emit(StoreEvent{.transaction = {.state = kStoreFailed, .errorString = "nothing to restore",
                                  .productId = productId.value_or("")}});
}

void Store::finishTransaction(const StoreTransaction& transaction) {
  record({"finishTransaction", {transaction.orderId}});
  finished_.push_back(transaction);
  // Failed and cancelled transactions carry no identifier, so they have nothing to remove.
  if (android() || transaction.identifier.empty()) return;
  std::erase_if(ledger_->outstanding, [&](const StoreTransaction& t) { return t.identifier == transaction.identifier; });
}

void Store::loadProducts(const std::vector<std::string>& productIds,
                         std::function<void(const StoreProductsEvent&)> cb) {
  record({"loadProducts", productIds});
  StoreProductsEvent answer;
  for (const std::string& id : productIds) {
    auto it = std::find_if(products_.begin(), products_.end(),
                           [&](const StoreProduct& p) { return p.productIdentifier == id; });
    if (it == products_.end())
      answer.invalidProducts.push_back(id);
    else
      answer.products.push_back(*it);
  }
  // The answer is fixed at the time of the call, so a later setProducts does not alter it. It goes
  // to cb directly and needs no listener.
  pending_.push_back([cb = std::move(cb), answer] {
    if (cb) cb(answer);
  });
}

void Store::scriptPurchase(const std::string& productId, StoreOutcome outcome) {
  scripts_[productId].push_back(std::move(outcome));
}

void Store::simulateRestart() {
  listener_ = nullptr;
  pending_.clear();
}

bool Store::isOutstanding(const std::string& productId) const {
  return std::any_of(ledger_->outstanding.begin(), ledger_->outstanding.end(),
                     [&](const StoreTransaction& t) { return t.productId == productId; });
}

void Store::record(StoreCall call) {
  call.atMs = engine_.nowMs();
  // The crash comes before the call is logged or has touched the ledger, so count() does not
  // include it. The name is cleared first, so it fires once.
  if (!crashOn_.empty() && call.name == crashOn_) {
    crashOn_.clear();
    throw StoreCrash();
  }
  calls_.push_back(std::move(call));
}

int Store::count(const std::string& name) const {
  return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [&](const StoreCall& c) { return c.name == name; }));
}

void Store::emit(StoreEvent event) {
  pending_.push_back([this, event = std::move(event)] {
    // The listener is looked up at delivery, not when the event was queued, so a replaced listener
    // gets no more events.
    if (listener_) listener_(event);
  });
}

void Store::pump() {
  // Only the answers already waiting: those a listener causes arrive at the next frame.
  std::deque<std::function<void()>> now;
  now.swap(pending_);
  for (auto& fn : now) engine_.guard(fn, "store listener");
}

Store& store() { return engine().service<Store>(); }

}  // namespace eng
