// Store purchases end to end on the virtual clock: the store screens against the local server's
// order service and the store in device mode, from the tap on a card to the thanks and what the
// player record and the server's copy hold afterwards. The home scene is not built yet, so the
// store is opened by its scene id where the home tile would open it. The wardrobe and album, and a
// boss match won through to the results' screens, run in the same world.
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/device.hpp"
#include "engine/driver/driver.hpp"
#include "engine/net/http.hpp"
#include "engine/services/store.hpp"
#include "lib/_R.hpp"
#include "lib/audioEx.hpp"
#include "engine/audio/audio.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/kit.hpp"
#include "lib/ui_core.hpp"
#include "src/_GS.hpp"
#include "src/_IAP.hpp"
#include "src/dialog/store.hpp"
#include "src/dialog/avatarList.hpp"
#include "src/data/collection.hpp"
#include "src/main.hpp"
#include "src/ext/_UTIL.hpp"
#include "src/ext/_SESSION/game_record_net.hpp"
#include "src/ui/_STATUSBAR.hpp"
#include "src/ui/commonWidgets.hpp"
#include "src/ui/iapList.hpp"
#include "src/home.hpp"
#include "src/ui/tile/bank.hpp"
#include "lib/_CMD.hpp"
#include "lib/_NET.hpp"
#include "engine/particles/particles.hpp"
#include "src/dialog/lottery_scene.hpp"
#include "src/dialog/gemList.hpp"
#include "src/dialog/itemList.hpp"
#include "lib/fileSystem.hpp"
#include "src/data/item.hpp"
#include "src/ext/_BADGE.hpp"
#include "lib/ui/_BITMAP_LABEL.hpp"
#include "tests/harness/match_standins.hpp"
#include "tests/harness/real_room.hpp"
#include "tests/src/dialog/safe_world.hpp"
#include "tests/src/ext/session_fixture.hpp"

namespace morvane::testing {
namespace {

struct StoreFlow : SessionWorld {
  eng::Driver driver{rig.rt.engine};
  Iap* iap = nullptr;

  void SetUp() override {
    signInAsTester();
    APP().url.iap = APP().url.api + "iap/";
    loadR();
    loadStoryboard();
    loadGS();
    eng::device().setSimulator(false);
    eng::device().setSimulatedOs("android");
    loadUiKit();
    Json manifest{{"bitmapFont", {"number"}}};
    R().preloadAll(manifest);
    loadUtil();
    registerStartUpModules();
    USER().data().flag["tutorCollection"] = 1;  // the album's one-time tutorial is tested on its own
    iap = &loadIAP();
    iap->init();
    registerSceneModule("src.t.main", [] { return storyboard().newScene(); });
    storyboard().gotoScene("t.main");
    for (int i = 0; i < 30; ++i) frame();
  }

