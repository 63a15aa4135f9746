// The developer test scenes of the match modes and their scripted bots, on the session against the
// local server with the stand-in match screens and an in-process room hub. The hub signs in the
// seeded test accounts as the local server does (device id = uid); every frame a connection sends is
// kept with the uid it signed in as, so a test sees which connection wrote what.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/text.hpp"
#include "engine/render/renderer.hpp"
#include "engine/rooms/hub.hpp"
#include "lib/_APP.hpp"
#include "lib/_BOT.hpp"
#include "lib/_NET.hpp"
#include "lib/vantleEx.hpp"
#include "src/ext/_LIVE_CONFIG.hpp"
#include "src/ext/_SESSION/game_record_net.hpp"
#include "src/ext/live/bot_live.hpp"
#include "src/ext/pvf/bot_pvf_p1.hpp"
#include "src/ext/test_match.hpp"
#include "tests/src/ext/stage_fixture.hpp"

namespace morvane::testing {
namespace {

struct Frame {
  double at;
  std::string uid;
  Json msg;
};

struct ModeTestScenes : StageWorld {
  eng::rooms::Hub hub;
  std::vector<Frame> frames;
  std::vector<Json> botCommands;  // {at, data} of every command the bots were handed

  ModeTestScenes()
      : hub(eng::rooms::CoreOptions{
                .apiKey = "key",
                .secret = "secret",
                .authenticate = [](const std::string& uid, const std::string& did) {
                  return !uid.empty() && uid.size() == 1 && uid >= "1" && uid <= "4" && did == uid;
                },
                .clock = [this] { return rig.rt.engine.nowMs() / 1000; }},
            &rig.rt.engine) {
    rig.settleHttp = true;  // each request to the local server is answered before the next frame
    AppConfig& app = APP();
    app.test = true;
    app.env = "local";
    app.iid = "100001";
    app.uid_1 = "1", app.uid_2 = "2", app.uid_3 = "3", app.uid_4 = "4";
    app.fbid_1 = "100001", app.fbid_2 = "100002", app.fbid_3 = "100003", app.fbid_4 = "100004";
    app.name_1 = "測試一", app.name_2 = "測試二", app.name_3 = "測試三", app.name_4 = "測試四";
    app.tessel = {"key", "secret"};
    app.url.lookup = rig.server.origin() + "/";
    bindRoomLayer(NET());
    NET().tessel().client->init("key", "secret");  // made before the keys above were set
    NET().tessel().client->useHub(&hub);
    if (!findLiveConfig()) loadLiveConfig().init();
    session.load();
    hub.observe([this](const std::string& uid, const std::string& text) {
      const Json m = Json::parse(text, nullptr, false);
      if (m.is_object() && m.value("op", "") != "ping") frames.push_back({now(), uid, m});
    });
    registerModeTestScenes();
  }
  // Every room connection goes before the hub it is attached to: the bots' (kept by the loaded bot
  // modules), then the device's.
  ~ModeTestScenes() override {
    const auto bots = BOT().ai();  // a copy: removing erases from the registry's own map
    for (const auto& [name, bot] : bots) BOT().remove(name);
    for (const char* path : {"src.ext.live.bot_live_host", "src.ext.live.bot_live_p1", "src.ext.pvf.bot_pvf_p1"})
      unloadModule(path);
    globals().global_unset("_NET");
  }

  // A bot that notes what the bots are handed, beside the scene's bot.
  void probeBots() {
    auto probe = std::make_shared<Bot>();
    probe->exec = [this](const Command& c) { botCommands.push_back(Json{{"at", now()}, {"data", c.data}}); };
    BOT().add("probe", probe);
  }
  double handedAt(const std::string& action, const std::string& role = {}) {
    for (const Json& c : botCommands)
      if (c["data"]["action"] == action && (role.empty() || c["data"].value("role", "") == role)) return c["at"];
    return -1;
  }
  // The frames of one connection that write `key` (set, lock or remove).
  std::vector<Frame> writes(const std::string& key, const std::string& uid = {}) {
    std::vector<Frame> out;
    for (const Frame& f : frames) {
      const std::string op = f.msg.value("op", "");
      const bool hit = (op == "lock" && f.msg["properties"].contains(key)) ||
                       (op == "updateProperties" && (f.msg["set"].contains(key) ||
                                                     std::find(f.msg["remove"].begin(), f.msg["remove"].end(), Json(key)) != f.msg["remove"].end()));
      if (hit && (uid.empty() || f.uid == uid)) out.push_back(f);
    }
    return out;
  }
  Json table() {
    return run([] { return NET().getRoomInfo(true).value_or(Json())["data"]["propertyTable"]; });
  }
  bool tap(const std::string& scene, const std::string& button) { return driver.tap("'" + scene + "'." + button); }

