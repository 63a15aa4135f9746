// The release checklist: its checks on the shipped data and on small fixture data sets, and the
// dialog driven through the game's own start-up.
#include "src/dialog/releaseCheck.hpp"

#include "engine/display/context.hpp"
#include "src/_IAP.hpp"
#include "src/data/avatar.hpp"
#include "src/data/collection.hpp"
#include "src/data/data_sets.hpp"
#include "src/data/room.hpp"
#include "src/data/stage.hpp"
#include "tests/app/dev_tools.hpp"

namespace morvane::testing {
namespace {

using dialog::CheckLine;
using dialog::ReleaseChecker;
using dialog::ReleaseSources;

// Each test hands collect() to a checker, which reports its findings one line at a time; the
// line's text and pass flag are then compared through texts(), failures() or has(). The registry
// is a member because ReleaseSources gets only a bare pointer to it, so the fixture has to outlive
// the checker.
struct ReleaseCheck : DevToolsRun {
  std::vector<CheckLine> lines;
  std::unique_ptr<DS> ds;  // a fixture registry of the game's data sets

  // Lines are appended and never cleared here. A test that runs several checkers has to call
  // lines.clear() between them, or the next comparison also sees the earlier lines.
  std::function<void(const CheckLine&)> collect() {
    return [this](const CheckLine& l) { lines.push_back(l); };
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const CheckLine& l : lines) out.push_back(l.text);
    return out;
  }
  // An empty result can also mean that nothing was reported at all, so tests that expect a pass
  // compare texts() or checker.pass as well.
  std::vector<std::string> failures() const {
    std::vector<std::string> out;
    for (const CheckLine& l : lines)
      if (!l.pass) out.push_back(l.text);
    return out;
  }
  // Compares the whole line. Lines that carry a count, such as "檢查 _AVATAR(1)...PASS!!", are
  // matched by their beginning instead where the count is not at issue.
  bool has(const std::string& text) const {
    return std::any_of(lines.begin(), lines.end(), [&](const CheckLine& l) { return l.text == text; });
  }

  // The game's sources over a fresh registry whose named sets hold the given rows; every file exists.
  ReleaseSources fixture(const Json& avatars = nullptr, const Json& stages = nullptr) {
    // Replaces the registry of an earlier call and destroys it, so sources returned by that call
    // must not be used any more.
    ds = std::make_unique<DS>();
    data::addGameDataSets(*ds);
    // Null keeps the set that addGameDataSets registered. An empty array is not null and would put
    // an empty set in its place.
    if (!avatars.is_null()) ds->reload("avatar", std::make_unique<data::AvatarSet>(avatars));
    if (!stages.is_null()) {
      ds->reload("stage", std::make_unique<data::StageSet>(stages, false));
      ds->reload("room", std::make_unique<data::RoomSet>());
    }
    ReleaseSources s = dialog::currentReleaseSources();
    s.ds = ds.get();
    // A file check can fail here only for an empty path. A test that wants a missing file replaces
    // this function before it builds the checker.
    s.exists = [](const std::string& path) { return !path.empty(); };
    return s;
  }

