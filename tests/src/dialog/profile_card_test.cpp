// The player's own profile and another player's card (fetched from the local server).
#include <gtest/gtest.h>

#include "engine/bmfont/bmfont.hpp"
#include "lib/_SERVER.hpp"
#include "src/_GS.hpp"
#include "src/dialog/profile.hpp"
#include "src/dialog/showPlayer.hpp"
#include "src/ext/_BADGE.hpp"
#include "src/ui/hexagon.hpp"
#include "tests/src/dialog/system_dialogs_fixture.hpp"

namespace morvane::testing {
namespace {

// Runs the real profile and player card against the local server. The dialogs reached from the
// profile are replaced by empty scenes that note in `opened` their name and the data they
// received, so a test can check what was handed over without loading them. The two aliases below
// give both suites this same world.
struct ProfileWorld : SystemDialogWorld {
  std::vector<Json> opened;  // the dialogs the profile opened, by name, with their data

  ProfileWorld() {
    registerHexagonModule();
    dialog::registerProfileDialog();
    dialog::registerShowPlayerDialog();
    loadServer();
    for (const char* name : {"dialog.avatarList", "dialog.collectionList", "dialog.system.system"})
      registerSceneModule(std::string("src.") + name, [this, name] {
        // The factory runs later, when the scene is first asked for, so the name is captured by
        // value. Capturing `this` ties the registration to the life of the fixture.
        ScenePtr s = storyboard().newScene();
        s->isAutoRemove = true;
        s->on("beforeEnter", [this, name](Scene&, const SceneParams& p) { opened.push_back(Json{{"name", name}, {"data", p.data}}); });
        return s;
      });
  }
  std::string number(const ScenePtr& s, const std::string& path) const {
    auto t = std::dynamic_pointer_cast<eng::BitmapText>(part(s, path));
    // A missing or differently typed object gives a text naming the path, so the comparison fails
    // readably instead of dereferencing null.
    return t ? t->text() : "<none at " + path + ">";
  }
  // Sets correct and wrong answers in category order. It stops at the shorter of the two lists,
  // and categories beyond the given rows keep their values.
  void setCategories(const std::vector<std::pair<double, double>>& rows) {
    for (std::size_t i = 0; i < rows.size() && i < user->data().c1.size(); ++i) {
      user->data().c1[i]->correct = rows[i].first;
      user->data().c1[i]->wrong = rows[i].second;
    }
  }
};

using Profile = ProfileWorld;
using PlayerCard = ProfileWorld;

// Returns a pointer into the caller's vector, valid only while that vector is unchanged, or null
// when no line has the id. The tests use the null to prove that a line is absent.
const dialog::ProfileLine* lineOf(const std::vector<dialog::ProfileLine>& lines, const std::string& id) {
  for (const dialog::ProfileLine& l : lines)
    if (l.id == id) return &l;
  return nullptr;
}

TEST_F(Profile, TheStatisticsLinesFollowTheRecord) {
  const struct {
    const char* what;
    double plays, wins;
    // The rate is rounded to one decimal: 7 of 9 is 77.78 % and shows as 77.8 %. No plays must
    // give 0.0 % rather than a division by zero.
    std::string winLine;
  } rates[] = {{"no plays", 0, 0, "0  (0.0%)"}, {"7 of 9", 9, 7, "7  (77.8%)"}, {"all won", 4, 4, "4  (100.0%)"}};
  for (const auto& c : rates) {
    user->data().stat["playTotal"] = c.plays;
    user->data().stat["winTotal"] = c.wins;
    const auto lines = dialog::profileLines(*user);
    ASSERT_TRUE(lineOf(lines, "lblWin")) << c.what;
    EXPECT_EQ(lineOf(lines, "lblWin")->value, c.winLine) << c.what;
  }
  // The correct answers add up to 5 + 2 + 0 + 1 = 8. Wrong answers do not lower this total, unlike
  // the values of the hexagon.
  setCategories({{5, 1}, {2, 9}, {0, 0}, {1, 0}, {0, 0}, {0, 0}});
  user->data().stat["quest"] = 3;
  user->data().flag["sp"] = 0;
  auto lines = dialog::profileLines(*user);
  EXPECT_EQ(lineOf(lines, "lblCorrect")->value, "8");
  EXPECT_EQ(lineOf(lines, "lblQuest")->value, "3");
  EXPECT_EQ(lineOf(lines, "lblLv")->value, "1");
  // Only the part before the slash is fixed.
  EXPECT_EQ(lineOf(lines, "lblExp")->value.substr(0, 2), "0/");
  EXPECT_FALSE(lineOf(lines, "lblSp")) << "no superpower line without the flag";
  user->data().flag["sp"] = 1;
  user->data().attrs.set("sp", 40);
  // The lines are a snapshot, so they must be built again after the record changes.
  lines = dialog::profileLines(*user);
  ASSERT_TRUE(lineOf(lines, "lblSp"));
  EXPECT_EQ(lineOf(lines, "lblSp")->value, "40/100");
  EXPECT_EQ(lines.back().id, "lblSp") << "the last line";
}

TEST_F(Profile, TheHexagonTakesCorrectLessWrongAndAtLeastOne) {
  // No category has more right than wrong answers, so each difference is zero or less and is
  // raised to 1.
  setCategories({{1, 5}, {3, 3}, {0, 0}, {2, 7}, {0, 1}, {4, 4}});
  EXPECT_EQ(dialog::profileAbility(*user), (std::array<double, 6>{1, 1, 1, 1, 1, 1})) << "a regular hexagon";
  // By category: 10 - 2 = 8, 3 - 3 = 0 raised to 1, 7 - 0 = 7, 2 - 7 = -5 raised to 1, 0 - 1 = -1
  // raised to 1, and 4 - 1 = 3.
  setCategories({{10, 2}, {3, 3}, {7, 0}, {2, 7}, {0, 1}, {4, 1}});
  EXPECT_EQ(dialog::profileAbility(*user), (std::array<double, 6>{8, 1, 7, 1, 1, 3}));
}

TEST_F(Profile, AnUnknownAvatarFallsBackToUser1) {
  EXPECT_EQ(dialog::profileAvatarCode("user_2"), "user_2");
  EXPECT_EQ(dialog::profileAvatarCode("no_such_avatar"), "user_1") << "the data set has no \"help\"";
  EXPECT_EQ(dialog::profileAvatarCode(""), "user_1");
}

TEST_F(Profile, OpeningShowsTheRecordCountsTheVisitAndSleepsTheMainScene) {
  loadGS();  // the simulator: never connected
  user->data().setCoin(1234);
  user->data().stat["playTotal"] = 9;
  user->data().stat["winTotal"] = 7;
  // 1500 different ids, well past the 999 at which the tag stops counting.
  for (int i = 1; i <= 1500; ++i) BADGE().add("avatar", i);
  BADGE().reset("collection");
  // Read before the dialog opens, because opening it adds the visit. The default covers a record
  // without this entry.
  const double visits = user->data().stat.value("src.dialog.profile", 0.0);
  ScenePtr s = show("dialog.profile");
  EXPECT_EQ(text(s, "fullscreenDialog.title.lblTitle"), "履歷");
  advance(700);  // the hexagon grown
  shoot("profile.png");
  EXPECT_EQ(number(s, "groupInfo.lblWinValue"), "7  (77.8%)");
  EXPECT_EQ(text(s, "groupBtn.btnAvatar.badge.lblBadge"), "999");
  EXPECT_FALSE(part(s, "groupBtn.btnCollection.badge")) << "no tag at 0";
  EXPECT_FALSE(part(s, "groupBtn.btnAchievement")) << "game services not connected";
  EXPECT_EQ(user->data().stat.value("src.dialog.profile", 0.0), visits + 1);
  EXPECT_TRUE(board.getScene("#main")->isSleeping);
  auto hexagon = std::dynamic_pointer_cast<RadarChart>(part(s, "groupInfo.hexagon"));
  ASSERT_TRUE(hexagon);
  EXPECT_TRUE(hexagon->polygon) << "the hexagon grew";

  // The wardrobe carries the worn avatar's code.
  ASSERT_TRUE(driver.tap(in(s, "groupBtn.btnAvatar")));
  ASSERT_TRUE(ui.sb.stepUntil([&] { return !opened.empty(); }, 60));
  EXPECT_EQ(opened[0]["name"], "dialog.avatarList");
  EXPECT_EQ(opened[0]["data"]["code"], user->data().avatar->code);
  board.getScene("dialog.avatarList")->hide();
  ASSERT_TRUE(ui.sb.stepUntil([&] { return !board.getScene("dialog.avatarList"); }, 120));

  // A wake-up refreshes the wallet, the totals and the badges.
  user->data().stat["winTotal"] = 8;
  BADGE().reset("avatar");
  // The 3 is the id of one piece and not an amount, which is why the tag below reads 1.
  BADGE().add("collection", 3);
  s->trigger("onWakeup");
  EXPECT_EQ(number(s, "groupInfo.lblWinValue"), "8  (88.9%)");
  EXPECT_FALSE(part(s, "groupBtn.btnAvatar.badge")) << "removed at 0";
  EXPECT_EQ(text(s, "groupBtn.btnCollection.badge.lblBadge"), "1");

  ASSERT_TRUE(driver.tap(in(s, "fullscreenDialog.btnClose")));
  ASSERT_TRUE(gone(s));
  EXPECT_FALSE(board.getScene("#main")->isSleeping);
}

TEST_F(Profile, AWakeUpAfterACoinChangeRefreshesTheWallet) {
  user->data().setCoin(100);
  ScenePtr s = show("dialog.profile");
  ASSERT_TRUE(part(s, "fullscreenDialog.title.smallGemCoin"));
  const auto coinText = [&] { return number(s, "fullscreenDialog.title.smallGemCoin.coin"); };
  const std::string before = coinText();
  user->data().setCoin(98765);
  s->trigger("onWakeup");
  // Gives the wallet time to settle on its new figure. The check asks only that the text changed.
  advance(2000);
  EXPECT_NE(coinText(), before);
}

TEST_F(PlayerCard, TheFetchedCardFillsTheLinesAndTheLevelIsTheServers) {
  const struct {
    const char* what;
    // Json rather than numbers, because the counts may also arrive as texts, as null or as
    // something unreadable; the last two count as 0.
    Json play, win;
    std::string rate, wins;
  } cases[] = {{"no plays", 0, 0, "勝率: 0.0%", "勝場: 0"},
               {"3 of 8", 8, 3, "勝率: 37.5%", "勝場: 3"},
               {"counts as texts", "8", "3", "勝率: 37.5%", "勝場: 3"},
               {"a count that is no number", "x", nullptr, "勝率: 0.0%", "勝場: 0"}};
  for (const auto& c : cases) {
    // The row passed in claims level 99, so the 12 expected below can only come from the reply.
    ScenePtr s = show("dialog.showPlayer", {.data = Json{{"uid", "5"}, {"name", "測試人員"}, {"lv", 99}, {"play", c.play},
                                                         {"win", c.win}, {"stage", 4}, {"collection", 6}}});
    // The lines are filled after the reply, so the wait is for the first of them and not for the
    // dialog.
    ASSERT_TRUE(until([&] { return part(s, "dialog.lines.lblLv") != nullptr; })) << c.what;
    EXPECT_EQ(text(s, "dialog.lines.lblLv"), "等級: 12") << "the fetched level, not the row's";
    EXPECT_EQ(text(s, "dialog.lines.lblStage"), "進度: 第4關");
    EXPECT_EQ(text(s, "dialog.lines.lblRate"), c.rate) << c.what;
    EXPECT_EQ(text(s, "dialog.lines.lblWin"), c.wins) << c.what;
    EXPECT_EQ(text(s, "dialog.lines.lblCollection"), "收集: 6");
    // Two cases share this rate. Asking for a numeric count picks one of them, so the picture is
    // written once.
    if (c.rate == "勝率: 37.5%" && c.play.is_number()) {
      flush(700);  // the lines and the hexagon in
      shoot("player-card.png");
    }
    ASSERT_TRUE(driver.tap(in(s, "dialog.btnClose")));
    ASSERT_TRUE(gone(s)) << c.what;
  }
}

TEST_F(PlayerCard, AnUnknownPlayerSaysSoAsAnErrorOrAsAHandledFailure) {
  // The same error arrives as two kinds of reply, and both must end in the same message.
  for (auto kind : {server::Fault::Kind::Code0, server::Fault::Kind::Code2}) {
    server.switches().setFault("friend/get_profile.php", {.kind = kind, .error = "user_not_found"});
    ScenePtr s = show("dialog.showPlayer", {.data = Json{{"uid", "5"}}});
    ASSERT_TRUE(until([&] { return text(s, "dialog.loading.msg") == "找不玩家資料"; }));
    EXPECT_FALSE(part(s, "dialog.lines.lblLv")) << "the lines stay empty";
    ASSERT_TRUE(driver.tap(in(s, "dialog.btnClose")));
    ASSERT_TRUE(gone(s));
  }
}

TEST_F(PlayerCard, TheAbilityIsCorrectLessWrongAtLeastOneAndOneForMissingCategories) {
  PlayerProfile p;
  // Only three of the six categories are given: 10 - 4 = 6, the next two are raised to 1, and the
  // three missing ones count as 1.
  p.c1 = {{10, 4}, {2, 9}, {5, 5}};
  EXPECT_EQ(dialog::playerAbility(p), (std::array<double, 6>{6, 1, 1, 1, 1, 1}));
  EXPECT_EQ(dialog::playerWinRate(8, 3), 37.5);
  // Wins without plays give 0 instead of dividing by zero.
  EXPECT_EQ(dialog::playerWinRate(0, 3), 0);
}

TEST_F(PlayerCard, ClosingBeforeTheReplyCancelsTheRequestAndFillsNothing) {
  // The reply is held back for 400 ms so that the dialog can be closed while the request is still
  // running.
  server.switches().setFault("friend/get_profile.php", {.kind = server::Fault::Kind::None, .delayMs = 400});
  ScenePtr s = board.showOverlay("dialog.showPlayer", {.data = Json{{"uid", "5"}, {"play", 8}, {"win", 3}}});
  ASSERT_TRUE(ui.sb.stepUntil([&] { return s->lifecycle == SceneDef::shown; }, 60));
  // This shared pointer keeps the group alive after the scene is dead, so it can still be
  // inspected at the end.
  auto lines = std::dynamic_pointer_cast<eng::Group>(part(s, "dialog.lines"));
  ASSERT_TRUE(lines);
  // Without this check the one after closing would also pass if the reply had simply arrived
  // already.
  ASSERT_FALSE(eng::net::http().settle(0)) << "the request is still out";
  s->hide();
  ASSERT_TRUE(ui.sb.stepUntil([&] { return s->lifecycle == SceneDef::dead; }, 60));
  EXPECT_TRUE(eng::net::http().settle(0)) << "cancelled: nothing is left running";
  // Longer than the 400 ms delay, so a reply that was not cancelled would have had time to fill
  // the lines.
  flush(600);
  EXPECT_EQ(lines->childCount(), 0);
}

}  // namespace
}  // namespace morvane::testing