  // "主持人" of the live scene up to the lobby; the frame time of the host's seat.
  double openLiveRoomAsHost() {
    APP().startup = "src.ext.live.test";
    board.gotoScene(APP().startup);
    EXPECT_TRUE(stepUntil([&] { return current() == "ext.live.test"; }, 120));
    EXPECT_TRUE(tap("src.ext.live.test", "btnHost"));
    stepUntil([&] { return BOT().ai().contains("host"); }, 300);
    probeBots();
    EXPECT_TRUE(stepUntil([&] { return handedAt("user_enter_game", "host") >= 0; }, 900));
    return handedAt("user_enter_game", "host");
  }
};

TEST_F(ModeTestScenes, TheStartSceneOpensTheLiveSceneWithItsFourButtons) {
  APP().startup = "src.ext.live.test";
  board.gotoScene(APP().startup);
  ASSERT_TRUE(stepUntil([&] { return current() == "ext.live.test"; }, 120));
  auto title = std::dynamic_pointer_cast<eng::Text>(driver.find("'src.ext.live.test'.title"));
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text(), "LIVE");
  double last = -1e9;
  for (const char* id : {"btnHost", "btnP1", "btnP2", "btnAudience"}) {
    auto b = driver.find(std::string("'src.ext.live.test'.") + id);
    ASSERT_TRUE(b) << id;
    EXPECT_GT(b->y(), last) << id << " is not below the one before";
    last = b->y();
  }
  // Leaving removes it.
  board.gotoScene("src.home");
  ASSERT_TRUE(stepUntil([&] { return current() == "home"; }, 120));
  advance(500);
  EXPECT_FALSE(board.getScene("src.ext.live.test"));
}

// The menu leads to the stage scene; its "P1" is test account 1 with 50,000 coins in a stage match
// of level 2, whose rule rows win over the scene's rounds and seconds.
TEST_F(ModeTestScenes, TheMenuLeadsToTheStageSceneWhoseP1PlaysAStageMatch) {
  board.gotoScene("src.ext.test_match");
  ASSERT_TRUE(stepUntil([&] { return current() == "ext.test_match"; }, 120));
  EXPECT_FALSE(driver.find("'src.ext.test_match'.title"));
  ASSERT_TRUE(tap("src.ext.test_match", "btnPVE"));
  ASSERT_TRUE(stepUntil([&] { return current() == "ext.pve.test"; }, 120));
  ASSERT_TRUE(tap("src.ext.pve.test", "btnP1"));
  ASSERT_TRUE(stepUntil([&] { return g().mode == "pve"; }, 60));
  EXPECT_EQ(rec().attrs.get("uid"), "1");
  EXPECT_EQ(rec().attrs.get("fbid"), "100001");
  EXPECT_EQ(rec().attrs.get("name"), "測試一");
  EXPECT_EQ(rec().coin(), 50000);
  EXPECT_EQ(session.uid, "1");
  EXPECT_EQ(session.did, "1");
  EXPECT_EQ(g().mode, "pve");
  ASSERT_TRUE(g().stage && g().quest);
  EXPECT_EQ(g().stage->code, "new_york");
  EXPECT_EQ(g().rlv, 2);
  EXPECT_EQ(g().rule.round, 4);
  EXPECT_EQ(g().rule.time, 10);
  EXPECT_TRUE(g().isHost);
  EXPECT_TRUE(g().isPlayer);
  EXPECT_TRUE(board.getScene("dialog.match"));
}

TEST_F(ModeTestScenes, LiveHostOpensANewRoomAndTheHostBotSeatsAAndBOverTheirOwnConnections) {
  const double hostSeat = openLiveRoomAsHost();
  // The invite's room was reset to 0 first, so the matchmaking opened a new room and bound the code.
  EXPECT_EQ(g().iid, "100001");
  EXPECT_TRUE(g().isHost);
  EXPECT_EQ(rec().attrs.get("uid"), "1");
  EXPECT_EQ(session.did, "1");
  EXPECT_EQ(session.sys["music"], false);
  EXPECT_EQ(session.sys["sound"], true);
  const std::string rid = NET().rid;
  ASSERT_FALSE(rid.empty());
  const HttpEvent invite = run([] { return SESSION().getInvite("100001"); });
  ASSERT_TRUE(invite.json);
  EXPECT_EQ((*invite.json)["data"]["rid"], rid);

  ASSERT_TRUE(stepUntil([&] { return g().pa && g().pb; }, 300));
  const auto pa = writes("pa"), pb = writes("pb");
  ASSERT_EQ(pa.size(), 1u);
  ASSERT_EQ(pb.size(), 1u);
  EXPECT_EQ(pa[0].uid, "2");
  EXPECT_EQ(pb[0].uid, "3");
  EXPECT_EQ(pa[0].msg["op"], "lock");
  EXPECT_GE(pa[0].at, hostSeat + 1000);
  EXPECT_LE(pa[0].at, hostSeat + 1000 + 2 * eng::kFrameMs);
  EXPECT_GE(pb[0].at, pa[0].at);
  EXPECT_EQ(pa[0].msg["properties"]["pa"],
            (Json{{"uid", "2"}, {"fbid", "100002"}, {"name", "參賽者"}, {"avatar", "user_2"}}));
  EXPECT_EQ(pb[0].msg["properties"]["pb"]["avatar"], "user_5");
  EXPECT_EQ(g().pa->uid, "2");
  EXPECT_EQ(g().pb->uid, "3");
  // The tester's own connection wrote no seat but its own.
  EXPECT_TRUE(writes("pa", "1").empty());
  EXPECT_TRUE(writes("pb", "1").empty());
}

TEST_F(ModeTestScenes, LiveBotsAnswerFromRoundTwoAndAskForTheRematchAfterTheirDelays) {
  openLiveRoomAsHost();
  ASSERT_TRUE(stepUntil([&] { return g().pa && g().pb; }, 300));
  const int seconds = g().rule.time;
  // Round 1 starts with the game start: no step of the room, so no bot answers.
  NET().setRoomInfo(Json{{"stepNo", 1}, {"stepAction", "game_start"}, {"roundNow", 1}});
  advance(1500);
  EXPECT_TRUE(writes("aa", "2").empty());
  EXPECT_TRUE(writes("ab", "3").empty());
  // Round 2 starts by a step: A answers {1, 1} and B a draw, 1 ms later, each over its own connection.
  NET().setRoomInfo(Json{{"stepNo", 2}, {"stepAction", "round_start"}, {"roundNow", 2}});
  ASSERT_TRUE(stepUntil([&] { return !writes("aa", "2").empty() && !writes("ab", "3").empty(); }, 120));
  const double roundStart = handedAt("round_start");
  EXPECT_EQ(writes("aa", "2")[0].msg["set"]["aa"], Json::parse("[[1,1]]"));
  const Json b = writes("ab", "3")[0].msg["set"]["ab"];
  ASSERT_EQ(b.size(), 1u);
  EXPECT_GE(b[0][0].get<int>(), 1);
  EXPECT_LE(b[0][0].get<int>(), 4);
  EXPECT_GE(b[0][1].get<int>(), 0);
  EXPECT_LE(b[0][1].get<int>(), seconds);
  EXPECT_LE(writes("aa", "2")[0].at - roundStart, 2 * eng::kFrameMs);
  advance(200);
  const Json t = table();
  EXPECT_EQ(t["aa"], Json::parse("[[1,1]]"));
  EXPECT_EQ(t["ab"], b);

  // The results: each rematch flag after its own whole-second delay of 1 to `time` seconds.
  const double fin = now();
  BOT().exec(*Command::make(Json{{"action", "fin"}}));
  ASSERT_TRUE(stepUntil([&] { return !writes("pa_rematch").empty() && !writes("pb_rematch").empty(); },
                        static_cast<int>(seconds * 60 + 120)));
  for (const auto& [key, uid] : std::map<std::string, std::string>{{"pa_rematch", "2"}, {"pb_rematch", "3"}}) {
    const auto w = writes(key);
    ASSERT_EQ(w.size(), 1u) << key;
    EXPECT_EQ(w[0].uid, uid) << key;
    // A whole number of seconds from 1 to `time`, give or take a frame.
    const double delay = w[0].at - fin, whole = std::round(delay / 1000);
    EXPECT_GE(whole, 1) << key;
    EXPECT_LE(whole, seconds) << key;
    EXPECT_NEAR(delay, whole * 1000, 2 * eng::kFrameMs) << key;
  }
  advance(200);
  EXPECT_EQ(table()["pa_rematch"], 1);
  EXPECT_EQ(table()["pb_rematch"], 1);
}

TEST_F(ModeTestScenes, AKickOfARemovesItsSeat) {
  openLiveRoomAsHost();
  ASSERT_TRUE(stepUntil([&] { return g().pa && g().pb; }, 300));
  run([] {
    NET().kick("2", "參賽者");
    return true;
  });
  ASSERT_TRUE(stepUntil([&] { return writes("pa", "2").size() == 2; }, 120));
  advance(200);
  const Json t = table();
  EXPECT_FALSE(t.contains("pa"));
  EXPECT_TRUE(t.contains("pb"));
}

// The duel's "P1" is made as not host, yet opens a new room under the test code and so hosts it; the
// duel bot plays B over its own connection.
TEST_F(ModeTestScenes, DuelP1HostsANewRoomAndTheBotPlaysTheSecondSeat) {
  board.gotoScene("src.ext.pvf.test");
  ASSERT_TRUE(stepUntil([&] { return current() == "ext.pvf.test"; }, 120));
  ASSERT_TRUE(tap("src.ext.pvf.test", "btnP1"));
  ASSERT_TRUE(stepUntil([&] { return BOT().ai().contains("host"); }, 300));
  probeBots();
  ASSERT_TRUE(stepUntil([&] { return g().pa && g().pb; }, 900));
  EXPECT_EQ(g().mode, "pvf");
  EXPECT_TRUE(g().isHost);
  EXPECT_EQ(g().role, "pa");
  EXPECT_EQ(g().pa->uid, "1");
  const HttpEvent invite = run([] { return SESSION().getInvite("100001"); });
  ASSERT_TRUE(invite.json);
  EXPECT_EQ((*invite.json)["data"]["rid"], NET().rid);
  const auto pb = writes("pb");
  ASSERT_EQ(pb.size(), 1u);
  EXPECT_EQ(pb[0].uid, "3");
  EXPECT_EQ(pb[0].msg["properties"]["pb"], (Json{{"uid", "3"}, {"name", "參賽者"}, {"avatar", "user_5"}}));
  const double paSeat = handedAt("user_enter_game", "pa");
  ASSERT_GE(paSeat, 0);
  EXPECT_GE(pb[0].at, paSeat + 1000 - 1e-6);
  EXPECT_LE(pb[0].at, paSeat + 1000 + 2 * eng::kFrameMs);

  // Round 1 starts with the game start: the bot does not answer it.
  NET().setRoomInfo(Json{{"stepNo", 1}, {"stepAction", "game_start"}, {"roundNow", 1}});
  advance(1500);
  EXPECT_TRUE(writes("ab", "3").empty());
  NET().setRoomInfo(Json{{"stepNo", 2}, {"stepAction", "round_start"}, {"roundNow", 2}});
  ASSERT_TRUE(stepUntil([&] { return !writes("ab", "3").empty(); }, 120));
  EXPECT_EQ(writes("ab", "3")[0].uid, "3");
  EXPECT_EQ(writes("ab", "3")[0].msg["set"]["ab"], Json::parse("[[1,3]]"));

  const double fin = now();
  BOT().exec(*Command::make(Json{{"action", "fin"}}));
  ASSERT_TRUE(stepUntil([&] { return !writes("pb_rematch").empty(); }, 120));
  EXPECT_EQ(writes("pb_rematch")[0].uid, "3");
  EXPECT_NEAR(writes("pb_rematch")[0].at - fin, 1000, 2 * eng::kFrameMs);
  // It logs every command it is handed.
  const std::string log = logText();
  EXPECT_NE(log.find("[bot_pvf_p1] exec:"), std::string::npos);
  EXPECT_NE(log.find("\"fin\""), std::string::npos);
}

// The first-player bot (no scene registers it) plays B beside player A's device.
TEST_F(ModeTestScenes, FirstPlayerBotPlaysBAndEmptiesItsListAtTheResults) {
  session.uid = session.did = "2";
  rec().attrs.set("uid", "2");
  g().mode = "live";
  g().rule.time = 3;
  ASSERT_FALSE(run([] { return NET().joinGame("2", std::nullopt, 50); }).value("isError", true));
  ASSERT_FALSE(run([] { return NET().lock(Json{{"pa", {{"uid", "2"}, {"name", "測試二"}}}}); }).value("isError", true));
  BOT().add("host", makeBot("src.ext.live.bot_live_p1", "test_1"));
  const auto hand = [](Json c) { BOT().exec(*Command::make(std::move(c))); };
  const double entered = now();
  hand({{"action", "user_enter_game"}, {"role", "pa"}});
  ASSERT_TRUE(stepUntil([&] { return !writes("pb", "3").empty(); }, 120));
  EXPECT_NEAR(writes("pb", "3")[0].at - entered, 1000, 2 * eng::kFrameMs);
  EXPECT_EQ(writes("pb", "3")[0].msg["properties"]["pb"], (Json{{"uid", "3"}, {"fbid", "100003"}, {"name", "測試三"}}));
  for (int round = 2; round <= 3; ++round) {
    hand({{"action", "round_start"}, {"round", round}});
    advance(600);
  }
  ASSERT_EQ(writes("ab", "3").size(), 2u);
  EXPECT_EQ(writes("ab", "3")[1].msg["set"]["ab"], Json::parse("[[3,5],[3,5]]"));
  // The results empty B's list: the next match's first answer is again the only one.
  hand({{"action", "fin"}});
  ASSERT_TRUE(stepUntil([&] { return !writes("pb_rematch", "3").empty(); }, 4 * 60));
  hand({{"action", "round_start"}, {"round", 2}});
  advance(600);
  EXPECT_EQ(writes("ab", "3").back().msg["set"]["ab"], Json::parse("[[3,5]]"));
  // A kick of B takes its seat away; a kick of the device's own player is left to the device.
  hand({{"action", "kick_by_host"}, {"who", "2"}});
  hand({{"action", "kick_by_host"}, {"who", "3"}});
  advance(300);
  const Json t = table();
  EXPECT_TRUE(t.contains("pa"));
  EXPECT_FALSE(t.contains("pb"));
}

// No scripted bot acts for "none", and with no bot at all the commands reach nobody.
TEST_F(ModeTestScenes, ScenarioNoneAndNoBotDoNothing) {
  session.uid = session.did = "1";
  g().mode = "live";
  const Json joined = run([] { return NET().joinGame("1", std::nullopt, 50); });
  ASSERT_FALSE(joined.value("isError", true)) << joined.dump();
  const std::vector<Json> commands = {
      {{"action", "user_enter_game"}, {"role", "host"}}, {{"action", "user_enter_game"}, {"role", "pa"}},
      {{"action", "round_start"}, {"round", 2}},          {{"action", "game_start"}},
      {{"action", "kick_by_host"}, {"who", "2"}},          {{"action", "fin"}}};
  for (const char* path : {"src.ext.live.bot_live_host", "src.ext.live.bot_live_p1", "src.ext.pvf.bot_pvf_p1", ""}) {
    frames.clear();
    BOT().remove("host");
    if (*path) BOT().add("host", makeBot(path, "none"));
    for (const Json& c : commands) BOT().exec(*Command::make(c));
    advance(6000);
    for (const Frame& f : frames) EXPECT_EQ(f.uid, "1") << path << " wrote " << f.msg.dump();
  }
  EXPECT_THROW(makeBot("src.ext.live.bot_live_host", "test_9"), ProgrammingError);
}

// The room takes a player's seat, list and flag only from that player's own connection.
TEST_F(ModeTestScenes, ABotWriteOverTheTestersConnectionIsRefused) {
  openLiveRoomAsHost();
  // Before the bot claims it: A's seat entry locked over the tester's connection.
  const Json a{{"uid", "2"}, {"fbid", "100002"}, {"name", "參賽者"}, {"avatar", "user_2"}};
  EXPECT_TRUE(run([&] { return NET().lock(Json{{"pa", a}}); }).value("isError", false));
  ASSERT_TRUE(stepUntil([&] { return g().pa && g().pb; }, 300));
  EXPECT_EQ(writes("pa", "2").size(), 1u);
  NET().setRoomInfo(Json{{"ab", Json::parse("[[1,0]]")}, {"pb_rematch", 1}});
  advance(300);
  const Json t = table();
  EXPECT_EQ(t["pa"]["uid"], "2");
  EXPECT_EQ(t["pb"]["uid"], "3");
  EXPECT_NE(t["ab"], Json::parse("[[1,0]]"));
  EXPECT_FALSE(t.contains("pb_rematch"));
}

// Without a test build, or against the production API base, no test scene opens.
TEST_F(ModeTestScenes, ReleaseBuildsAndTheProductionServerGetNoTestScene) {
  struct Case {
    const char* name;
    bool test;
    const char* env;
    const char* api;
  };
  const Case cases[] = {{"release", false, "", nullptr},
                        {"test build of another env", true, "", nullptr},
                        {"production api", true, "dev", "https://api.morvane.example/"}};
  for (const Case& c : cases) {
    AppConfig& app = APP();
    const AppUrls urls = app.url;
    app.test = c.test;
    app.env = c.env;
    app.production_url = "api%.morvane%.example";
    if (c.api) app.url.api = c.api;
    EXPECT_FALSE(testScenesAllowed()) << c.name;
    for (const char* scene : {"src.ext.test_match", "src.ext.live.test", "src.ext.pvf.test", "src.ext.pve.test"}) {
      EXPECT_THROW(board.gotoScene(scene), ProgrammingError) << c.name << " " << scene;
      advance(300);
      EXPECT_FALSE(board.getScene(scene)) << c.name << " " << scene;
    }
    app.url = urls;
    app.test = true;
    app.env = "local";
    EXPECT_TRUE(testScenesAllowed());
  }
}

// A role refuses to act over a record of an account that is not a test account.
TEST_F(ModeTestScenes, ARoleKeepsARecordOfAnotherAccount) {
  rec().attrs.set("uid", "5");
  session.uid = "5";
  board.gotoScene("src.ext.live.test");
  ASSERT_TRUE(stepUntil([&] { return current() == "ext.live.test"; }, 120));
  ASSERT_TRUE(tap("src.ext.live.test", "btnP1"));
  advance(500);
  EXPECT_EQ(rec().attrs.get("uid"), "5");
  EXPECT_EQ(session.uid, "5");
  EXPECT_FALSE(board.getScene("dialog.match"));
}

// The live test scene beside the stand-in lobby with the host bot's players seated, in one picture.
TEST_F(ModeTestScenes, Gallery) {
  eng::Renderer renderer;
  renderer.installHooks();
  board.gotoScene("src.ext.live.test");
  ASSERT_TRUE(stepUntil([&] { return current() == "ext.live.test"; }, 120));
  advance(500);
  renderer.render(eng::stage(), true);
  const int w = renderer.frameWidth(), h = renderer.frameHeight();
  const std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> sheetOwner(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2 * w + 8, h), cairo_surface_destroy);
  cairo_surface_t* sheet = sheetOwner.get();
  const std::unique_ptr<cairo_t, void (*)(cairo_t*)> crOwner(cairo_create(sheet), cairo_destroy);
  cairo_t* cr = crOwner.get();
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_surface(cr, renderer.frame(), 0, 0);
  cairo_paint(cr);