  // The build flags of a release: what a published build carries.
  void releaseConfig() {
    // Changes the game's own configuration in place, so call it before currentReleaseSources() and
    // before any single flag is altered for a failing case.
    AppConfig& a = APP();
    a.debug = false;
    a.test = std::nullopt;
    a.speed = 1;
    a.startup = "loading";
    // This is a pattern, not plain text: "%." stands for a literal dot, so it matches the host in
    // the address set below.
    a.production_url = "api%.morvane%.example";
    a.url.api = "https://api.morvane.example/quiz/";
    a.updatePublicKey = "cmVsZWFzZSBrZXkgb2YgdGhpcyB0ZXN0IG9ubHkgKDMyKQ==";
    a.lv.ads = 3;
    // Both platforms get the same working entry. A test then alters one of them and can tell from
    // the reported line which platform was examined.
    a.ads = {{"android", {{"relayNet", {{"enabled", true}, {"path", "plugin.relayNet"}}}}},
             {"ios", {{"relayNet", {{"enabled", true}, {"path", "plugin.relayNet"}}}}}};
  }
};

// Only open and win vary between cases. The other kinds hold one character of two columns, well
// inside the limits, so they add no failures of their own.
Json chat(const std::string& open, const std::string& win) {
  return {{"open", {open}}, {"win", {win}}, {"draw", {"好"}}, {"lose", {"好"}}, {"last", {"好"}}};
}

Json avatarRow(const std::string& code, Json chatKinds) {
  return {{"code", code}, {"name", code}, {"chat", std::move(chatKinds)}};
}

std::string wide(int columns) {  // every Chinese character is two columns
  std::string s;
  // An odd width ends in one Latin letter of a single column: wide(19) is nine Chinese characters
  // and an "a", 9 x 2 + 1 = 19.
  for (int i = 0; i < columns / 2; ++i) s += "一";
  if (columns % 2) s += "a";
  return s;
}

// One failed flag does not end the run: the data checks after it still report their own result. It
// does settle the outcome, since pass stays false and the closing line is a failure.
TEST_F(ReleaseCheck, ShippedDataInATestBuildFailsTheFlagsAndAdsOnly) {
  startIdle();
  ReleaseChecker checker(dialog::currentReleaseSources(), collect());
  checker.run();
  const auto t = texts();
  for (const char* failed : {"_APP.debug=false...ERROR!!", "_APP.test~=true...ERROR!!",
                             "_APP.url.api=production_url...ERROR!!", "_APP.lv=1...ERROR!!"})
    EXPECT_TRUE(has(failed)) << failed;
  // Matched by prefix, because the avatar, collection and stage lines go on with a row count that
  // changes with the shipped data.
  for (const char* passed : {"檢查 audio...PASS!!", "檢查 _IAP...PASS!!", "檢查 _AVATAR(", "檢查 collection(", "檢查_STAGE("})
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&](const CheckLine& l) { return l.pass && l.text.starts_with(passed); }))
        << passed << "\n" << ::testing::PrintToString(failures());
  EXPECT_FALSE(checker.pass);
  EXPECT_EQ(t.back(), "檢查結束...失敗!!");
  EXPECT_FALSE(lines.back().pass);
}

