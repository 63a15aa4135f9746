#include <gtest/gtest.h>

#include <cairo.h>

#include "engine/display/context.hpp"
#include "engine/particles/particles.hpp"
#include "engine/render/image_io.hpp"
#include "lib/_APP.hpp"
#include "lib/_R.hpp"
#include "lib/ui/_EMITTER.hpp"
#include "tests/harness/error_text.hpp"
#include "tests/harness/temp_roots.hpp"
#include "tests/lib/storyboard_support.hpp"

namespace {

using namespace morvane;
using morvane::testing::StoryboardRuntime;

// Particle types "a" (textures p1 and p2), "b" (p1) and "lost" (a texture that does not load), all
// living far longer than any test, with the library updating every frame.
struct EmitterRuntime : StoryboardRuntime {
  morvane::testing::TempRoots roots{morvane::testing::TempRoots::Resources::Fresh};
  ResourceCache& r = loadR();

  explicit EmitterRuntime(double speed = 1) {
    APP().speed = speed;
    for (const char* n : {"p1.png", "p2.png"}) png(roots.resources() + "/" + n);
    eng::Fx::registerType("a", {.texture = {"p1.png", "p2.png"}, .life = 1e6});
    eng::Fx::registerType("b", {.texture = {"p1.png"}, .life = 1e6});
    eng::Fx::registerType("lost", {.texture = {"p1.png", "missing.png"}, .life = 1e6});
    // Shortlived puffs drawn from one picture, and a stream going straight up at 100 a second.
    eng::Fx::registerType("puff", {.imagePath = "p2.png", .life = 100});
    eng::Fx::registerType("confetti", {.texture = {"p1.png", "p2.png"}, .life = 100});
    eng::Fx::registerType("rise", {.imagePath = "p1.png", .speed = 100, .life = 1000});
    eng::Fx::startUpdates();
  }
  static void png(const std::string& path) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    ASSERT_TRUE(eng::writePng(s, path));
    cairo_surface_destroy(s);
  }
  int refs(const std::string& path) const {
    auto d = r.texture.find("res");
    if (d == r.texture.end()) return 0;
    auto e = d->second.find(path);
    return e == d->second.end() ? 0 : e->second.count;
  }
  // Live particles of the type on the widget's emitter.
  static int count(const EmitterWidget& w, const std::string& type) {
    const eng::Emitter* e = eng::Fx::find(w.name);
    if (!e) return 0;
    const eng::ParticleProps* t = eng::Fx::typeProps(type);
    int n = 0;
    for (const auto& p : e->particles()) n += p.type == t;
    return n;
  }
  static bool running(const EmitterWidget& w) {
    const eng::Emitter* e = eng::Fx::find(w.name);
    return e && e->running();
  }
};