  ASSERT_TRUE(tap("src.ext.live.test", "btnHost"));
  ASSERT_TRUE(stepUntil([&] { return current() == "lobby" && g().pa && g().pb; }, 900));
  advance(800);
  // The stand-in lobby shows no seats of its own: a card per seated player, from the match record.
  auto lobby = board.getScene("lobby");
  ASSERT_TRUE(lobby);
  ASSERT_TRUE(g().host);
  const std::vector<std::vector<std::string>> seats = {{"主持人", g().host->name, g().host->uid, g().host->avatar},
                                                       {"A", g().pa->name, g().pa->uid, g().pa->avatar},
                                                       {"B", g().pb->name, g().pb->uid, g().pb->avatar}};
  double y = -120;
  for (const auto& seat : seats) {
    auto card = std::make_shared<eng::Rect>(240, 44);
    card->setFillColor({0.2, 0.3, 0.5, 1});
    card->setY(y);
    lobby->insert(card);
    auto label = std::make_shared<eng::Text>(
        eng::TextStyle{.text = seat[0] + "  " + seat[1] + "  uid " + seat[2] + "  " + seat[3], .size = 14});
    label->setFillColor({1, 1, 1, 1});
    label->setY(y);
    lobby->insert(label);
    y += 56;
  }
  advance(eng::kFrameMs);
  renderer.render(eng::stage(), true);
  cairo_set_source_surface(cr, renderer.frame(), w + 8, 0);
  cairo_paint(cr);
  const auto dir = std::filesystem::path(MORVANE_BUILD_DIR) / "screens";
  std::filesystem::create_directories(dir);
  const auto shot = dir / "mode-test-live.png";
  EXPECT_EQ(cairo_surface_write_to_png(sheet, shot.string().c_str()), CAIRO_STATUS_SUCCESS);
  EXPECT_GT(std::filesystem::file_size(shot), 1000u);
}

}  // namespace
}  // namespace morvane::testing