TEST_F(ReleaseCheck, AReleaseConfigurationWithCompleteDataPassesEveryLine) {
  startIdle();
  releaseConfig();
  ReleaseChecker checker(dialog::currentReleaseSources(), collect());
  checker.run();
  // The complete output in order, blank separator lines included, so a check that is added,
  // dropped or moved has to be changed here too. The avatar and collection counts follow the data,
  // but the 16 stages are written out and change when a stage is added.
  const std::vector<std::string> want = {"_APP.debug=false...PASS!!",
                                         "_APP.test~=true...PASS!!",
                                         "_APP.speed=1...PASS!!",
                                         "_APP.startup=loading...PASS!!",
                                         "_APP.url.api=production_url...PASS!!",
                                         "_APP.updatePublicKey...PASS!!",
                                         "",
                                         "檢查 audio...PASS!!",
                                         "檢查廣告...PASS!!",
                                         "檢查 _IAP...PASS!!",
                                         "檢查 _AVATAR(" + std::to_string(USER().ds().getAll("avatar").size()) + ")...PASS!!",
                                         "檢查 collection(" + std::to_string(USER().ds().getAll("collection").size()) +
                                             ")...PASS!!",
                                         "檢查_STAGE(16)...PASS!!",
                                         "",
                                         "檢查結束...成功!!"};
  EXPECT_EQ(texts(), want);
  EXPECT_TRUE(checker.pass);

  // The committed development key, or none, is no release key; an adapter that is not built fails.
  for (const std::optional<std::string>& key : {std::optional<std::string>(), std::optional<std::string>("")}) {
    APP().updatePublicKey = key;
    lines.clear();
    // Runs a single check on its own. The other flags still report their PASS lines, which is why
    // failures() is compared here and not texts().
    ReleaseChecker(dialog::currentReleaseSources(), collect()).checkDebug();
    EXPECT_EQ(failures(), std::vector<std::string>{"_APP.updatePublicKey...ERROR!!"});
  }
  APP().updatePublicKey = "VOABENxsCd6T1xeSmfMJMT4TK9sjzm7SMNPeqihKvZ0=";
  lines.clear();
  ReleaseChecker(dialog::currentReleaseSources(), collect()).checkDebug();
  EXPECT_EQ(failures(), std::vector<std::string>{"_APP.updatePublicKey...ERROR!!"});

  // The path is the one that passed above, so only the unknown adapter name can cause the failure.
  // The android entry stays valid.
  APP().ads["ios"] = {{"noSuchNet", {{"enabled", true}, {"path", "plugin.relayNet"}}}};
  lines.clear();
  ReleaseChecker(dialog::currentReleaseSources(), collect()).checkAds();
  EXPECT_EQ(texts(), std::vector<std::string>{"\n錯誤:ads ERROR!!\nsrc.ads.noSuchNet not found"});
  // This entry has a second fault, the expire value, yet one line is expected: the check ends at
  // the first thing it finds, and the path is looked at before expire.
  APP().ads["ios"] = {{"relayNet", {{"enabled", true}, {"path", "plugin.none"}, {"expire", 2}}}};
  lines.clear();
  ReleaseChecker(dialog::currentReleaseSources(), collect()).checkAds();
  EXPECT_EQ(texts(), std::vector<std::string>{"\n錯誤:ads ERROR!!\n_APP.ads.ios.relayNet.path=plugin.none"});
  // The ios entry is still broken from the step before. Only the android line is expected, so
  // android is examined first and its failure ends the check.
  APP().ads["android"]["relayNet"]["expire"] = 1;
  lines.clear();
  ReleaseChecker(dialog::currentReleaseSources(), collect()).checkAds();
  EXPECT_EQ(texts(), std::vector<std::string>{"\n錯誤:ads ERROR!!\n_APP.ads.android.relayNet.expire=1"});
}

