// Purchases against the local server's order service and the store in device mode: every outcome
// with its dialog, the grant, the pacing, crashes with the store handing the purchase back, receipts.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/device.hpp"
#include "engine/crypto/crypto.hpp"
#include "engine/driver/driver.hpp"
#include "engine/net/http.hpp"
#include "engine/services/game_services.hpp"
#include "engine/services/store.hpp"
#include "lib/_R.hpp"
#include "lib/fileSystem.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui_core.hpp"
#include "server/database.hpp"
#include "src/_GS.hpp"
#include "src/_IAP.hpp"
#include "src/ext/_USER/user_resource.hpp"
#include "tests/src/ext/session_fixture.hpp"

namespace morvane::testing {
namespace {

using server::Fault;

// Drives purchases along their whole path: the check with a local order service, the simulated
// store, the verification, the saved grant, the notice, and the consume or finish. Tests break one
// of these steps, then compare the user record, the store's ledger, the server's database and the
// dialogs. A buy runs in a task, so a test starts it and steps frames with until before it reads
// any state. The module's event describes its latest purchase, and restart replaces the module and
// reloads the record while the store keeps its ledger.
struct PurchaseWorld : SessionWorld {
  eng::Driver driver{rig.rt.engine};
  Iap* iap = nullptr;
  TaskRef task;
  bool done = false;

  void SetUp() override {
    signInAsTester();
    APP().url.iap = APP().url.api + "iap/";
    loadR();
    loadStoryboard();
    loadGS();
    onDevice("android");
    iap = &loadIAP();
    iap->init();
    frame();
  }

  static void onDevice(const std::string& os) {
    eng::device().setSimulator(false);
    eng::device().setSimulatedOs(os);
  }


  // Starts `buy` in a task; the thank-you dialog is closed by a tap on its backdrop once shown.
  void startBuy(const std::string& id, std::function<void(const PurchaseEvent&)> onSuccess = nullptr) {
    // Cleared before the task starts, because the waiting loops watch it and a true left by an
    // earlier buy would end them at once. An exception in buy skips the line that sets it, so
    // after a crash it stays false and restart knows there is a task to cancel.
    done = false;
    task = SYNC([this, id, onSuccess] {
      iap->buy(id, 300, onSuccess);
      done = true;
    });
  }
  // Runs one purchase to its end. A granted purchase does not return while its thank-you dialog is
  // open, so the loop has to tap it away; a refused one ends with its dialog still open, which is
  // why the overlay is hidden afterwards. The event is returned by value, so a later purchase does
  // not change what the caller holds.
  PurchaseEvent buy(const std::string& id, std::function<void(const PurchaseEvent&)> onSuccess = nullptr) {
    startBuy(id, std::move(onSuccess));
    EXPECT_TRUE(until([&] {
      if (shown("dialog.thanks")) driver.tap(0, H() / 2 - 4);
      return done;
    })) << "buy never ended";
    storyboard().hideOverlay();
    driver.advance(1000);  // the dialogs finish closing
    return iap->event;
  }

  // Gives the store's id of a product for the platform set at this moment. Call it again after
  // onDevice, as the same product can have another id there.
  std::string sku(const std::string& id) {
    return iap->getSpec()["product"][id][eng::device().isIos() ? "ios" : "android"]["sku"];
  }
  // A counter missing from the record, or one that is no number, reads as 0, so a difference can
  // be taken even before the first purchase.
  double stat(const std::string& name) { return toNumber(user().data().stat.value(name, Json(0))).value_or(0); }
  double flag(const std::string& name) { return toNumber(user().data().flag.value(name, Json(0))).value_or(0); }
  // Opens the server's database file anew on each call and binds the order id to the placeholder.
  // A missing row and a NULL column both give an empty string, which lets until poll for a field
  // that the notice has yet to fill.
  std::string serverField(const std::string& sql, const std::string& orderId) {
    server::Database db(rig.server.dataDir() + "/server.sqlite");
    const auto row = db.one(sql, {orderId});
    return row && row->at(0) ? *row->at(0) : "";
  }