  ScenePtr open(const std::string& name, Json data = nullptr) {
    ScenePtr s = storyboard().showOverlay(name, {.data = std::move(data)});
    EXPECT_TRUE(until([&] { return shown(name); })) << name;
    for (int i = 0; i < 30; ++i) frame();  // the cards have popped in
    return s;
  }
  // Taps the card, then closes the thanks once it shows; true when the thanks came.
  bool buyFrom(const std::string& sceneName, const std::string& productId) {
    if (!driver.tap("'src." + sceneName + "'.cell_" + productId)) return false;
    if (!until([&] { return shown("dialog.thanks"); })) return false;
    driver.tap(-W() / 2 + 3, H() / 2 - 3);
    return until([&] { return !scene("dialog.thanks") && !storePurchaseBusy(); });
  }
  IapList* listOf(const std::string& sceneName) {
    auto* holder = dynamic_cast<HasIapList*>(scene(sceneName).get());
    return holder ? holder->iapList() : nullptr;
  }
  std::string firstCard(const std::string& sceneName) {
    IapList* l = listOf(sceneName);
    return l && !l->cards().empty() ? l->cards().front()->id() : "";
  }
  double flag(const std::string& name) { return toNumber(user().data().flag.value(name, Json(0))).value_or(0); }
  // The wins of the first quest of stage `stageId` in the server's copy of the record; -1 when absent.
  double serverQuestWin(int stageId) {
    const Json r = serverRecord("5");
    if (!r.is_object() || !r.contains("stageList") || !r["stageList"].is_array()) return -1;
    for (const Json& e : r["stageList"])
      if (e.is_array() && e.size() > 4 && toNumber(e[0]).value_or(-1) == stageId && e[4].is_array() && !e[4].empty())
        return toNumber(e[4][0][2]).value_or(-1);
    return -1;
  }
  // The home screen (the first one) with the bag's data sets, sounds and widgets in place, then its
  // item tile, until the bag has entered.
  // The home's one-time introductions and news are behind this player, so nothing covers the tiles.
  void homeIntroductionsDone() {
    for (const char* f : {"tutorBank", "tutorItem", "tutorSkill", "tutorSafe", "tutorNewsLevelup"}) user().data().flag[f] = 1;
    if (!user().data().attrs.get("series").is_array()) user().data().attrs.set("series", Json::array());
  }
  bool openBagFromHome() {
    homeIntroductionsDone();
    globals().global("_DS", std::shared_ptr<DS>(&ds, [](DS*) {}));
    eng::audio::installAudio(std::make_unique<eng::audio::NullBackend>());
    loadAudioEx();
    if (!globals().peek("_NET")) loadNet();
    prepareWidgetRuntime();
    session.sys["home_v2"] = false;
    storyboard().gotoScene("home");
    if (!until([&] { return shown("home"); }) || !driver.tap("'ui.tile.itemList'")) return false;
    if (!until([&] { return shown("dialog.itemList"); })) return false;
    for (int i = 0; i < 30; ++i) frame();
    return true;
  }
  std::string textAt(const std::string& path) {
    auto t = std::dynamic_pointer_cast<eng::Text>(driver.find(path));
    return t ? t->text() : "<no text at " + path + ">";
  }
  double serverAmount(const char* key) {
    const Json r = serverRecord("5");
    return r.is_object() && r.contains(key) ? toNumber(r[key]).value_or(-1) : -1;
  }
};

using EconomyFlow = StoreFlow;
using IapListPurchases = StoreFlow;
using SaleDialogPurchases = StoreFlow;

TEST_F(EconomyFlow, StoreLadder) {
  const double coins = user().data().coin(), gems = user().data().gem();
  open("dialog.shop");
  ASSERT_EQ(firstCard("dialog.shop"), "cell_pack_flash_1");
  ASSERT_TRUE(buyFrom("dialog.shop", "pack_flash_1"));
  EXPECT_TRUE(shown("dialog.shop")) << "the full-screen store stays";
  EXPECT_EQ(firstCard("dialog.shop"), "cell_pack_mix_2") << "redrawn with the next pack";
  EXPECT_EQ(user().data().coin(), coins + 100000);
  EXPECT_EQ(user().data().gem(), gems + 100);
  EXPECT_TRUE(until([&] { return serverAmount("coin") == coins + 100000; }));
  EXPECT_EQ(serverAmount("gem"), gems + 100);
}

TEST_F(EconomyFlow, ShortageToStore) {
  loadStatusBar();
  user().data().attrs.set("gem", 5);
  open("dialog.resourceNotEnough", {{"price", {{"gem", 50}}}});
  ASSERT_TRUE(driver.tap("'src.dialog.resourceNotEnough'.dialog.btnYes"));
  ASSERT_TRUE(until([&] { return shown("dialog.shopVendor"); }));
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_EQ(listOf("dialog.shopVendor")->tabValue(), "gem");
  ASSERT_TRUE(buyFrom("dialog.shopVendor", "gem_120"));
  EXPECT_TRUE(until([&] { return !scene("dialog.shopVendor"); })) << "a purchase closes the pop-up";
  EXPECT_EQ(user().data().gem(), 125);
  driver.advance(1000);  // the status bar's counters roll
  EXPECT_EQ(findStatusBar()->groupGem->text->text(), "125");
  EXPECT_TRUE(until([&] { return serverAmount("gem") == 125; }));
}

TEST_F(EconomyFlow, Strongbox) {
  preloadSafeArt();
  loadStatusBar();
  User& u = user();
  u.data().flag["tutorSafe"] = 1;
  auto rows = data::safes(u.ds());
  rows[0]->status = data::status::normal;
  rows[0]->coin = 200;
  rows[1]->status = data::status::sale;
  u.data().safeList = {rows[0], rows[1]};
  u.data().setCoin(1500);
  u.data().setGem(2);
  eng::audio::installAudio(std::make_unique<eng::audio::NullBackend>());
  loadAudioEx();
  // The home tiles read the data sets through the global; the fixture owns them.
  globals().global("_DS", std::shared_ptr<DS>(&ds, [](DS*) {}));
  session.sys["home_v2"] = false;
  storyboard().gotoScene("home");
  ASSERT_TRUE(until([&] { return shown("home"); }));
  auto home = std::dynamic_pointer_cast<HomeScene>(scene("home"));
  ASSERT_TRUE(home && home->layout);
  auto* bank = dynamic_cast<BankTileParts*>(field(*home->layout, "ui.tile.bank").get());
  ASSERT_TRUE(bank);

  // The status bar's coin counter opens the strongboxes once they are unlocked.
  auto bar = findStatusBar();
  ASSERT_TRUE(bar);
  const eng::Point counter = bar->groupCoin->box->contentBounds().centre();
  driver.tap(counter.x, counter.y);
  ASSERT_TRUE(until([&] { return shown("dialog.safeList"); }));
  for (int i = 0; i < 60; ++i) frame();
  const std::string box1 = "'src.dialog.safeList'.groupSafe1";
  ASSERT_TRUE(driver.tap(box1));  // withdraw
  driver.advance(300);
  EXPECT_EQ(u.data().coin(), 1700);
  ASSERT_TRUE(driver.tap(box1));  // deposit
  driver.advance(800);
  EXPECT_EQ(u.data().coin(), 1500);
  EXPECT_EQ(rows[0]->coin, 200);

  ASSERT_TRUE(driver.tap("'src.dialog.safeList'.groupSafe2"));
  ASSERT_TRUE(until([&] { return shown("dialog.safe"); }));
  ASSERT_TRUE(driver.tap("'src.dialog.safe'.dialog.btnYes"));
  ASSERT_TRUE(until([&] { return !scene("dialog.safe"); }));
  driver.advance(1500);
  EXPECT_EQ(u.data().coin(), 1000) << "the bought strongbox opened into the cash";
  EXPECT_EQ(u.data().gem(), 0);
  EXPECT_EQ(bank->status, "finished");
  EXPECT_EQ(bank->valueAmount, 36) << "the bank tile shows the bank full at the new limit";
  EXPECT_TRUE(until([&] { return serverAmount("gem") == 0; })) << "the purchase was uploaded";
  ASSERT_TRUE(driver.tap("'src.dialog.safeList'.fullscreenDialog.btnClose"));
  ASSERT_TRUE(until([&] { return !scene("dialog.safeList"); }));

  // A price short of coins that the strongboxes cover: the shortage dialog leads to them.
  const Json price = {{"coin", 1150}};
  open("dialog.resourceNotEnough", {{"price", price}});
  ASSERT_TRUE(driver.tap("'src.dialog.resourceNotEnough'.dialog.btnSafe"));
  ASSERT_TRUE(until([&] { return shown("dialog.safeVendor"); }));
  for (int i = 0; i < 60; ++i) frame();
  ASSERT_TRUE(driver.tap("'src.dialog.safeVendor'.groupSafe1"));
  driver.advance(300);
  EXPECT_EQ(u.data().coin(), 1200);
  ASSERT_TRUE(driver.tap("'src.dialog.safeVendor'.dialog.btnClose"));
  ASSERT_TRUE(until([&] { return !scene("dialog.safeVendor"); }));
  // The caller's purchase now goes through.
  ASSERT_EQ(u.call("checkResourceEnough", Json::array({price})).value("isEnough", false), true);
  u.call("paid", Json::array({price}));
  EXPECT_EQ(u.data().coin(), 50);
}

TEST_F(IapListPurchases, TwoTapsInOneFrameStartOnePurchaseAndADragBuysNothing) {
  open("dialog.shopVendor", {{"tabValue", "gem"}});
  const auto card = driver.get("'src.dialog.shopVendor'.cell_gem_650")->contentBounds().centre();
  // A drag that starts on a card scrolls and buys nothing.
  driver.touch(eng::TouchPhase::Began, card.x, card.y);
  for (int i = 1; i <= 6; ++i) {
    frame();
    driver.touch(eng::TouchPhase::Moved, card.x, card.y - 8 * i);
  }
  driver.touch(eng::TouchPhase::Ended, card.x, card.y - 48);
  for (int i = 0; i < 60; ++i) frame();
  EXPECT_EQ(eng::store().count("purchase"), 0);
  EXPECT_FALSE(storePurchaseBusy());

  // Two taps before the purchase task has run (it starts from the next frame, and with it the lock).
  const std::string cell = "'src.dialog.shopVendor'.cell_gem_120";
  driver.tap(cell);
  ASSERT_TRUE(until([] { return storePurchaseBusy(); }, 60));
  EXPECT_FALSE(startStorePurchase("gem_650", nullptr)) << "a second purchase waits for none: it is refused";
  ASSERT_TRUE(until([&] { return shown("dialog.thanks"); }));
  driver.tap(-W() / 2 + 3, H() / 2 - 3);
  ASSERT_TRUE(until([&] { return !storePurchaseBusy(); }));
  // Time enough for a second purchase to come to the store.
  EXPECT_FALSE(until([&] { return eng::store().count("purchase") > 1 || shown("dialog.thanks"); }, 600));
  EXPECT_EQ(eng::store().count("purchase"), 1);
}

TEST_F(SaleDialogPurchases, TheSpecialOfferKeepsTheLadderAndAFailureLeavesItOpen) {
  // A cancelled purchase: the purchase service's alert, and the offer stays.
  const std::string sku = iap->getSpec()["product"]["pack_mix_1"]["android"]["sku"];
  eng::store().scriptPurchase(sku, {.kind = eng::StoreOutcome::Kind::Failed, .errorType = eng::kStoreErrorUserCancelled});
  open("dialog.sale");
  ASSERT_TRUE(driver.tap("'src.dialog.sale'.dialog.btnYes"));
  ASSERT_TRUE(until([&] { return shown("dialog.alert") && !storePurchaseBusy(); }));
  EXPECT_TRUE(shown("dialog.sale"));
  storyboard().hideOverlay("dialog.alert");
  for (int i = 0; i < 90; ++i) frame();

  // The card and the button in one frame start one purchase.
  user().data().flag["iap_pack_mix"] = 5;
  const int before = eng::store().count("purchase");
  ASSERT_TRUE(driver.tap("'src.dialog.sale'.dialog.card.btnCard"));
  ASSERT_TRUE(driver.tap("'src.dialog.sale'.dialog.btnYes"));
  ASSERT_TRUE(until([&] { return shown("dialog.thanks"); }));
  driver.tap(-W() / 2 + 3, H() / 2 - 3);
  ASSERT_TRUE(until([&] { return !scene("dialog.sale"); })) << "a purchase closes the offer";
  EXPECT_FALSE(until([&] { return eng::store().count("purchase") > before + 1 || shown("dialog.thanks"); }, 600));
  EXPECT_EQ(eng::store().count("purchase"), before + 1);
  EXPECT_EQ(flag("iap_pack_mix"), 6);
  EXPECT_EQ(flag("iap_pack_mix_1"), 1);
  open("dialog.shop", {{"tabValue", "coin"}});
  EXPECT_EQ(firstCard("dialog.shop"), "cell_pack_vip_1");
}

// The profile as the wardrobe sees it, until the real one lands: records the codes it is given.
class ProfileRecorder : public Scene, public dialog::HasSetAvatar {
 public:
  using Scene::Scene;
  void setAvatar(const std::optional<std::string>& code) override { given.push_back(code.value_or("")); }
  std::vector<std::string> given;
};

// The wardrobe, the album and the knowledge cards against the local server. The profile is not
// built yet: a recorder stands in for it, and the wardrobe and the album open by their ids where
// its "造型" and "收集" buttons would open them.
TEST_F(EconomyFlow, Collection) {
  int uploads = 0;
  eng::net::http().observer = [&uploads](const std::string&, const std::string& url) {
    if (url.find("session/set_userdata.php") != std::string::npos) ++uploads;
  };
  registerSceneModule("src.dialog.profile", [] { return storyboard().newScene<ProfileRecorder>(); });
  user().data().setCoin(1000);
  user().call("add", Json::array({"avatar", "ronin"}));
  open("dialog.profile");
  open("dialog.avatarList");
  ASSERT_TRUE(driver.tap("'src.dialog.avatarList'.cell_ronin"));
  ASSERT_TRUE(until([&] { return shown("dialog.avatar"); }));
  for (int i = 0; i < 30; ++i) frame();
  ASSERT_TRUE(driver.tap("'src.dialog.avatar'.dialog.btnYes"));
  ASSERT_TRUE(until([&] { return !scene("dialog.avatar"); }));
  EXPECT_TRUE(until([&] { return uploads == 1; }));
  EXPECT_EQ(user().data().coin(), 500);
  for (int i = 0; i < 60; ++i) frame();
  ASSERT_TRUE(driver.tap("'src.dialog.avatarList'.cell_ronin"));
  ASSERT_TRUE(until([&] { return !scene("dialog.avatarList"); }));
  auto profile = std::dynamic_pointer_cast<ProfileRecorder>(scene("dialog.profile"));
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->given, std::vector<std::string>{"ronin"});
  EXPECT_EQ(user().data().avatar->code, "ronin");

