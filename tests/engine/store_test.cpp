/*
 * Checks the fake store and the fake game services through the events they send back. Requests
 * made between two steps are answered in order by the next engine.step(), so a test makes its
 * calls, steps once and then reads the list its callback filled. The store's platform is chosen
 * through the simulated OS before init, and what is owned carries over from one stage of a test to
 * the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/device.hpp"
#include "engine/services/game_services.hpp"
#include "engine/services/store.hpp"

namespace {

TEST(StoreFake, AnswersEachRequestOnceOnTheLoopAndKeepsOwnedPurchasesAcrossARestart) {
  eng::Engine engine;
  eng::device().setSimulator(false);
  eng::device().setSimulatedOs("android");
  eng::Store& s = eng::store();
  std::vector<eng::StoreEvent> seen;
  s.init([&](const eng::StoreEvent& e) { seen.push_back(e); });
  // The scripted outcome belongs to sku.b alone; the sku.a purchases keep the default answer.
  s.scriptPurchase("sku.b", {.kind = eng::StoreOutcome::Kind::Failed, .errorType = eng::kStoreErrorUserCancelled});
  s.purchase({"sku.a"});
  s.purchase({"sku.a"});  // owned and not consumed
  s.purchase({"sku.b"});
  EXPECT_TRUE(seen.empty());  // never inside the call
  engine.step();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].name, "init");
  const eng::StoreTransaction bought = seen[1].transaction;
  EXPECT_EQ(bought.state, eng::kStorePurchased);
  EXPECT_EQ(bought.productId, "sku.a");
  ASSERT_TRUE(bought.receipt);
  EXPECT_NE(bought.receipt->find(bought.orderId), std::string::npos);
  EXPECT_EQ(seen[2].transaction.errorType, eng::kStoreErrorAlreadyOwned);
  EXPECT_EQ(seen[3].transaction.errorType, eng::kStoreErrorUserCancelled);

  // The app ends before consuming: the purchase comes back after the next init.
  s.simulateRestart();
  seen.clear();
  // The two events are the init and the unconsumed sku.a, which returns with its old order id and
  // receipt.
  s.init([&](const eng::StoreEvent& e) { seen.push_back(e); });
  engine.step();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].transaction.orderId, bought.orderId);
  EXPECT_EQ(seen[1].transaction.receipt, bought.receipt);

  // The first consume frees the product, so the second finds nothing owned and the purchase after
  // it succeeds.
  s.consumePurchase({"sku.a"});
  s.consumePurchase({"sku.a"});
  s.purchase({"sku.a"});
  engine.step();
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[2].transaction.state, eng::kStoreConsumed);
  EXPECT_EQ(seen[3].transaction.errorType, eng::kStoreErrorNotOwned);
  EXPECT_EQ(seen[4].transaction.state, eng::kStorePurchased);
  EXPECT_NE(seen[4].transaction.orderId, bought.orderId);  // every purchase a new order
}

TEST(StoreFake, IosTransactionsStayUntilFinishedAndCarryAHexDumpReceipt) {
  eng::Engine engine;
  eng::device().setSimulator(false);
  eng::device().setSimulatedOs("ios");
  eng::Store& s = eng::store();
  std::vector<eng::StoreTransaction> seen;
  s.init([&](const eng::StoreEvent& e) {
    if (e.name != "init") seen.push_back(e.transaction);
  });
  s.purchase({"sku.ios"});
  engine.step();
  ASSERT_EQ(seen.size(), 1u);
  // Refers into `seen`, so the engine must not step while it is used: another event could move the
  // elements.
  const std::string& r = *seen[0].receipt;
  EXPECT_EQ(r.front(), '<');
  EXPECT_EQ(r.back(), '>');
  EXPECT_EQ(r.substr(1, 9), "7b227369 ");  // `{"si` in groups of four bytes
  EXPECT_EQ(seen[0].identifier.size(), 16u);
  EXPECT_TRUE(s.isOutstanding("sku.ios"));
  s.finishTransaction(seen[0]);
  EXPECT_FALSE(s.isOutstanding("sku.ios"));
  // Five bytes make one full group of four and a rest of one, with no space before the bracket.
  EXPECT_EQ(eng::storeHexDump("\x01\xff\x10\x20\x30"), "<01ff1020 30>");
}

TEST(GameServicesFake, AnswersLaterAndKeepsSnapshots) {
  eng::Engine engine;
  eng::GameServices& g = eng::gameServices();
  std::vector<std::string> answers;
  const auto note = [&](const eng::GameServiceEvent& e) { answers.push_back(e.name + (e.isError ? "!" : "")); };
  g.setLoginFails(true);
  g.init(note);
  g.login(false, note);
  EXPECT_TRUE(answers.empty());
  engine.step();
  EXPECT_EQ(answers, (std::vector<std::string>{"init", "login!"}));
  EXPECT_FALSE(g.isConnected());
  g.openSnapshot("slot", false, note);  // missing, not created
  g.openSnapshot("slot", true, note);
  g.writeSnapshot("slot", "abc", "Save slot: slot", note);
  // This callback records the data instead of the name, so "abc" shows that the read saw the write
  // queued just before it.
  g.readSnapshot("slot", [&](const eng::GameServiceEvent& e) { answers.push_back(e.data); });
  engine.step();
  EXPECT_EQ(answers, (std::vector<std::string>{"init", "login!", "open!", "open", "write", "abc"}));
  EXPECT_EQ(g.snapshots()["slot"].description, "Save slot: slot");
}

}  // namespace