TEST_F(ReleaseCheck, ChatLinesAreMeasuredInColumnsAndEveryMissingKindIsALine) {
  startIdle();
  struct Case {
    const char* what;
    Json row;
    std::vector<std::string> failures;
  };
  // Two kinds are taken out so that the case shows both being reported, draw and then last, rather
  // than the first one only.
  Json noDraw = chat("好", "好");
  noDraw.erase("draw");
  noDraw.erase("last");
  // The limits are inclusive and differ by kind: 30 columns for open and 18 for win pass, while 31
  // and 19 fail. The message gives the measured width before the limit, as in (19/18).
  const std::vector<Case> cases = {
      {"win 18 and open 30 columns", avatarRow("a", chat(wide(30), wide(18))), {}},
      {"win 19 columns", avatarRow("a", chat("好", wide(19))),
       {"\n錯誤:avatar 對話檢查錯誤!!\navatar=a\n對話長度超過限制(19/18)\n" + wide(19)}},
      {"open 31 columns", avatarRow("a", chat(wide(31), "好")),
       {"\n錯誤:avatar 對話檢查錯誤!!\navatar=a\n對話長度超過限制(31/30)\n" + wide(31)}},
      {"an empty line", avatarRow("a", chat("", "好")), {"\n錯誤:avatar 對話檢查錯誤!!\navatar=a對話長度低於限制(0/18)\n"}},
      {"two kinds missing, then still examined", avatarRow("a", noDraw),
       {"錯誤:avatar 對話檢查錯誤(draw):a", "錯誤:avatar 對話檢查錯誤(last):a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lines.clear();
    // A set of one avatar, so each expected failure belongs to this row and a pass is reported
    // with the count 1.
    ReleaseSources s = fixture(Json::array({c.row}));
    // Under "two kinds missing" the portrait is missing too: the check goes on to it.
    const std::string pic = data::findAvatar(*ds, "a")->pic.path;
    // Only the portrait's path is reported missing. In the other cases every file is present, so
    // nothing but the chat lines can fail.
    if (std::string(c.what).starts_with("two")) s.exists = [pic](const std::string& p) { return p != pic; };
    ReleaseChecker checker(s, collect());
    checker.checkAvatar();
    std::vector<std::string> want = c.failures;
    if (std::string(c.what).starts_with("two"))
      want.push_back("\n錯誤:avatar pic 錯誤!!\navatar=a\navatar.pic.path=" + pic);
    EXPECT_EQ(failures(), want);
    // The flag and the lines have to agree: pass holds exactly when no failing line was expected.
    EXPECT_EQ(checker.pass, want.empty());
    if (want.empty()) {
      EXPECT_EQ(texts(), std::vector<std::string>{"檢查 _AVATAR(1)...PASS!!"});
    }
  }
}

TEST_F(ReleaseCheck, ACollectionPictureMustBe128Square) {
  startIdle();
  ReleaseSources s = fixture();
  const auto ctx = eng::currentDisplayContext();
  // The size function belongs to the shared display context, so the real one is kept and put back
  // after the check. The replacement also refers to the local `first`, which ends with this test.
  const auto real = ctx->imageSize;
  const std::string code = data::pieces(*ds).front()->code;
  const std::string first = "img/collection/" + code + ".png";
  // One picture is a single pixel short in height and all others are right, so the check has to
  // compare both sides and name this piece. The comparison is by ending, since the path asked for
  // may have a folder in front.
  ctx->imageSize = [&](const std::string& path) -> std::optional<eng::Size> {
    if (path.ends_with(first)) return eng::Size{128, 127};
    return eng::Size{128, 128};
  };
  ReleaseChecker checker(s, collect());
  checker.checkCollection();
  ctx->imageSize = real;
  // The message gives the required size and then the one found. No PASS line follows a failure.
  EXPECT_EQ(texts(), std::vector<std::string>{"collection...ERROR!!\n(圖片尺寸不是:128x128 128x127)\nitem.code=" +
                                              code});
}

TEST_F(ReleaseCheck, CatalogueSkusAmountsAndStyles) {
  startIdle();
  const Json shipped = catalogueSpec();
  const Json styles = shipped["style"];
  // Every product grants coin=100, so 100 is the amount its descriptions have to show. Only the
  // skus, the row and the icon vary from case to case.
  const auto product = [](const std::string& android, const std::string& ios, Json ui,
                          Json icon) {
    return Json{{"name", "一袋金幣"},
                {"rs", "coin=100"},
                {"android", {{"sku", android}, {"price", "NT$30"}}},
                {"ios", {{"sku", ios}, {"price", "US$0.99"}}},
                {"ui", std::move(ui)},
                {"icon", std::move(icon)}};
  };
  // The two spellings of the amount: "x 100" with a space is accepted in the row but not in the
  // icon, while "x100" is accepted in both.
  const Json descSpace = Json::array({{{"s", "desc"}, {"text", "金幣 x 100"}}});
  const Json descTight = Json::array({{{"s", "desc"}, {"text", "x100"}}});
  struct Case {
    const char* what;
    std::string id;
    Json p;
    std::string failure;  // "" passes
  };
  // The sku rules depend on the id's prefix. Each failing case satisfies the rules checked before
  // its own: with "a.ios.gem" for both platforms the iOS sku does name ios, so what is left to
  // fail is that the two are equal. "a.pack" fails because it does not contain "pack_1".
  const std::vector<Case> cases = {
      {"coin_ ids need not carry the id", "coin_1", product("a.coin", "a.ios.coin", descSpace, descTight), ""},
      {"gem_ ids: the iOS sku must still name ios", "gem_1", product("a.gem", "a.gem2", descTight, descTight),
       "\n錯誤:_IAP!!\nios.sku 名稱沒有 ios, \nid: gem_1, \nsku: a.gem2"},
      {"gem_ ids: the skus must differ", "gem_1", product("a.ios.gem", "a.ios.gem", descTight, descTight),
       "\n錯誤:_IAP!!\nios.sku==android.sku, \nid: gem_1, \nsku: a.ios.gem"},
      {"other ids carry the id", "pack_1", product("a.pack", "a.ios.pack_1", descTight, descTight),
       "\n錯誤:_IAP!!\nandroid.sku~=id, \nid: pack_1, \nsku: a.pack"},
      {"'x ' + amount fails in an icon", "coin_1", product("a.coin", "a.ios.coin", descTight, descSpace),
       "\n錯誤:_IAP!! rs數量錯誤\n id: coin_1\n text:金幣 x 100"},
      {"a wrong amount in the row", "coin_1",
       product("a.coin", "a.ios.coin", Json::array({{{"s", "desc"}, {"text", "x 99"}}}), descTight),
       "\n錯誤:_IAP!! rs數量錯誤\n id: coin_1\n text:x 99 ->100"},
      {"a style the catalogue lacks", "coin_1",
       product("a.coin", "a.ios.coin", Json::array({{{"s", "nope"}}}), descTight),
       "\n錯誤:_IAP!!\nstyle not found, id: nope"},
      {"a row that does not build", "coin_1",
       product("a.coin", "a.ios.coin", Json::array({{{"t", "_RECT"}, {"w", {"_VAR", "other"}}}}), descTight),
       "\n錯誤:_IAP!!\nproduct.ui build failed, id: coin_1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lines.clear();
    ReleaseSources s = dialog::currentReleaseSources();
    // Keeps the shipped styles and replaces the products with the one under test. The style "desc"
    // is therefore found, "nope" is not, and no shipped product can add a line.
    s.catalogue = {{"style", styles}, {"product", {{c.id, c.p}}}};
    ReleaseChecker checker(s, collect());
    checker.checkIap();
    EXPECT_EQ(texts(), std::vector<std::string>{c.failure.empty() ? "檢查 _IAP...PASS!!" : c.failure});
  }
}

TEST_F(ReleaseCheck, RuleLevelsOfTheCampaignAreDistinctAndRising) {
  startIdle();
  const auto quest = [](const char* code, int rlv) { return Json{{"code", code}, {"rlv", rlv}, {"goal", 1}}; };
  // The quest key is left out when the list is empty, so the row then looks like that of a stage
  // without quests.
  const auto stage = [](const char* code, int rlv, Json quests) {
    Json row = {{"code", code}, {"name", code}, {"rlv", rlv}, {"type", "map"}};
    if (!quests.empty()) row["quest"] = std::move(quests);
    return row;
  };
  struct Case {
    const char* what;
    Json stages;
    std::string failure;
  };
  // Levels are read quest by quest, with the stage's own level last. For quests 1 and 3 in a stage
  // of level 2 the order breaks at the stage, since 2 is below 3, and the message names rlv=2. For
  // 9999 the order is fine, but no rule has that level.
  const std::vector<Case> cases = {
      {"1, 1 repeats", Json::array({stage("a", 2, Json::array({quest("ronin", 1), quest("lawyer", 1)}))}),
       "錯誤: 關主rlv重複\n(stage=a, rlv=1, quest=lawyer)\n"},
      {"3, 2 as the first two levels pass the order test",
       Json::array({stage("a", 4, Json::array({quest("ronin", 3), quest("lawyer", 2)}))}), ""},
      {"1, 3, 2 fails at 2", Json::array({stage("a", 2, Json::array({quest("ronin", 1), quest("lawyer", 3)}))}),
       "錯誤: rlv大小順序錯誤\n(stage=a, rlv=2)\n"},
      {"a stage level after its quests", Json::array({stage("a", 9999, Json::array({quest("ronin", 1)}))}),
       "錯誤: rule找不到\n(stage=a, rlv=9999)\n"},
      {"a banner stage without quests",
       Json::array({Json{{"code", "b"}, {"name", "b"}, {"rlv", 1}, {"type", "banner"}}}), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    lines.clear();
    ReleaseChecker checker(fixture(nullptr, c.stages), collect());
    checker.checkStage();
    EXPECT_EQ(texts(), std::vector<std::string>{c.failure.empty() ? "檢查_STAGE(1)...PASS!!" : c.failure});
  }

  // A banner stage is checked for its level, banner, stamp and room background only: no map picture.
  lines.clear();
  ReleaseSources s = fixture(nullptr, Json::array({Json{{"code", "b"}, {"name", "b"}, {"rlv", 1}, {"type", "banner"}}}));
  std::vector<std::string> asked;
  // Records each path in the order asked and always answers yes, because a missing file could end
  // the check before the later paths are reached.
  s.exists = [&](const std::string& p) {
    asked.push_back(p);
    return true;
  };
  ReleaseChecker(s, collect()).checkStage();
  const auto b = rowAs<data::StageRecord>(ds->find("stage", "b"));
  // An exact comparison, so a picture asked for in addition, such as the map, fails the test just
  // as a skipped one does.
  EXPECT_EQ(asked, (std::vector<std::string>{b->banner.path, b->stamp.path, "img/stage/b/s.jpg"}));
  EXPECT_NE(b->map.path, "") << "it has a map picture, which is not asked for";
}

TEST_F(ReleaseCheck, TheDialogRunsLineByLineAndASecondRunKeepsTheFailure) {
  startIdle();
  ASSERT_EQ(helper("release_check"), true);
  ASSERT_TRUE(waitShown("dialog.releaseCheck"));
  EXPECT_EQ(text("dialog.releaseCheck", "dialog.env"), "環境:" + APP().env);
  // The dialog names its lines line1, line2 and so on without gaps. count() relies on that: it
  // probes upwards and stops at the first number not found.
  const auto line = [&](int n) { return driver.find("'src.dialog.releaseCheck'.dialog.line" + std::to_string(n)); };
  const auto count = [&] {
    int n = 0;
    while (line(n + 1)) ++n;
    return n;
  };
  ASSERT_TRUE(tap("dialog.releaseCheck", "dialog.btnCheck"));
  advance(5);
  EXPECT_EQ(count(), 0) << "the run waits 10 ms first";
  // Seeing at least 3 but fewer than 6 lines shows that the checks are spread over frames. A run
  // done in one go would jump straight to the full count.
  ASSERT_TRUE(stepUntil([&] { return count() >= 3; }, 30));
  EXPECT_LT(count(), 6) << "the lines appear one a frame";
  // A full run gives 15 lines, as many as the passing run above lists, because each failed check
  // here also reports one line.
  ASSERT_TRUE(stepUntil([&] { return count() == 15; }, 200));
  EXPECT_EQ(text("dialog.releaseCheck", "dialog.line15"), "檢查結束...失敗!!");
  advance(300);
  shoot("release-check.png");

  // Touches on the backdrop do nothing; a second run follows the first and fails too.
  ASSERT_TRUE(tapBackdrop());
  // Leaves time for a closing dialog to disappear before it is looked for. Checking at once could
  // pass while it was still on its way out.
  advance(600);
  EXPECT_TRUE(shown("dialog.releaseCheck"));
  ASSERT_TRUE(tap("dialog.releaseCheck", "dialog.btnCheck"));
  ASSERT_TRUE(stepUntil([&] { return count() == 30; }, 300));
  EXPECT_EQ(text("dialog.releaseCheck", "dialog.line30"), "檢查結束...失敗!!");

  // "單元測試" goes to the self-check runner and closes the dialog 100 ms later.
  recordScene("src.test.unittest.all");
  ASSERT_TRUE(tap("dialog.releaseCheck", "dialog.btnTest"));
  // The scene change and the closing are awaited separately, since the dialog is still there for a
  // moment after the new scene has come in.
  ASSERT_TRUE(stepUntil([&] { return mainScene() == "src.test.unittest.all"; }, 120));
  EXPECT_TRUE(waitGone("dialog.releaseCheck"));
}

}  // namespace
}  // namespace morvane::testing
