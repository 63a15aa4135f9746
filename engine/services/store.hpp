// The phone's store as a fake that records every call and that tests script: the Android store's
// billing service and the iOS store, chosen by the simulated OS. Every purchase, consume and restore
// request gets exactly one answer, on the loop at the next frame, never inside the call. Outcomes are
// scripted per product id; an unscripted purchase succeeds.
//
// What the store holds for the player (the ledger) outlives the app: purchases that are owned and not
// consumed (Android) or not finished (iOS) survive a simulated restart and come back, as purchased
// transactions, after the next `init`.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.hpp"

namespace eng {

// Transaction states and the Android error types the game tells apart.
inline constexpr const char* kStorePurchased = "purchased";
inline constexpr const char* kStoreConsumed = "consumed";
inline constexpr const char* kStoreRestored = "restored";
inline constexpr const char* kStoreCancelled = "cancelled";
inline constexpr const char* kStoreFailed = "failed";
inline constexpr int kStoreErrorAlreadyOwned = 7;
inline constexpr int kStoreErrorNotOwned = 8;
inline constexpr int kStoreErrorUserCancelled = -1005;
inline constexpr int kStoreErrorSignature = -1003;

struct StoreTransaction {
  std::string state{};        // one of the states above
  int errorType = 0;          // failed transactions
  std::string errorString{};  // failed transactions
  // Android: the purchase's JSON text; iOS: the receipt's bytes as a hexadecimal dump between "<"
  // and ">", in groups of eight digits separated by spaces. None on failures.
  std::optional<std::string> receipt{};
  std::string signature{};    // Android: base64 signature of the receipt
  std::string orderId{};      // a new one for every purchase
  std::string productId{};
  std::string identifier{};   // the store's own transaction id (the order id on iOS)
  double date = 0;            // Unix ms
};

struct StoreEvent {
  std::string name = "storeTransaction";  // or "init"
  bool isError = false;                   // init only
  std::string errorString{};              // init only
  StoreTransaction transaction{};
};

struct StoreProduct {
  std::string productIdentifier{}, title{}, description{}, localizedPrice{}, priceCurrencyCode{};
  double priceAmountMicros = 0;
};

struct StoreProductsEvent {
  std::vector<StoreProduct> products{};
  std::vector<std::string> invalidProducts{};
};

// What the next purchase of a product does.
struct StoreOutcome {
  enum class Kind { Purchased, Cancelled, Failed };
  Kind kind = Kind::Purchased;
  int errorType = 0;            // Failed: the store's error type
  std::string errorString{};    // Failed
};

struct StoreCall {
  std::string name;                 // "init", "purchase", "consumePurchase", "restore", "finishTransaction", "loadProducts"
  std::vector<std::string> args{};  // product ids; finishTransaction: the order id
  double atMs = 0;                  // the frame clock when it was called
};

// What a scripted crash throws from inside a store call: the app dies there.
struct StoreCrash : std::runtime_error {
  StoreCrash() : std::runtime_error("the app ended inside a store call") {}
};

// What the store holds for the player; shared across simulated restarts.
struct StoreLedger {
  std::vector<StoreTransaction> outstanding;  // owned (Android) or unfinished (iOS), oldest first
  std::uint64_t serial = 0;                   // purchases charged
};

class Store {
 public:
  explicit Store(Engine& engine);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  using Listener = std::function<void(const StoreEvent&)>;

  // --- the store's interface
  // "google" on Android, "apple" on iOS (from the simulated OS at the time of the call).
  std::string target() const;
  // Keeps the listener, answers the initialisation event, then hands back every outstanding
  // purchase as a purchased transaction.
  void init(Listener listener);
  bool isActive() const { return listener_ != nullptr; }
  void purchase(const std::vector<std::string>& productIds);
  // Android: consumes the first owned product of the list (answered "consumed"); a product not
  // owned is answered with a failure of type kStoreErrorNotOwned.
  void consumePurchase(const std::vector<std::string>& productIds);
  // Answers one restored transaction: the oldest outstanding purchase (of `productId` when given),
  // or a failure when there is none.
  void restore(const std::optional<std::string>& productId = std::nullopt);
  // iOS: the transaction leaves the ledger. Android: recorded only (consuming ends ownership).
  void finishTransaction(const StoreTransaction& transaction);
  void loadProducts(const std::vector<std::string>& productIds, std::function<void(const StoreProductsEvent&)> cb);

  // --- scripting
  // Outcomes for one product are used in order; an unscripted purchase succeeds.
  void scriptPurchase(const std::string& productId, StoreOutcome outcome);
  void setInitFails(bool on) { initFails_ = on; }
  // The next call of that name ("consumePurchase", ...) throws StoreCrash before doing anything.
  void crashOnNext(const std::string& call) { crashOn_ = call; }
  void setProducts(std::vector<StoreProduct> products) { products_ = std::move(products); }
  void setPackageName(std::string name) { packageName_ = std::move(name); }
  // The app ends: the listener and every answer not yet delivered are dropped; the ledger stays.
  void simulateRestart();
  const std::shared_ptr<StoreLedger>& ledger() const { return ledger_; }
  void setLedger(std::shared_ptr<StoreLedger> ledger) { ledger_ = std::move(ledger); }
  // Whether the product is owned and not consumed (Android) or unfinished (iOS).
  bool isOutstanding(const std::string& productId) const;

  // --- records
  const std::vector<StoreCall>& calls() const { return calls_; }
  int count(const std::string& name) const;
  const std::vector<StoreTransaction>& finished() const { return finished_; }
  const std::vector<StoreTransaction>& consumed() const { return consumed_; }

 private:
  void emit(StoreEvent event);
  void pump();
  StoreTransaction newPurchase(const std::string& productId);
  bool android() const;

  Engine& engine_;
  ListenerId pump_ = 0;
  Listener listener_;
  void record(StoreCall call);
  bool initFails_ = false;
  std::string packageName_ = "com.morvane.quiz";
  std::string crashOn_;
  std::shared_ptr<StoreLedger> ledger_ = std::make_shared<StoreLedger>();
  std::map<std::string, std::deque<StoreOutcome>> scripts_;
  std::vector<StoreProduct> products_;
  std::deque<std::function<void()>> pending_;
  std::vector<StoreCall> calls_;
  std::vector<StoreTransaction> finished_, consumed_;
};

// The current engine's store.
Store& store();

// A purchased transaction as the store of that OS hands it over: a new order id (random, from the
// engine's source), the purchase time, and the receipt in the store's form with that order in it.
StoreTransaction samplePurchase(const std::string& productId, bool ios, const std::string& packageName);

// An order id as the order service and the purchase record key it: surrounding whitespace and
// quotes dropped. "" when what is left is empty, longer than 128 characters or holds anything but
// printable ASCII without spaces (no store issues such an id).
std::string canonicalOrderId(std::string_view orderId);

// The iOS receipt form of some bytes: "<" + hex in groups of eight digits separated by spaces + ">".
std::string storeHexDump(const std::string& bytes);

}  // namespace eng