TEST(Emitter, AttachOneTypeOrAListAtTheirRatesAndDelays) {
  struct Case {
    const char* name;
    Json particle;
    int a, b;  // particles of each type after one second
  };
  const std::vector<Case> cases = {
      {"one type record at 2 a second", {{"name", "a"}, {"rate", 2}}, 2, 0},
      {"a lone type record without rate attaches nothing", {{"name", "a"}}, 0, 0},
      {"a list of one without rate: 8 a second", Json::array({{{"name", "a"}}}), 8, 0},
      {"two types, the second 300 ms later", Json::array({{{"name", "a"}}, {{"name", "b"}, {"delay", 300}}}), 8, 5},
      {"an empty list attaches nothing", Json::array(), 0, 0},
      {"numeric texts", {{"name", "a"}, {"rate", "4"}}, 4, 0},
      {"an unknown type is skipped", Json::array({{{"name", "nope"}}, {{"name", "b"}}}), 0, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmitterRuntime r;
    auto w = EMITTER({.particle = c.particle});
    r.driver.advance(1000);
    EXPECT_EQ(EmitterRuntime::count(*w, "a"), c.a);
    EXPECT_EQ(EmitterRuntime::count(*w, "b"), c.b);
  }
}

TEST(Emitter, NamesDefaultsAndArgumentErrors) {
  EmitterRuntime r;
  auto first = EMITTER({.particle = Json::array()});
  auto second = EMITTER({.particle = Json::array()});
  auto named = EMITTER({.name = "emtWinFlare", .particle = Json::array()});
  EXPECT_EQ(first->name, "emitter1");
  EXPECT_EQ(second->name, "emitter2");
  EXPECT_EQ(named->name, "emtWinFlare");
  EXPECT_EQ(eng::Fx::emitterGroup("emitter1"), first);  // the widget is the emitter's group
  EXPECT_EQ(first->parent(), r.board.root.get());
  EXPECT_TRUE(EmitterRuntime::running(*first));  // autoStart
  auto idle = EMITTER({.particle = Json::array(), .autoStart = false, .set = {.x = 5, .id = "fx"}});
  EXPECT_FALSE(EmitterRuntime::running(*idle));
  EXPECT_EQ(idle->x(), 5);
  EXPECT_EQ(field(*r.board.root, "fx"), idle);

  EXPECT_EQ(morvane::testing::errorOf([] { EMITTER(EmitterOptions{}); }), "[_EMITTER] attach() opt must be a table");
  EXPECT_EQ(morvane::testing::errorOf([&] { idle->attach(Json::array({{{"rate", 3}}})); }),
            "[_EMITTER] attach() missing particle name");
  EXPECT_EQ(morvane::testing::errorOf([&] { idle->attach(3); }), "[_EMITTER] attach() opt must be a table");
}

TEST(Emitter, StartWithADurationStopsAtTheSpeedFactor) {
  EmitterRuntime r(2);
  auto w = EMITTER({.particle = {{"name", "a"}, {"rate", 10}}, .autoStart = false});
  w->start(1000);
  r.driver.advance(480);
  EXPECT_TRUE(EmitterRuntime::running(*w));
  r.driver.advance(40);
  EXPECT_FALSE(EmitterRuntime::running(*w));  // 1000 ms at speed 2 end after 500 ms

  // a second start with a duration cancels the stop still pending from the first
  w->start(400);  // stop due after 200 ms
  r.driver.advance(100);
  w->start(1000);  // after 500 ms
  r.driver.advance(300);
  EXPECT_TRUE(EmitterRuntime::running(*w));
  r.driver.advance(220);
  EXPECT_FALSE(EmitterRuntime::running(*w));
}

TEST(Emitter, ChangeAfterEachStartAndStopCancelsIt) {
  EmitterRuntime r;
  Json typeRecord = {{"name", "a"}, {"rate", 10}, {"change", {{"delay", 200}, {"rate", 1}}}};
  auto w = EMITTER({.particle = typeRecord});
  EXPECT_EQ(w->pendingTimers(), 1u);
  r.driver.advance(1200);
  // 10 a second for 200 ms, then 1 a second
  EXPECT_GE(EmitterRuntime::count(*w, "a"), 2);
  EXPECT_LE(EmitterRuntime::count(*w, "a"), 4);

  w->stop();
  w->clear();
  EXPECT_EQ(EmitterRuntime::count(*w, "a"), 0);
  w->start();  // back to the own rate of 10, the change due again after 200 ms
  EXPECT_EQ(w->pendingTimers(), 1u);
  w->stop();   // before the 200 ms: the change is cancelled
  EXPECT_EQ(w->pendingTimers(), 0u);
  eng::Fx::start(w->name);  // emission on, at the rate the last start left (10)
  r.driver.advance(1000);
  EXPECT_GE(EmitterRuntime::count(*w, "a"), 9);

  w->change("a", 0, 0, {{"life", 1234}, {"rate", 99}});  // at once; type record keys are not properties
  EXPECT_EQ(eng::Fx::typeProps("a")->life, 1234);
  w->set("b", {{"life", 55}, {"name", "x"}});
  EXPECT_EQ(eng::Fx::typeProps("b")->life, 55);
}

TEST(Emitter, TextureReferencesAreHeldForLifeAndGivenBack) {
  EmitterRuntime r;
  auto w = EMITTER({.particle = {{"name", "a"}, {"rate", 5}}});
  EXPECT_EQ(w->textures, (std::vector<std::string>{"p1.png", "p2.png"}));
  EXPECT_EQ(r.refs("p1.png"), 1);
  EXPECT_EQ(r.refs("p2.png"), 1);
  r.driver.advance(1000);
  EXPECT_GT(r.refs("p1.png") + r.refs("p2.png"), 2);  // the live particles hold theirs too
  w->removeSelf();
  EXPECT_EQ(r.refs("p1.png"), 0);  // two references given back, and the particles' with them
  EXPECT_EQ(r.refs("p2.png"), 0);

  // only paths that gave a texture are remembered, so the removal takes nobody else's reference
  r.r.preloadTexture("p1.png");
  auto lost = EMITTER({.particle = {{"name", "lost"}, {"rate", 1}}, .autoStart = false});
  EXPECT_EQ(lost->textures, (std::vector<std::string>{"p1.png"}));
  EXPECT_EQ(r.refs("p1.png"), 2);
  lost->removeSelf();
  EXPECT_EQ(r.refs("p1.png"), 1);
}

TEST(EmitterTextures, EveryPictureOfATypeStaysLoadedBetweenBursts) {
  struct Case {
    const char* type;
    std::vector<std::string> held;  // the widget's references
  };
  const std::vector<Case> cases = {{"confetti", {"p1.png", "p2.png"}}, {"puff", {"p2.png"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EmitterRuntime r;
    auto w = EMITTER({.particle = {{"name", c.type}, {"rate", 20}}, .oneShot = true, .loop = false});
    EXPECT_EQ(w->textures, c.held);
    const auto first = r.r.getTexture(c.held.front());
    r.driver.advance(50);
    EXPECT_GT(EmitterRuntime::count(*w, c.type), 0);
    r.driver.advance(500);  // every particle of the burst has gone
    EXPECT_EQ(EmitterRuntime::count(*w, c.type), 0);
    for (const std::string& path : c.held) EXPECT_EQ(r.refs(path), 1) << path;
    w->start();  // the next burst draws the same textures, not decoded again
    r.driver.advance(50);
    EXPECT_GT(EmitterRuntime::count(*w, c.type), 0);
    EXPECT_EQ(r.r.getTexture(c.held.front()), first);
    w->removeSelf();
    for (const std::string& path : c.held) EXPECT_EQ(r.refs(path), 0) << path;
  }
}

// The same burst at speed 1 and 2 shows the same particles at the same game time: ages, places
// and counts follow the game's clock, not the frame clock.
TEST(ParticleClock, ParticlesAgeAndMoveInGameTime) {
  struct Seen {
    std::vector<double> ages, ys;
  };
  const auto burst = [](double speed, double gameMs) {
    EmitterRuntime r(speed);
    auto w = EMITTER({.particle = {{"name", "rise"}, {"rate", 10}, {"duration", 1000}}, .loop = false});
    r.driver.advance(gameMs / speed);
    Seen seen;
    for (const auto& p : eng::Fx::find(w->name)->particles()) seen.ages.push_back(p.age), seen.ys.push_back(p.y);
    return seen;
  };
  for (const double gameMs : {700.0, 1550.0}) {
    SCOPED_TRACE(gameMs);
    const Seen normal = burst(1, gameMs), fast = burst(2, gameMs);
    ASSERT_EQ(fast.ages.size(), normal.ages.size());
    ASSERT_FALSE(normal.ages.empty());
    for (std::size_t i = 0; i < normal.ages.size(); ++i) {
      EXPECT_NEAR(fast.ages[i], normal.ages[i], 34) << i;  // one frame is 33 ms of game time at speed 2
      EXPECT_NEAR(fast.ys[i], normal.ys[i], 3.4) << i;
      EXPECT_LT(fast.ages[i], 1000) << "a 1000 ms life is over after 1000 ms of game time";
    }
  }
  EXPECT_EQ(burst(2, 1550).ages.size(), 5u);  // made at 600, 700, 800, 900 and 1000 ms of game time
}

TEST(Emitter, ASecondWidgetOfATakenNameIsInert) {
  EmitterRuntime r;
  auto first = EMITTER({.name = "emtClock", .particle = {{"name", "a"}, {"rate", 5}}});
  auto second = EMITTER({.name = "emtClock", .particle = {{"name", "b"}, {"rate", 5}}});
  EXPECT_TRUE(first->ownsEmitter());
  EXPECT_FALSE(second->ownsEmitter());
  EXPECT_TRUE(second->typeRecords.empty());
  EXPECT_TRUE(second->textures.empty());
  second->stop();
  second->clear();
  second->start(100);
  EXPECT_EQ(second->pendingTimers(), 0u);
  r.driver.advance(500);
  EXPECT_TRUE(EmitterRuntime::running(*first));
  EXPECT_GT(EmitterRuntime::count(*first, "a"), 0);
  EXPECT_EQ(EmitterRuntime::count(*first, "b"), 0);
  second->removeSelf();
  EXPECT_EQ(eng::Fx::emitterGroup("emtClock"), first);
  EXPECT_TRUE(EmitterRuntime::running(*first));
  EXPECT_GT(EmitterRuntime::count(*first, "a"), 0);
}

TEST(Emitter, RemovalCancelsEveryTimerWhateverAutoClear) {
  EmitterRuntime r;
  auto old = EMITTER({.name = "emtRain", .particle = {{"name", "a"}, {"rate", 5}, {"change", {{"rate", 0}}}},
                      .autoClear = false});
  old->start(300);
  EXPECT_EQ(old->pendingTimers(), 3u);  // two changes (construction and start) and the stop
  old->removeSelf();
  EXPECT_EQ(old->pendingTimers(), 0u);
  auto next = EMITTER({.name = "emtRain", .particle = {{"name", "a"}, {"rate", 5}}});
  ASSERT_TRUE(next->ownsEmitter());
  r.driver.advance(1000);
  EXPECT_TRUE(EmitterRuntime::running(*next));  // the old stop did not reach the new emitter
  EXPECT_EQ(EmitterRuntime::count(*next, "a"), 5);  // nor its rate change
}

TEST(Emitter, RemovingASceneFullOfEmittersLeavesNothingBehind) {
  EmitterRuntime r;
  r.scene("fx", [&](Scene& s) {
    s.on("onCreate", [&](Scene&) {
      for (int i = 0; i < 4; ++i) EMITTER({.particle = {{"name", "a"}, {"rate", 20}, {"change", {{"delay", 5000}}}}})->start(9000);
    });
  });
  r.scene("empty");
  r.board.gotoScene("t.empty");
  r.settle();
  const std::size_t listeners = r.rt.engine.frameListenerCount();
  const auto objects = eng::liveDisplayObjectCount();
  r.board.gotoScene("t.fx");
  r.settle();
  r.board.gotoScene("t.empty");
  r.settle();
  r.board.removeScene("t.fx");
  r.settle();
  EXPECT_EQ(r.rt.engine.frameListenerCount(), listeners);
  EXPECT_EQ(eng::liveDisplayObjectCount(), objects);
  EXPECT_EQ(r.refs("p1.png"), 0);
  EXPECT_EQ(r.refs("p2.png"), 0);
  EXPECT_EQ(eng::Fx::find("emitter1"), nullptr);
}

}  // namespace