  const auto piece = data::pieces(user().ds()).front();
  user().call("add", Json::array({"collection", piece->code, 1}));
  open("dialog.collectionList");
  EXPECT_FALSE(scene("dialog.profile")) << "the album takes the profile's place";
  ASSERT_TRUE(driver.tap("'src.dialog.collectionList'.cell_" + std::to_string(piece->id)));
  ASSERT_TRUE(until([&] { return shown("dialog.collection"); }));
  ASSERT_TRUE(driver.tap("'src.dialog.collection'.dialog.btnYes"));
  ASSERT_TRUE(until([&] { return !scene("dialog.collection"); }));
  ASSERT_TRUE(driver.tap("'src.dialog.collectionList'.fullscreenDialog.btnClose"));
  ASSERT_TRUE(until([&] { return !scene("dialog.collectionList"); }));

  // The home screen's knowledge tile opens the list.
  if (!globals().peek("_DS")) globals().global("_DS", std::shared_ptr<DS>(&ds, [](DS*) {}));
  eng::audio::installAudio(std::make_unique<eng::audio::NullBackend>());
  loadAudioEx();
  registerStatusBarModule();
  loadStatusBar();
  homeIntroductionsDone();
  const auto math = rowAs<data::SkillRecord>(user().ds().find("skill", 1));
  user().call("add", Json::array({"skill", math->code, 1}));
  user().data().setCoin(100);
  storyboard().gotoScene("home");
  ASSERT_TRUE(until([&] { return shown("home"); }));
  for (int i = 0; i < 60; ++i) frame();
  ASSERT_TRUE(driver.tap("'ui.tile.skillList'"));
  ASSERT_TRUE(until([&] { return shown("dialog.skillList"); }));
  for (int i = 0; i < 30; ++i) frame();
  ASSERT_TRUE(driver.tap("'src.dialog.skillList'.cell_1"));
  ASSERT_TRUE(until([&] { return shown("dialog.skill"); }));
  for (int i = 0; i < 30; ++i) frame();
  ASSERT_TRUE(driver.tap("'src.dialog.skill'.dialog.btnYes"));
  for (int i = 0; i < 60; ++i) frame();
  EXPECT_EQ(math->lv.get(), 1);
  ASSERT_TRUE(driver.tap("'src.dialog.skill'.dialog.btnNo"));
  ASSERT_TRUE(until([&] { return !scene("dialog.skill"); }));
  EXPECT_TRUE(until([&] { return uploads == 2 && !recordChannel(user()).isBusy(); }));
  EXPECT_EQ(uploads, 2);
  eng::net::http().observer = nullptr;
}

// A stage match against the local server's replayed boss, played on the real matchmaking, match
// and results scenes: the boss "ronin" (goal 2, one win already) loses to an answer right in every
// round, and the results show the boss-beaten screen, the level-up and the prize reveal in turn,
// each waiting for the player's tap before the next one opens.
TEST_F(EconomyFlow, BossBeatenToReveal) {
  rig.server.switches().setReplayScenario("all_wrong");
  if (!globals().peek("_CMD")) loadCmd();
  // The room layer the match publishes its answers through, bound to this session's record as the
  // start-up's order (room layer before the session's load) binds it.
  if (!globals().peek("_NET")) loadNet();
  bindRoomLayer(NET());
  if (!globals().peek("_DS")) globals().global("_DS", std::shared_ptr<DS>(&ds, [](DS*) {}));
  prepareWidgetRuntime();
  eng::Fx::startUpdates();
  rig.settleHttp = true;  // each answer lands in the frame after its request
  const auto step = [&](const std::function<bool()>& ok, int limit) { return rig.stepUntil(ok, limit); };

  User& u = user();
  u.data().setLv(1);
  u.data().setExp(9);  // one point short of level 2
  u.data().setCoin(1000);
  stageMatch("kyoto", 1);
  GameRecord& g = *session.game;
  ASSERT_TRUE(g.quest && g.stage);
  ASSERT_EQ(g.quest->code, "ronin");
  ASSERT_EQ(g.quest->goal, 2);
  g.quest->win = 1;
  const int stageId = static_cast<int>(g.stage->id);
  g.rule.merge(Json{{"round", 5}, {"time", 10}, {"bet", 100}});
  u.save();
  ASSERT_FALSE(run([&] { return *uploadUser(u); }).isError);
  ASSERT_EQ(serverQuestWin(stageId), 1);
  storyboard().showOverlay("dialog.match");

  for (int round = 1; round <= 5; ++round) {
    ASSERT_TRUE(step([&] { return session.game->roundNow == round && session.game->timeNow == 2; }, 4000)) << round;
    const std::string right = session.game->quiz.at(round - 1).at("o").at(0);
    ASSERT_TRUE(tapRoomOption(driver, right)) << round;
  }

  // Each screen opens alone, stays until its own button is tapped, and the next follows.
  const std::vector<std::pair<std::string, std::string>> closers{
      {"dialog.beatBoss", "'src.dialog.beatBoss'.card.btnYes"},
      {"dialog.levelup", "'src.dialog.levelup'.root.bg"},
      {"dialog.lottery", "'src.dialog.lottery'.btnClose"},
  };
  const auto showing = [&] {
    std::vector<std::string> out;
    for (const auto& [name, path] : closers)
      if (shown(name)) out.push_back(name);
    return out;
  };
  std::vector<std::string> order;
  for (const auto& [name, path] : closers) {
    ASSERT_TRUE(step([&] { return !showing().empty(); }, 20000)) << "after " << order.size() << " screens";
    const std::vector<std::string> now = showing();
    ASSERT_EQ(now.size(), 1u);
    order.push_back(now.front());
    if (now.front() != name) break;
    if (name == "dialog.lottery") {
      auto reveal = std::dynamic_pointer_cast<dialog::LotteryScene>(scene(name));
      ASSERT_TRUE(reveal);
      ASSERT_TRUE(step([&] { return reveal->ready; }, 6000));
    }
    step([] { return false; }, 90);
    ASSERT_TRUE(shown(name)) << name << " waits for the tap";
    EXPECT_EQ(g.quest->win, g.quest->goal) << "the boss is beaten before " << name;
    ASSERT_TRUE(driver.tap(path)) << path;
    ASSERT_TRUE(step([&] { return !scene(name); }, 600)) << name;
  }
  EXPECT_EQ(order, (std::vector<std::string>{"dialog.beatBoss", "dialog.levelup", "dialog.lottery"}));
  EXPECT_EQ(g.winner, "5");
  EXPECT_GE(u.data().lv(), 2);
  EXPECT_TRUE(step([&] { return idle() && serverQuestWin(stageId) == 2; }, 3000)) << "the server holds the beaten boss";
}

// The gem table from the item bag against the local server: the home tile's bag, its gem cell, an
// item offer bought through the confirmation, the reveal closed, the bag redrawn at the same scroll
// position with the new amount, the item uploaded; 12 hours later the table is drawn anew.
TEST_F(EconomyFlow, GemTable) {
  int uploads = 0;
  eng::net::http().observer = [&uploads](const std::string&, const std::string& url) {
    if (url.find("session/set_userdata.php") != std::string::npos) ++uploads;
  };
  User& u = user();
  fileLayer().delete_(dialog::kGemTableFile, "doc");
  auto& items = u.data().itemList;
  std::erase_if(items, [](const auto& row) { return row && row->price; });
  const auto chest = data::findItem(u.ds(), "chest_4");
  chest->amount.set(1);
  items.push_back(chest);
  // Items the table never sells (unpriced, withdrawn or boosters) fill the bag beyond its view.
  for (const char* code : {"pearl", "candle_1", "candle_2", "candle_3", "crystal_1", "crystal_2", "compass", "star_map",
                           "chest_3", "chest_5", "booster_ans", "booster_score", "booster_time"}) {
    u.call("add", Json::array({std::string("item#") + code + "=1"}));
    data::findItem(u.ds(), code)->amount.set(1);
  }
  u.data().setGem(5);
  eng::engine().wall().set(3'000'000);
  const std::string bag = "'src.dialog.itemList'.", table = "'src.dialog.gemList'.";

  ASSERT_TRUE(openBagFromHome());
  auto bagScene = std::dynamic_pointer_cast<dialog::ItemListScene>(scene("dialog.itemList"));
  ASSERT_TRUE(bagScene && bagScene->scrollView);
  bagScene->scrollView->scrollTo({.y = -30, .time = 0});
  for (int i = 0; i < 10; ++i) frame();
  const double scrolled = bagScene->scrollView->getScrollXY().second;
  ASSERT_NE(scrolled, 0) << "the bag scrolls";
  EXPECT_EQ(textAt(bag + "cell_chest_4.amount"), "x1");
  const auto openTable = [&] {
    if (!driver.tap(bag + "cell_gem") || !until([&] { return shown("dialog.gemList"); })) return false;
    for (int i = 0; i < 30; ++i) frame();
    return true;
  };

  ASSERT_TRUE(openTable());
  ASSERT_EQ(dialog::readGemTable(fileLayer().loadData(dialog::kGemTableFile, nullptr, "doc", true, false), u.ds())->at(1).code,
            "chest_4");
  ASSERT_TRUE(driver.tap(table + "row_2"));
  ASSERT_TRUE(until([&] { return shown("dialog.confirm"); }));
  for (int i = 0; i < 30; ++i) frame();
  ASSERT_TRUE(driver.tap("'src.dialog.confirm'.dialog.btnYes"));
  ASSERT_TRUE(until([&] { return shown("dialog.lottery"); }));
  EXPECT_FALSE(scene("dialog.gemList") && shown("dialog.gemList"));
  auto reveal = std::dynamic_pointer_cast<dialog::LotteryScene>(scene("dialog.lottery"));
  ASSERT_TRUE(reveal);
  ASSERT_TRUE(until([&] { return reveal->ready && reveal->btnClose->alpha() >= 1; }, 6000));
  ASSERT_TRUE(driver.tap("'src.dialog.lottery'.btnClose"));
  ASSERT_TRUE(until([&] { return !scene("dialog.lottery"); }));
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(chest->amount.get(), 2);
  EXPECT_EQ(u.data().gem(), 3);
  ASSERT_TRUE(shown("dialog.itemList"));
  EXPECT_EQ(bagScene->scrollView->getScrollXY().second, scrolled) << "redrawn in place";
  EXPECT_EQ(textAt(bag + "cell_chest_4.amount"), "x2");
  EXPECT_EQ(textAt(bag + "cell_gem.amount"), "x3");
  EXPECT_TRUE(until([&] { return uploads >= 1 && !recordChannel(u).isBusy(); }));
  EXPECT_EQ(serverAmount("gem"), 3);

  ASSERT_TRUE(openTable());
  EXPECT_TRUE(driver.find(table + "row_2.sold"));
  ASSERT_TRUE(driver.tap(-W() / 2 + 3, H() / 2 - 3));
  ASSERT_TRUE(until([&] { return !scene("dialog.gemList"); }));

  eng::engine().wall().advance(12 * 3600);
  ASSERT_TRUE(openTable());
  EXPECT_FALSE(driver.find(table + "row_2.sold"));
  EXPECT_TRUE(driver.find(table + "row_2.price"));
  eng::net::http().observer = nullptr;
}

TEST_F(EconomyFlow, ItemBag) {
  User& u = user();
  const auto give = [&](const std::string& code, double n) {
    u.call("add", Json::array({"item#" + code + "=1"}));
    data::findItem(u.ds(), code)->amount.set(n);
  };
  const auto heldOf = [&](const std::string& code) { return data::findItem(u.ds(), code)->amount.get(); };
  const std::string bag = "'src.dialog.itemList'.", item = "'src.dialog.item'.";
  give("pearl", 45);
  give("chest_1", 10);
  const double gems = u.data().gem();
  ASSERT_TRUE(openBagFromHome());

  // The item's dialog from its cell, then its batch choices.
  const auto openBatch = [&](const std::string& code) {
    if (!driver.tap(bag + "cell_" + code) || !until([&] { return shown("dialog.item"); })) return false;
    for (int i = 0; i < 40; ++i) frame();
    if (!driver.tap(item + "dialog.btnBatch") || !until([&] { return shown("dialog.options"); })) return false;
    for (int i = 0; i < 20; ++i) frame();
    return true;
  };
  // The count on the tab bar's item tab; 0 without one.
  const auto tabBadge = [&] {
    auto badge = std::dynamic_pointer_cast<eng::Group>(driver.find(bag + "dialogNavigator.itemList.badge"));
    if (badge)
      for (const auto& c : badge->children())
        if (auto l = std::dynamic_pointer_cast<BitmapLabel>(c)) return toNumber(Json(l->text())).value_or(-1);
    return 0.0;
  };

  // Pearls: the batch of two gems.
  ASSERT_TRUE(openBatch("pearl"));
  EXPECT_EQ(textAt("'src.dialog.options'.row1.text"), "連換 2 個寶石");
  ASSERT_TRUE(driver.tap("'src.dialog.options'.row1"));
  ASSERT_TRUE(until([&] { return !scene("dialog.item"); }));
  EXPECT_EQ(u.data().gem(), gems + 2);
  EXPECT_EQ(heldOf("pearl"), 5);
  EXPECT_EQ(textAt(bag + "cell_pearl.amount"), "x5");
  EXPECT_EQ(textAt(bag + "cell_gem.amount"), "x" + numberToText(gems + 2));

  // Six single bags: one reveal of six drops, then the bag brought up to date.
  ASSERT_TRUE(openBatch("chest_1"));
  ASSERT_TRUE(driver.tap("'src.dialog.options'.row5"));
  ASSERT_TRUE(until([&] { return shown("dialog.lottery"); }));
  auto reveal = std::dynamic_pointer_cast<dialog::LotteryScene>(scene("dialog.lottery"));
  ASSERT_TRUE(reveal);
  const Json drops = reveal->opt.data["drop"];
  EXPECT_EQ(drops.size(), 6u);
  double bagsDropped = 0;  // a bag may drop bags
  for (const Json& d : drops)
    if (d.is_object() && d.value("code", Json()) == "chest_1") bagsDropped += toNumber(d.value("amount", Json(1))).value_or(1);
  ASSERT_TRUE(until([&] { return reveal->ready; }, 6000));
  ASSERT_TRUE(driver.tap("'src.dialog.lottery'.btnClose"));
  ASSERT_TRUE(until([&] { return !scene("dialog.lottery"); }));
  for (int i = 0; i < 10; ++i) frame();
  const std::string bagsLeft = "x" + numberToText(4 + bagsDropped);
  EXPECT_EQ(heldOf("chest_1"), 4 + bagsDropped);
  EXPECT_EQ(textAt(bag + "cell_chest_1.amount"), bagsLeft);
  EXPECT_EQ(tabBadge(), BADGE().count("item")) << "the tab bar counts the new items the bags gave";
  EXPECT_GE(tabBadge(), 2);
  EXPECT_TRUE(until([&] { return serverAmount("gem") == gems + 2; })) << "uploaded";

  ASSERT_TRUE(driver.tap(bag + "fullscreenDialog.btnClose"));
  ASSERT_TRUE(until([&] { return !scene("dialog.itemList"); }));
  EXPECT_EQ(BADGE().count("item"), 0);

  // The second home screen's tools tile leads to the bag as well.
  session.sys["home_v2"] = true;
  storyboard().gotoScene("home_v2");
  ASSERT_TRUE(until([&] { return shown("home_v2"); }));
  ASSERT_TRUE(driver.tap("'ui.tile.v2.tools'"));
  ASSERT_TRUE(until([&] { return shown("dialog.itemList"); }));
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_EQ(textAt(bag + "cell_chest_1.amount"), bagsLeft);
}

}  // namespace
}  // namespace morvane::testing
