// `_IAP`: purchases of the product catalogue through the phone's store. Every purchase asks the
// order service whether it is available, lets the store take the payment, has the receipt verified
// by the order service and only then grants the goods; a purchase is consumed (Android) or finished
// (iOS) only once its grant is saved, so a crash or a failed verification never loses a paid
// purchase: the store hands it back at the next start, and it is verified and granted then.
//
// `storeEx` hides the two stores; in the simulator it answers with sample transactions instead.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/timer.hpp"
#include "engine/display/group.hpp"
#include "engine/display/tween.hpp"
#include "engine/services/store.hpp"
#include "lib/base.hpp"

namespace morvane {

// The store wrapper's last transaction event.
struct StoreExEvent {
  bool isError = true;
  bool isCancelled = false;
  bool isItemAlreadyOwned = false;
  std::string name{};  // "storeTransaction", "init" or "" before any
  std::optional<eng::StoreTransaction> transaction{};
};

class StoreEx {
 public:
  StoreExEvent event;
  bool isWaiting = false;
  // Purchased transactions that no request of ours asked for (handed back at start-up).
  std::function<void(const eng::StoreTransaction&)> onUnrequested;

  StoreEx();
  ~StoreEx();
  StoreEx(const StoreEx&) = delete;
  StoreEx& operator=(const StoreEx&) = delete;

  // Once: the store of the OS with transactionCallback as its listener.
  void init();
  bool hasStore() const { return storeChosen_; }
  void purchase(const std::string& sku);
  void consumePurchase(const std::string& sku);
  // Restores the earlier purchase of `sku` (all of them without one).
  void restore(const std::optional<std::string>& sku = std::nullopt);
  // Finished transactions are not handed back again.
  void finishTransaction(const eng::StoreTransaction& transaction);
  void reset() { isWaiting = false; }
  void loadProducts(const std::vector<std::string>& ids, std::function<void(const Json&)> callback);

  void transactionCallback(const eng::StoreEvent& e);

 private:
  bool simulator() const;
  void request(std::string kind, std::string sku);
  void answerSample(const std::string& state, const std::string& sku);

  bool storeChosen_ = false;
  std::string pendingKind_, pendingSku_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The outcome of a purchase (`event` of `_IAP`).
struct PurchaseEvent {
  bool isError = false;
  int code = 1;
  double serverErrorCode = 0;
  std::string errorTitle{}, errorMsg{};
  std::optional<std::string> receipt{};
  std::optional<eng::StoreTransaction> transaction{};
  std::string orderId{};
  std::string productId{}, sku{};
  Json product = nullptr;
  Json products = nullptr;  // the store's answer to loadProducts
};

// The iOS receipt (a hexadecimal dump between delimiters) as base64 of its bytes; an Android
// receipt as base64 of its text. Nothing stays nothing.
std::optional<std::string> encodeReceipt(const std::optional<std::string>& receipt, bool ios);
// Standard base64, produced from pieces of 384 bytes of input.
std::string base64Pieces(std::string_view bytes);
// The last four characters of an id or receipt, the most of it a log line shows.
std::string lastFour(std::string_view text);

class Iap {
 public:
  Iap();
  ~Iap();
  Iap(const Iap&) = delete;
  Iap& operator=(const Iap&) = delete;

  bool isWaiting = false;
  PurchaseEvent event;
  StoreEx storeEx;
  // Time-outs of the availability check, the verification and the notice, in seconds.
  struct Timeouts {
    double check = 5, verify = 30, notice = 30;
  } timeouts;
  eng::TimerHandle handleLoading;
  eng::TweenHandle handleRotation, handleGear;

  // Inside a task: the whole purchase with its lock overlay, grant and dialogs.
  void buy(const std::string& id, double minMs = 300, std::function<void(const PurchaseEvent&)> onSuccess = nullptr,
           std::function<void(const PurchaseEvent&)> onFail = nullptr);
  // Inside a task: the purchase up to its verification; the outcome is in `event`. A verified
  // purchase is left unconsumed and unfinished for its grant.
  void purchase(const std::string& id, double minMs = 300);
  // A copy of the catalogue with every product's `id` filled in.
  Json getSpec() const;
  // Tells the order service that the goods of the order were received; returns at once.
  void notifyReceive(const std::string& orderId);
  void init();
  void loadProducts(const std::vector<std::string>& ids, std::function<void(const Json&)> callback);
  void restore();
  void triggerError(int code, const std::string& title, const std::string& msg);
  void triggerSuccess();

  // True while purchases handed back by the store wait for their turn or are being settled.
  bool isRecovering() const { return recovering_; }
  // Whether the saved record holds the goods of the order (its canonical id is in `iapGranted`).
  bool isGranted(const std::string& orderId) const;

 private:
  struct Verification {
    bool verified = false;        // envelope code 1 with `data`
    bool alreadyReceived = false; // the order service refuses it as received (21007)
    double serverErrorCode = 0;
  };
  // Purchase work takes turns: a turn first settles every purchase the store handed back, then
  // does its own work; nothing inside a turn waits for another turn.
  struct Turn {
    explicit Turn(Iap& iap);
    ~Turn();
    Iap& iap;
  };
  void purchaseRun(const std::string& id, double minMs, int restarts);
  Verification verify(const eng::StoreTransaction& transaction, const std::string& receipt);
  // Grant steps 1 to 6 of `product` bought as catalogue id `id`, then save, the notice and the
  // consume or finish; the upload follows.
  void grant(const std::string& id, const Json& product, const eng::StoreTransaction& transaction);
  void settleTransaction(const eng::StoreTransaction& transaction);
  // A purchase whose goods the record already holds: the order service hears of it again, and the
  // store may forget it.
  void settleGranted(const eng::StoreTransaction& transaction);
  void showLock();
  void hideLock();
  void unrequested(const eng::StoreTransaction& transaction);
  void settleHandedBack();

  std::shared_ptr<eng::Group> lock_;
  std::shared_ptr<eng::DisplayObject> gear_;
  std::deque<eng::StoreTransaction> handedBack_;
  bool recovering_ = false;
  bool busy_ = false;  // a turn of purchase work is under way
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The catalogue id and product record of a store product id, when the catalogue sells it.
std::optional<std::pair<std::string, Json>> productOfSku(const Json& catalogue, const std::string& sku, bool ios);

// Declares the global "_IAP" and gives it.
// The product catalogue of the text table with every product's `id` filled in (what getSpec gives);
// readable without the purchase service.
Json catalogueSpec();

Iap& loadIAP();
Iap& IAP();
Iap* findIAP();

}  // namespace morvane