  // The app ends and starts again: the store keeps what it holds, the record is read from its file.
  void restart() {
    if (task && !done) {
      // The cancelled task gets one frame to end before the record and the module it works with
      // are replaced.
      CANCEL(task);
      frame();
    }
    eng::store().simulateRestart();
    // Installs the record's own methods again, which also undoes an "add" that a test replaced
    // with define. The load after it drops whatever was granted in memory but never saved.
    installUserResource(user());
    user().load();
    // The pointer is renewed here, so one taken before the restart must not be used any more. init
    // then starts the recovery of what the store still holds.
    iap = &loadIAP();
    iap->init();
  }
};

// Codes 3, 4 and 5 end with nothing paid: the store holds no purchase and the dialog says that no
// money was taken. Code 6 comes after the payment, so its dialog carries the order id and the
// store keeps the purchase. The cases share one user, hence the balances are read afresh at the
// start of each.
TEST_F(PurchaseWorld, PurchaseOutcomesThatGrantNothing) {
  struct Case {
    const char* what;
    std::function<void(PurchaseWorld&)> arrange;
    int code;
    std::string title;
    std::string dialog;      // the overlay opened
    bool storeOpened;
    double returnCode = 0;
  };
  const std::string product = "gem_120";
  const std::vector<Case> cases = {
      {"offline", [](PurchaseWorld&) { eng::net::setConnection({.isConnected = false}); }, 3, "無法連上網際網路",
       "dialog.alert", false},
      {"order service in maintenance",
       [](PurchaseWorld& w) { w.rig.server.switches().setFault("iap/#check_iap_server_alive", {.kind = Fault::Kind::Code3}); },
       3, "無法連線訂單伺服器", "dialog.alert", false},
      {"cancelled in the store",
       [&](PurchaseWorld& w) {
         eng::store().scriptPurchase(w.sku(product), {.kind = eng::StoreOutcome::Kind::Failed,
                                                      .errorType = eng::kStoreErrorUserCancelled});
       },
       4, "交易已取消", "dialog.alert", true},
      {"signature failed",
       [&](PurchaseWorld& w) {
         eng::store().scriptPurchase(w.sku(product), {.kind = eng::StoreOutcome::Kind::Failed,
                                                      .errorType = eng::kStoreErrorSignature});
       },
       5, "交易失敗", "dialog.alert", true},
      {"verification times out",
       [](PurchaseWorld& w) {
         // The client gives up after 0.3 s while the server holds its otherwise normal answer back
         // for 900 ms, so the answer comes too late.
         w.iap->timeouts.verify = 0.3;
         w.rig.server.switches().setFault("iap/#verify_iap", {.kind = Fault::Kind::None, .delayMs = 900});
       },
       6, "訂單重複或驗證失敗", "dialog.iapError", true},
      {"verification answers 500",
       [](PurchaseWorld& w) { w.rig.server.switches().setFault("iap/#verify_iap", {.kind = Fault::Kind::Status500}); }, 6,
       "訂單重複或驗證失敗", "dialog.iapError", true},
      {"verification without data",
       [](PurchaseWorld& w) { w.rig.server.switches().setFault("iap/#verify_iap", {.kind = Fault::Kind::NoData}); }, 6,
       "訂單重複或驗證失敗", "dialog.iapError", true},
      {"verification in maintenance",
       [](PurchaseWorld& w) { w.rig.server.switches().setFault("iap/#verify_iap", {.kind = Fault::Kind::Code3}); }, 6,
       "訂單重複或驗證失敗", "dialog.iapError", true},
      {"verification refused with a code",
       [](PurchaseWorld& w) {
         // Two codes are nested here: the outer 2 refuses the request, and the inner 12 is the one
         // the dialog must show as its returnCode. The other cases expect 0 there.
         w.rig.server.switches().setFault("iap/#verify_iap",
                                          {.kind = Fault::Kind::Body, .body = R"({"code":2,"data":{"code":12}})"});
       },
       6, "訂單重複或驗證失敗", "dialog.iapError", true, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with an empty ledger. A purchase kept by a case of code 6 would otherwise
    // be taken up by the next buy of the same product in place of a new payment.
    eng::store().setLedger(std::make_shared<eng::StoreLedger>());
    const int purchasesBefore = eng::store().count("purchase");
    const double coins = user().data().coin(), gems = user().data().gem(), count = stat("iapCountTotal");
    c.arrange(*this);
    bool failed = false;
    done = false;
    task = SYNC([&] {
      iap->buy(product, 300, [](const PurchaseEvent&) { ADD_FAILURE() << "granted"; },
               [&](const PurchaseEvent&) { failed = true; });
      done = true;
    });
    ASSERT_TRUE(until([&] { return done; }));
    const PurchaseEvent e = iap->event;
    EXPECT_TRUE(failed);
    EXPECT_TRUE(e.isError);
    EXPECT_EQ(e.code, c.code);
    EXPECT_EQ(e.errorTitle, c.title);
    // Recorded calls add up over the cases, so only a rise since this case began counts. The first
    // two cases must end without opening the store.
    EXPECT_EQ(eng::store().count("purchase") > purchasesBefore, c.storeOpened);
    ScenePtr dialog = scene(c.dialog);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->opt.data["title"], c.title);
    if (c.code == 6) {
      EXPECT_EQ(dialog->opt.data["msg"], "請通知客服人員為您處理");
      EXPECT_EQ(dialog->opt.data["returnCode"], c.returnCode);
      EXPECT_EQ(dialog->opt.data["orderId"], e.orderId);
      EXPECT_FALSE(e.orderId.empty());
      // Paid but not verified: the store keeps the purchase for a later verification.
      EXPECT_TRUE(eng::store().isOutstanding(sku(product)));
      // Emptiness is tested first because back() on an empty list is undefined.
      EXPECT_TRUE(eng::store().finished().empty() || eng::store().finished().back().orderId != e.orderId);
    } else {
      EXPECT_EQ(dialog->opt.data["msg"], "請放心，沒有扣除任何款項");
      EXPECT_EQ(dialog->opt.data["icon"]["texture"], "img/head/wow.png");
      EXPECT_EQ(dialog->opt.data["icon"]["wh"], 32);
      EXPECT_FALSE(eng::store().isOutstanding(sku(product)));
    }
    EXPECT_EQ(user().data().coin(), coins);
    EXPECT_EQ(user().data().gem(), gems);
    EXPECT_EQ(stat("iapCountTotal"), count);
    EXPECT_TRUE(until([&] { return shown(c.dialog); }));
    driver.pressKey("back");
    driver.advance(1500);
    EXPECT_FALSE(scene(c.dialog)) << "closed by the back key";
    // The next case runs on the same server, connection and module, so all three are put back. The
    // 0.3 s limit, for example, would otherwise still hold in the four cases after the one that
    // sets it.
    rig.server.switches().clearFaults();
    eng::net::setConnection({.isConnected = true});
    iap->timeouts = {};
  }
}

TEST_F(PurchaseWorld, PurchaseVerifiedGrantsSavesNoticesThenConsumesAndUnlocksOnce) {
  GS().init();
  ASSERT_TRUE(until([&] { return !GS().isWaiting; }));
  ASSERT_TRUE(GS().checkConnected());
  const double coins = user().data().coin(), gems = user().data().gem();
  Json otherFlags = user().data().flag;
  int successes = 0;
  startBuy("pack_mix_2", [&](const PurchaseEvent&) { ++successes; });
  // Stops with the dialog open. At this point buy has not returned, so the checks up to the tap
  // see the state between the grant and the success callback.
  ASSERT_TRUE(until([&] { return shown("dialog.thanks"); }));
  // Granted, saved and consumed before the thanks; the achievement only once they close.
  EXPECT_EQ(user().data().coin(), coins + 150000);
  EXPECT_EQ(user().data().gem(), gems + 200);
  EXPECT_EQ(stat("iapCountTotal"), 1);
  EXPECT_EQ(flag("iap_pack_mix"), 1);
  EXPECT_EQ(flag("iap_889"), 0);
  // Read from the saved file and not from memory, since only what is in the file survives a crash.
  EXPECT_EQ(coinOf(saved("_USER.es")), coins + 150000);
  EXPECT_FALSE(eng::store().isOutstanding(sku("pack_mix_2")));
  const std::string order = iap->event.orderId;
  // Polled, so that the check holds whether the notice reaches the server before or after the
  // dialog opens.
  EXPECT_TRUE(until([&] { return !serverField("SELECT user_after FROM purchases WHERE order_id = ?", order).empty(); }));
  EXPECT_TRUE(eng::gameServices().unlocked().empty());
  EXPECT_EQ(successes, 0);
  EXPECT_EQ(scene("dialog.thanks")->opt.data["gains"], "金幣 x150000\n寶石 x200\n小福袋 x1\n");
  const std::string line = scene("dialog.thanks")->opt.data["msg"];
  // rfind with position 0 matches at the very start or not at all, so only the beginning of the
  // line is fixed.
  EXPECT_EQ(line.rfind("感謝您的支持，祝您", 0), 0u);
  driver.tap(0, H() / 2 - 4);
  ASSERT_TRUE(until([&] { return done; }));
  driver.advance(1000);
  EXPECT_EQ(successes, 1);
  EXPECT_EQ(eng::gameServices().unlocked(), std::vector<std::string>{"CgkIdev28_iap"});

  const PurchaseEvent second = buy("coin_168888", [&](const PurchaseEvent&) { ++successes; });
  EXPECT_EQ(second.code, 1);
  EXPECT_NE(second.orderId, order);
  EXPECT_EQ(successes, 2);
  EXPECT_EQ(stat("iapCountTotal"), 2);
  EXPECT_EQ(flag("iap_pack_mix"), 1);
  EXPECT_EQ(flag("iap_889"), 1);
  // Neither product has a limit: no other flag moved.
  for (auto it = otherFlags.begin(); it != otherFlags.end(); ++it)
    if (it.key() != "iap_pack_mix" && it.key() != "iap_889") {
      EXPECT_EQ(user().data().flag[it.key()], *it) << it.key();
    }
  driver.advance(100);
  EXPECT_EQ(eng::gameServices().unlocked().size(), 1u);  // "iap" is sent once
  EXPECT_EQ(coinOf(serverRecord("5")), user().data().coin());
}

TEST_F(PurchaseWorld, PurchaseOpensTheStoreNoSoonerThanTheMinimum) {
  double started = -1, answered = -1;
  done = false;
  task = SYNC([&] {
    started = rig.rt.engine.nowMs();
    iap->purchase("gem_120", 300);
    done = true;
  });
  ASSERT_TRUE(until([&] {
    // Notes the first frame at which the order check has its answer. The test on started keeps out
    // the frames before the task runs, and the one on answered keeps the first time from being
    // overwritten.
    if (started >= 0 && answered < 0 && !HTTP().isWaiting) answered = rig.rt.engine.nowMs();
    return done;
  }));
  ASSERT_EQ(iap->event.code, 1);
  // With a late answer, the answer and not the minimum wait could have set the moment the store
  // opens, and the bounds below would prove nothing about the wait.
  ASSERT_LT(answered - started, 100) << "the check answered late";
  const auto& calls = eng::store().calls();
  const auto opened = std::find_if(calls.begin(), calls.end(), [](const eng::StoreCall& c) { return c.name == "purchase"; });
  ASSERT_NE(opened, calls.end());
  // The lower bound lies 10 ms above the 300 passed to purchase; the upper one leaves three frames
  // of room, as the engine moves in frames.
  EXPECT_GE(opened->atMs - started, 310);
  EXPECT_LT(opened->atMs - started, 310 + 3 * eng::kFrameMs);

  // The verification as sent: a POST of 30 s with its fields in order.
  const HttpOptions sent = HTTP().event.opt;
  ASSERT_TRUE(sent.data && sent.timeout);
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(*sent.timeout, 30);
  std::vector<std::string> fields;
  // The expected list is not alphabetical, so the check also relies on Json keeping its keys in
  // the order they were inserted.
  for (auto it = sent.data->begin(); it != sent.data->end(); ++it) fields.push_back(it.key());
  EXPECT_EQ(fields, (std::vector<std::string>{"action", "language", "os", "version", "uid", "did", "user", "receipt",
                                              "orderId", "productId", "packageName"}));
  EXPECT_EQ((*sent.data)["packageName"], "com.morvane.quiz");
  EXPECT_EQ((*sent.data)["did"], "tester5");
}

TEST_F(PurchaseWorld, PurchaseOfWhatTheCatalogueLacksIsAProgrammingError) {
  // The error is raised inside run, which leaves its text in lastError. storeEx is called directly
  // further down, so there the exception itself is caught.
  run([&] {
    iap->purchase("no_such_product");
    return 0;
  });
  EXPECT_EQ(lastError, "[_IAP] _IAP product item_id not found:no_such_product");
  EXPECT_THROW(
      {
        try {
          iap->storeEx.purchase("");
        } catch (const ProgrammingError& e) {
          EXPECT_STREQ(e.what(), "[storeEx] purchase ERROR: sku not found");
          // Thrown again so that both checks see it: the inner catch compares the message,
          // EXPECT_THROW the type.
          throw;
        }
      },
      ProgrammingError);
}

TEST_F(PurchaseWorld, PurchaseLostToACrashBeforeItsSaveIsGrantedOnceAfterTheRestart) {
  for (const char* os : {"android", "ios"}) {
    SCOPED_TRACE(os);
    onDevice(os);
    const double gems = user().data().gem(), count = stat("iapCountTotal");
    // The engine's error count is never reset between the two platforms, so the wait looks for a
    // rise above this value.
    const std::size_t errors = rig.rt.engine.unhandledErrorCount();
    // Makes the grant itself throw: the payment and the verification are over, but no goods have
    // been added or saved.
    user().define("add", [](User&, const Json&) -> Json { throw std::runtime_error("the app ends here"); });
    startBuy("gem_120");
    ASSERT_TRUE(until([&] { return rig.rt.engine.unhandledErrorCount() > errors; }));
    EXPECT_TRUE(eng::store().isOutstanding(sku("gem_120")));  // paid, never consumed nor finished
    restart();
    // Both conditions are needed, as the purchase may have left the store while the recovery is
    // still at work.
    ASSERT_TRUE(until([&] { return !eng::store().isOutstanding(sku("gem_120")) && !iap->isRecovering(); }));
    EXPECT_EQ(user().data().gem(), gems + 120);
    EXPECT_EQ(stat("iapCountTotal"), count + 1);
    EXPECT_FALSE(scene("dialog.thanks"));  // granted without a dialog

    // The store hands nothing back again, and a new purchase is a purchase of its own.
    restart();
    // Gives a wrong second grant half a second to show itself before the balance is compared.
    driver.advance(500);
    EXPECT_EQ(user().data().gem(), gems + 120);
    EXPECT_EQ(buy("gem_120").code, 1);
    EXPECT_EQ(user().data().gem(), gems + 240);
  }
}

TEST_F(PurchaseWorld, PurchaseCrashedAfterItsNoticeIsConsumedWithoutASecondGrant) {
  const double gems = user().data().gem();
  eng::store().crashOnNext("consumePurchase");
  startBuy("gem_120");
  ASSERT_TRUE(until([&] { return rig.rt.engine.unhandledErrorCount() > 0; }));
  const std::string order = iap->event.orderId;
  // The restart has to wait for the notice to be stored; otherwise this would be the case of a
  // lost notice, which WhereverTheAppStops covers.
  ASSERT_TRUE(until([&] { return !serverField("SELECT user_after FROM purchases WHERE order_id = ?", order).empty(); }));
  EXPECT_TRUE(eng::store().isOutstanding(sku("gem_120")));
  restart();
  // Checked before another frame runs, so the 120 gems can only come from the file and not from
  // the recovery.
  EXPECT_EQ(user().data().gem(), gems + 120);  // the saved grant
  ASSERT_TRUE(until([&] { return !eng::store().isOutstanding(sku("gem_120")) && !iap->isRecovering(); }));
  driver.advance(200);
  EXPECT_EQ(user().data().gem(), gems + 120);
  EXPECT_EQ(stat("iapCountTotal"), 1);
  ASSERT_EQ(eng::store().consumed().size(), 1u);
  EXPECT_EQ(eng::store().consumed()[0].orderId, order);
}

// Wherever the app ends between the payment and the end of `buy`, the restart settles the purchase
// and the goods arrive once: the order id is saved with the goods, so a purchase handed back whose
// order the record holds is only noticed and consumed, however the store spells its id.
using PurchaseOnce = PurchaseWorld;

// Each case tells how the app is made to end, how to see that it has, and whether the store still
// holds the purchase. After the restart all of them must reach the same result: 120 gems, one more
// purchase counted, and the order id once in the record.
TEST_F(PurchaseOnce, WhereverTheAppStops) {
  struct Case {
    const char* what;
    std::function<void(PurchaseWorld&)> arrange;  // where the app will end
    std::function<bool(PurchaseWorld&)> ended;    // it has ended there
    bool handedBack;                              // the store still holds the purchase
    std::string spelling = "";                    // appended to the order id the store hands back
  };
  // crashed reads this by reference, so the loop has to refresh it before each buy; an error from
  // an earlier case would otherwise pass for a new crash.
  std::size_t errors = 0;
  bool unwritable = false;
  // A copy of the file layer made while writing still works, to be declared again after the case
  // that swaps it.
  const auto writable = std::make_shared<morvane::FILE>(morvane::fileLayer());
  const auto crashed = [&errors](PurchaseWorld& w) { return w.rig.rt.engine.unhandledErrorCount() > errors; };
  // The notice is answered with 500 and the consume then crashes, so neither the server nor the
  // store knows that the goods were given. Only the order id in the saved record can prevent a
  // second grant.
  const auto noticeLost = [](PurchaseWorld& w) {
    w.rig.server.switches().setFault("iap/#notify_iap_receive_success", {.kind = Fault::Kind::Status500});
    eng::store().crashOnNext("consumePurchase");
  };
  const std::vector<Case> cases = {
      {"before the grant is saved",
       [](PurchaseWorld& w) {
         w.user().define("add", [](User&, const Json&) -> Json { throw std::runtime_error("the app ends here"); });
       },
       crashed, true},
      {"after the save, before the notice reaches the server", noticeLost, crashed, true},
      {"before the notice, the id handed back with spaces", noticeLost, crashed, true, " \t"},
      {"after the notice, before the consume", [](PurchaseWorld&) { eng::store().crashOnNext("consumePurchase"); },
       crashed, true},
      {"the grant cannot be saved (the disk refuses every write)",
       [&unwritable](PurchaseWorld&) {
         auto files = std::make_shared<morvane::FILE>(morvane::fileLayer());
         // Refuses every path, so the goods exist in memory alone. The buy still runs to its end,
         // which is why this case waits for done and not for an error, and the store must keep the
         // purchase so that it can be granted after the restart.
         files->setWriteGate([](const std::string&) { return false; });
         morvane::declareGlobal("_FILE", std::move(files));
         unwritable = true;
       },
       [](PurchaseWorld& w) {
         if (w.shown("dialog.thanks")) w.driver.tap(0, H() / 2 - 4);
         return w.done;
       },
       true},
      {"after the consume", [](PurchaseWorld&) {}, [](PurchaseWorld& w) { return w.shown("dialog.thanks"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    errors = rig.rt.engine.unhandledErrorCount();
    const double gems = user().data().gem(), count = stat("iapCountTotal");
    c.arrange(*this);
    startBuy("gem_120");
    ASSERT_TRUE(until([&] { return c.ended(*this); }));
    const std::string order = iap->event.orderId;
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(eng::store().isOutstanding(sku("gem_120")), c.handedBack);
    // Lifted before the restart, so that the notice sent by the recovery can reach the server.
    rig.server.switches().clearFaults();
    // exchange hands back the old value and clears the flag, so the layer is restored only after
    // the case that replaced it. This must come before restart, because the recovery has to be
    // able to save.
    if (std::exchange(unwritable, false)) morvane::declareGlobal("_FILE", writable);
    // Changes the id in the ledger itself. In the case with a spelling it gains a space and a tab
    // while the record keeps the plain id, and the recovery must still see them as one order.
    for (auto& t : eng::store().ledger()->outstanding) t.orderId += c.spelling;
    storyboard().hideOverlay();
    driver.advance(1000);
    restart();
    ASSERT_TRUE(until([&] { return !eng::store().isOutstanding(sku("gem_120")) && !iap->isRecovering(); }));
    driver.advance(500);
    EXPECT_EQ(user().data().gem(), gems + 120);
    EXPECT_EQ(stat("iapCountTotal"), count + 1);
    EXPECT_EQ(coinOf(saved("_USER.es")), user().data().coin());
    const Json granted = user().data().attrs.get("iapGranted");
    // Zero would mean that the goods were saved without their order id, two that the recovery
    // entered the order again.
    EXPECT_EQ(std::count(granted.begin(), granted.end(), Json(order)), 1) << granted.dump();
    EXPECT_FALSE(scene("dialog.thanks"));
    // The order service has its notice, and the next purchase is one of its own.
    EXPECT_TRUE(until([&] { return !serverField("SELECT user_after FROM purchases WHERE order_id = ?", order).empty(); }));
    EXPECT_EQ(buy("gem_120").code, 1);
    EXPECT_EQ(user().data().gem(), gems + 240);
  }
}

// The store hands an old purchase back around the frame a new one starts (the new one started
// before, in and after that frame): both are settled, the old one first, and the lock overlay goes.
TEST_F(PurchaseOnce, BuyAndRecoveryInOneFrame) {
  for (const int lead : {0, 1, 2, 3}) {
    SCOPED_TRACE("frames after the restart: " + std::to_string(lead));
    const double gems = user().data().gem(), count = stat("iapCountTotal");
    const std::size_t consumed = eng::store().consumed().size(), errors = rig.rt.engine.unhandledErrorCount();
    user().define("add", [](User&, const Json&) -> Json { throw std::runtime_error("the app ends here"); });
    startBuy("gem_120");
    ASSERT_TRUE(until([&] { return rig.rt.engine.unhandledErrorCount() > errors; }));
    // Taken before the restart, which replaces the module and with it the event.
    const std::string old = iap->event.orderId;
    restart();  // the store hands the old purchase back at the next frame
    for (int i = 0; i < lead; ++i) frame();
    startBuy("gem_120");
    ASSERT_TRUE(until([&] {
      if (shown("dialog.thanks")) driver.tap(0, H() / 2 - 4);
      // The buy and the recovery can end in either order, so the loop waits for both.
      return done && !iap->isRecovering();
    })) << "the buy or the recovery never ended";
    driver.advance(1000);
    EXPECT_EQ(iap->event.code, 1);
    EXPECT_NE(iap->event.orderId, old);
    EXPECT_EQ(user().data().gem(), gems + 240);
    EXPECT_EQ(stat("iapCountTotal"), count + 2);
    EXPECT_FALSE(eng::store().isOutstanding(sku("gem_120")));
    EXPECT_FALSE(driver.exists("iapLock")) << "the lock overlay is gone";
    ASSERT_EQ(eng::store().consumed().size(), consumed + 2);
    // consumed is the length of the list before this pass, so this index is the first purchase
    // consumed in it. The ASSERT on the size guards the access.
    EXPECT_EQ(eng::store().consumed()[consumed].orderId, old) << "the old purchase first";
  }
}

TEST_F(PurchaseWorld, PurchaseAlreadyOwnedIsVerifiedAndGrantedOrConsumedOnce) {
  const double gems = user().data().gem();
  // An earlier purchase that was paid and never verified: the next attempt grants it.
  rig.server.switches().setFault("iap/#verify_iap", {.kind = Fault::Kind::Status500});
  // Leaves a purchase that is paid and outstanding, because the verification fails after the store
  // has been paid.
  EXPECT_EQ(buy("gem_120").code, 6);
  rig.server.switches().clearFaults();
  driver.advance(1500);
  const std::string first = iap->event.orderId;
  const PurchaseEvent owned = buy("gem_120");
  EXPECT_EQ(owned.code, 1);
  // The same order id shows that the second buy settled the earlier payment and made none of its
  // own.
  EXPECT_EQ(owned.orderId, first);
  EXPECT_EQ(user().data().gem(), gems + 120);
  EXPECT_EQ(eng::store().count("restore"), 1);
  EXPECT_EQ(eng::store().ledger()->serial, 1u);  // paid once, granted once
  EXPECT_FALSE(eng::store().isOutstanding(sku("gem_120")));

  // Received already (the notice came, the consume did not): consumed with no grant, then bought anew.
  eng::store().crashOnNext("consumePurchase");
  startBuy("gem_120");
  ASSERT_TRUE(until([&] { return rig.rt.engine.unhandledErrorCount() > 0; }));
  const std::string received = iap->event.orderId;
  ASSERT_TRUE(until([&] { return !serverField("SELECT user_after FROM purchases WHERE order_id = ?", received).empty(); }));
  // The app is not restarted here: the task is cancelled and the same module goes on, so its store
  // wrapper must be reset by hand.
  CANCEL(task);
  frame();
  iap->storeEx.reset();  // the consume was never answered
  EXPECT_EQ(user().data().gem(), gems + 240);
  const PurchaseEvent again = buy("gem_120");
  EXPECT_EQ(again.code, 1);
  EXPECT_NE(again.orderId, received);
  // Three grants of 120: the first order, the received one before its crash, and the new one.
  // Consuming the received order adds nothing.
  EXPECT_EQ(user().data().gem(), gems + 360);
  EXPECT_EQ(stat("iapCountTotal"), 3);
}

TEST_F(PurchaseWorld, PurchaseReceiptsAreSentAsBase64OfTheirBytes) {
  // Brackets and spaces are dropped and each pair of digits is one byte: 48 65 6c 6c 6f gives
  // Hello, and the whole dump gives Hello world.
  EXPECT_EQ(encodeReceipt(std::string("<48656c6c 6f20776f 726c64>"), true), "SGVsbG8gd29ybGQ=");
  EXPECT_EQ(encodeReceipt(std::string("<4865zz6c 6c6f>"), true), "SGVsbG8=");  // a pair that is not hex is skipped
  EXPECT_EQ(encodeReceipt(std::string(R"({"orderId":"GPA.1"})"), false), "eyJvcmRlcklkIjoiR1BBLjEifQ==");
  EXPECT_EQ(encodeReceipt(std::nullopt, true), std::nullopt);
  std::string big;
  // Steps of 7 run through all 256 byte values, zero and those above 127 included. The 1000 bytes
  // are no multiple of three, so the result ends in padding, and encoding in pieces must not put
  // any in the middle.
  for (int i = 0; i < 1000; ++i) big += static_cast<char>(i * 7);
  EXPECT_EQ(base64Pieces(big), eng::crypto::base64Encode(big));

  // An iOS purchase: the hexadecimal dump of the store reaches the order service as its bytes.
  onDevice("ios");
  const PurchaseEvent e = buy("gem_120");
  ASSERT_EQ(e.code, 1);
  const auto bytes = eng::crypto::base64Decode(*e.receipt);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->rfind("{\"signature\"", 0), 0u);
  // Dumping the decoded bytes again must give the store's own text, which proves that no byte was
  // lost or changed on the way.
  EXPECT_EQ(eng::storeHexDump(*bytes), *e.transaction->receipt);
  EXPECT_EQ(eng::store().finished().back().orderId, e.orderId);  // finished after the grant
  EXPECT_FALSE(eng::store().isOutstanding(sku("gem_120")));
}

TEST_F(PurchaseWorld, PurchaseInTheSimulatorUsesANewSampleOrderEachTime) {
  // Switched after SetUp has already run init for Android, so the purchase has to go by the device
  // as it is when buy is called.
  eng::device().setSimulator(true);
  const double gems = user().data().gem();
  const PurchaseEvent a = buy("gem_120");
  const PurchaseEvent b = buy("gem_120");
  EXPECT_EQ(a.code, 1);
  EXPECT_EQ(b.code, 1);  // the order service refuses repeats: each sample is a new order
  EXPECT_NE(a.orderId, b.orderId);
  EXPECT_NE(a.receipt, b.receipt);
  EXPECT_EQ(user().data().gem(), gems + 240);
  EXPECT_EQ(eng::store().count("purchase"), 0);  // no store in the simulator
}

TEST_F(PurchaseWorld, PurchaseLogsShowNoReceiptOrOrderInFull) {
  buy("gem_120");
  const std::string order = iap->event.orderId;
  const std::string log = logText();
  // Without this check an empty log would pass the two that follow.
  EXPECT_NE(log.find("[_IAP]"), std::string::npos);
  EXPECT_EQ(log.find(order), std::string::npos);
  EXPECT_EQ(log.find(*iap->event.receipt), std::string::npos);
  // The last four characters of the order id must stay in the log, so that a line can still be
  // matched to its order.
  EXPECT_NE(log.find(order.substr(order.size() - 4)), std::string::npos);
}

}  // namespace
}  // namespace morvane::testing
