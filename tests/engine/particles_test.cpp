/*
 * Exercises the particle system through the static, name-keyed Fx interface. A test registers a
 * particle type, creates an emitter, attaches the type with a rate, duration and delay, and starts
 * it; engine frames then emit, move and retire particles, whose counts, positions and velocities
 * are compared with figures worked out by hand. Types, fields and the texture hook are not owned
 * by one emitter but shared through Fx. The fixture supplies an engine, picture files and the
 * updates that tie Fx to the engine's frames.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "engine/display/shapes.hpp"
#include "engine/particles/particles.hpp"
#include "engine/render/image_io.hpp"

namespace {

using namespace eng;
namespace fs = std::filesystem;

// GoogleTest builds a new fixture, and so a new engine, for each test. The folder carries the
// test's name so that tests running at the same time do not delete each other's pictures.
struct ParticlesTest : ::testing::Test {
  Engine engine;
  fs::path dir = fs::temp_directory_path() /
                 ("morvane_particles_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));

  void SetUp() override {
    fs::create_directories(dir);
    for (const char* name : {"a.png", "b.png"}) {
      Surface s = makeSurface(8, 8);
      Cairo cr(cairo_create(s.get()));
      cairo_set_source_rgb(cr.get(), 1, 1, 1);
      cairo_paint(cr.get());
      cr.reset();
      ASSERT_TRUE(writePng(s.get(), (dir / name).string()));
    }
    Fx::startUpdates();
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string file(const char* name) const { return (dir / name).string(); }

  // Long-lived particles without spread, so that counts and paths are exact.
  static ParticleProps slow(double life = 100000) {
    ParticleProps p;
    p.speed = 100;
    p.life = life;
    return p;
  }
};

TEST_F(ParticlesTest, RateTimesDurationGivesTheCount) {
  struct Case {
    double rate, duration, delay;
    int expected;
  };
  // Rate is per second and duration in milliseconds: 30 for 250 ms is 7.5, cut to 7. A positive
  // delay shifts the run without shortening it, so 20 for 1000 ms still gives 20. A negative delay
  // starts that far into the run: of 1000 ms, 600 are skipped, and 5 a second over the other 400
  // gives 2.
  const Case cases[] = {{10, 1000, 0, 10}, {8, 500, 0, 4}, {30, 250, 0, 7}, {20, 1000, 500, 20}, {5, 1000, -600, 2},
                        {0, 1000, 0, 0}};
  Fx::registerType("dot", slow());
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "e" + std::to_string(++n);
    ASSERT_TRUE(Fx::createEmitter(name, 0, 0, 0, false, false, false));
    ASSERT_TRUE(Fx::attach(name, "dot", c.rate, c.duration, c.delay));
    Fx::start(name);
  }
  // Past the latest end, 500 + 1000 = 1500 ms, and far below the 100000 ms life, so the living
  // particles are all that were emitted.
  engine.advance(2500);
  n = 0;
  for (const Case& c : cases) {
    const Emitter* e = Fx::find("e" + std::to_string(++n));
    EXPECT_EQ(e->particleCount(), c.expected) << c.rate << " a second for " << c.duration << " ms from " << c.delay;
    EXPECT_FALSE(e->running());
  }
}

TEST_F(ParticlesTest, DuplicateEmittersAndTypesAreRefusedAndTheFirstKept) {
  ParticleProps first = slow();
  first.speed = 11;
  ParticleProps second = slow();
  second.speed = 22;
  Fx::registerType("dot", first);
  Fx::registerType("dot", second);
  EXPECT_EQ(Fx::typeProps("dot")->speed, 11);
  EXPECT_EQ(Fx::typeProps("nothing"), nullptr);

  auto group = std::make_shared<Group>();
  const Emitter* a = Fx::createEmitter("a", 5, 6, 0, false, true, false, group);
  ASSERT_TRUE(a);
  EXPECT_EQ(Fx::createEmitter("a", 50, 60, 0, false, true, false), nullptr);
  EXPECT_EQ(Fx::find("a"), a);
  EXPECT_EQ(Fx::find("a")->x(), 5);
  EXPECT_EQ(Fx::emitterGroup("a"), group);  // the caller's group is the emitter's

  EXPECT_TRUE(Fx::attach("a", "dot", 10, 1000, 0));
  EXPECT_FALSE(Fx::attach("a", "dot", 99, 1000, 0));
  EXPECT_FALSE(Fx::attach("a", "unknown type", 10, 1000, 0));
  EXPECT_FALSE(Fx::attach("no such emitter", "dot", 10, 1000, 0));

  // A type property is global: particles of the type, made by any emitter, move by it.
  ASSERT_TRUE(Fx::setTypeProp("dot", "speed", 0));
  EXPECT_FALSE(Fx::setTypeProp("dot", "speed", "fast"));
  EXPECT_FALSE(Fx::setTypeProp("dot", "no such key", 1));
  Fx::start("a");
  engine.advance(500);
  ASSERT_EQ(a->particleCount(), 5);  // the first attachment's rate
  // Speed 0 was set after the type was registered and attached, so particles still at the
  // emitter's y of 6 show that the shared type is read, not a copy made at attachment.
  for (const Particle& p : a->particles()) EXPECT_DOUBLE_EQ(p.y, 6);
}

TEST_F(ParticlesTest, OneShotEmitsOneBurst) {
  Fx::registerType("dot", slow());
  Fx::createEmitter("burst", 0, 0, 0, false, true, false);
  Fx::attach("burst", "dot", 12, 99999, 0);
  // The second argument asks for one burst: the rate becomes a plain count, 12 at once, and the
  // 99999 ms duration no longer matters.
  Fx::start("burst", true);
  engine.step();
  EXPECT_EQ(Fx::find("burst")->particleCount(), 12);
  engine.advance(2000);
  EXPECT_EQ(Fx::find("burst")->particleCount(), 12);
  EXPECT_FALSE(Fx::find("burst")->running());
}

TEST_F(ParticlesTest, SheetParticlesPlayTheirSequenceAndTakeNoTextureReference) {
  int acquired = 0;
  Fx::setTextureHook({.acquire = [&](const std::string&) { return ++acquired, nullptr; }, .release = {}});
  // Unknown keys are skipped, and a colour of three numbers gets alpha 1. The texture named here
  // is not one the fixture writes; the image sheet set below takes precedence, so the hook is
  // never asked for it.
  ParticleProps p = ParticleProps::fromJson({{"speed", 0}, {"life", 5000}, {"blend", "add"}, {"colorStart", {1, 0, 0}},
                                              {"texture", {"x.png"}}, {"no such key", 1}});
  EXPECT_EQ(p.blend, BlendMode::Add);
  EXPECT_EQ(p.colorStart, (Color{1, 0, 0, 1}));
  p.imageSheet = std::make_shared<const ImageSheet>(file("a.png"), "", 2, 2, 4);
  p.animationInfo = {{.name = "spin", .start = 1, .count = 4, .timeMs = 400, .loopCount = 1}};
  Fx::registerType("coin", p);
  Fx::createEmitter("coins", 0, 0, 0, false, false, false);
  Fx::attach("coins", "coin", 1, 99999, 0);
  Fx::start("coins", true);
  // Four frames in 400 ms is 100 ms each, so an age near 250 ms falls in the third. By about 1250
  // ms the single loop is over and frame 4 stays.
  engine.advance(250);
  ASSERT_EQ(Fx::find("coins")->particleCount(), 1);
  EXPECT_EQ(Fx::find("coins")->particles()[0].frame, p.imageSheet->frame(3));
  engine.advance(1000);
  EXPECT_EQ(Fx::find("coins")->particles()[0].frame, p.imageSheet->frame(4));  // one run, then the last frame
  EXPECT_EQ(acquired, 0);
}

TEST_F(ParticlesTest, LeadTimeRunsAheadAndIsBounded) {
  // Every particle takes its picture through the hook, which gives up after ten times what the cap
  // allows: a lead loop that runs away fails here instead of hanging.
  struct Overrun {};
  // The 10 is the rate attached below: at 10 a second this is how many particles a run of
  // kLeadCapMs makes.
  const int capped = int(10 * Fx::kLeadCapMs / 1000);
  int made = 0;
  Fx::setTextureHook({.acquire = [&](const std::string& path) -> std::shared_ptr<Texture> {
                        if (++made > 10 * capped) throw Overrun{};
                        return Texture::load(path, dir.string());
                      },
                      .release = [](const std::string&) {}});
  ParticleProps dot = slow();
  dot.imagePath = "a.png";
  Fx::registerType("dot", dot);
  Fx::createEmitter("cloud", 0, 0, 0, false, true, false);
  Fx::attach("cloud", "dot", 10, 99999, 0);
  // The third argument is simulated inside start, before any frame: 300 ms at 10 a second makes 3
  // particles.
  EXPECT_NO_THROW(Fx::start("cloud", false, 300));
  const Emitter* cloud = Fx::find("cloud");
  ASSERT_EQ(cloud->particleCount(), 3);  // before any frame
  EXPECT_NEAR(cloud->particles().front().age, 200, 34);  // made within one lead step of 100 ms
  EXPECT_NEAR(cloud->particles().front().y, -cloud->particles().front().age / 10, 1e-6);  // 100 a second, up

  // A lead time beyond the cap simulates the cap.
  made = 0;
  Fx::createEmitter("huge", 0, 0, 0, false, true, false);
  Fx::attach("huge", "dot", 10, 99999, 0);
  EXPECT_NO_THROW(Fx::start("huge", false, 1e12));
  EXPECT_EQ(Fx::find("huge")->particleCount(), capped);
  EXPECT_EQ(made, capped);
  // The emitters go while the hook is still set, so the textures they hold are handed back through
  // it.
  Fx::deleteEmitter("cloud");
  Fx::deleteEmitter("huge");
  Fx::setTextureHook({});
}

TEST_F(ParticlesTest, FieldBendsTheStreamInsideItsRadiusOnly) {
  Fx::registerType("dot", slow(5000));
  Fx::createEmitter("near", 0, 0, 0, false, true, false);
  Fx::createEmitter("far", 200, 0, 0, false, true, false);
  for (const char* e : {"near", "far"}) {
    Fx::attach(e, "dot", 20, 99999, 0);
    Fx::start(e);
  }
  // 100 units above the near emitter, pushing right.
  ASSERT_TRUE(Fx::createField("push", 0, -100, 30, 5, 0));
  EXPECT_FALSE(Fx::createField("push", 0, 0, 1, 1, 0));
  auto sideways = [](const char* name) {
    int right = 0, left = 0, straight = 0;
    for (const Particle& p : Fx::find(name)->particles()) {
      // At 100 units a second an age of 600 ms is 60 units up and 1400 ms is 140, so the two
      // limits leave 40 units on either side of the field's centre at 100. Ages in between are not
      // counted.
      if (p.age < 600) {
        EXPECT_NEAR(p.vx, 0, 1e-9) << "not yet at the field";
      }
      if (p.age < 1400) continue;  // past the field for sure
      (p.vx > 1e-9 ? right : p.vx < -1e-9 ? left : straight)++;
    }
    return std::tuple{right, left, straight};
  };
  engine.advance(2000);
  auto [right, left, straight] = sideways("near");
  EXPECT_GT(right, 5);
  EXPECT_EQ(left + straight, 0);
  const auto [farRight, farLeft, farStraight] = sideways("far");  // outside the radius
  EXPECT_EQ(farRight + farLeft, 0);
  EXPECT_GT(farStraight, 5);

  Fx::turnField("push", 180);
  // Removes the particles that were already pushed to the right; the emitter keeps running, so the
  // next count holds only those made under the turned field.
  Fx::clear("near");
  engine.advance(2000);
  std::tie(right, left, straight) = sideways("near");
  EXPECT_GT(left, 5);
  EXPECT_EQ(right + straight, 0);

  Fx::enableField("push", false);
  Fx::clear("near");
  engine.advance(2000);
  std::tie(right, left, straight) = sideways("near");
  EXPECT_EQ(right + left, 0);
  EXPECT_GT(straight, 5);

  // Enabled again first, so that a straight stream can only come from the deletion.
  Fx::enableField("push", true);
  Fx::deleteField("push");
  Fx::clear("near");
  engine.advance(2000);
  std::tie(right, left, straight) = sideways("near");
  EXPECT_EQ(right + left, 0);
}

TEST_F(ParticlesTest, FollowTracksALiveObjectAndDropsARemovedOne) {
  Fx::registerType("dot", slow());
  auto group = std::make_shared<Group>();
  group->setPosition(10, 0);
  stage().insert(group);
  Fx::createEmitter("trail", 0, 0, 0, false, true, false, group);
  auto target = std::make_shared<Rect>(4, 4);
  target->setPosition(50, 20);
  stage().insert(target);
  Fx::follow("trail", target);
  engine.step();
  EXPECT_EQ(Fx::find("trail")->x(), 40);  // in the emitter group's space
  EXPECT_EQ(Fx::find("trail")->y(), 20);
  target->setPosition(80, 30);
  engine.step();
  EXPECT_EQ(Fx::find("trail")->x(), 70);

  target->removeSelf();
  target.reset();  // destroyed: the library must not touch it
  engine.advance(100);
  EXPECT_EQ(Fx::find("trail")->x(), 70);

  auto gone = std::make_shared<Rect>(4, 4);
  gone->setPosition(-50, -50);
  stage().insert(gone);
  gone->removeSelf();
  // This object is still alive but off the stage. Following it would give -60, so staying at 70
  // shows that being removed is enough to be dropped.
  Fx::follow("trail", gone);
  engine.step();
  EXPECT_EQ(Fx::find("trail")->x(), 70);
}

TEST_F(ParticlesTest, EveryTextureReferenceIsGivenBackAfterClearAndDelete) {
  // A reference-counted cache behind the hook: path to texture and number of users. The held
  // counter totals the references over all paths and must equal the number of living particles.
  std::map<std::string, std::pair<std::shared_ptr<Texture>, int>> cache;
  int held = 0, deletesTried = 0;
  Fx::setTextureHook({.acquire =
                          [&](const std::string& path) {
                            // Only the first acquire tries this. The emitter is then in the middle
                            // of its own update, so deletion from here has to be refused.
                            if (deletesTried++ == 0) Fx::deleteEmitter("e");  // during its own update
                            auto& [texture, count] = cache[path];
                            if (!texture) texture = Texture::load(path, "");
                            ++count;
                            ++held;
                            return texture;
                          },
                      .release =
                          [&](const std::string& path) {
                            auto& [texture, count] = cache[path];
                            --held;
                            if (--count == 0) {
                              texture->release();
                              texture.reset();
                            }
                          }});
  const std::size_t start = textureMemoryBytes();
  ParticleProps p = slow(300);  // some die on their own
  p.texture = {file("a.png"), file("b.png")};
  Fx::registerType("spark", p);
  Fx::createEmitter("e", 0, 0, 0, false, true, false);
  Fx::attach("e", "spark", 60, 99999, 0);
  Fx::start("e");
  engine.advance(500);
  const Emitter* e = Fx::find("e");
  ASSERT_TRUE(e);  // the delete from inside its update did nothing
  // Of 30 made in 500 ms at 60 a second, those younger than 300 ms survive, about 18.
  EXPECT_GT(e->particleCount(), 10);
  EXPECT_EQ(held, e->particleCount());
  EXPECT_EQ(cache[file("a.png")].second + cache[file("b.png")].second, held);
  EXPECT_GT(cache[file("a.png")].second, 0);  // both pictures are drawn from
  EXPECT_GT(cache[file("b.png")].second, 0);

  // Clearing gives back the references at once, without waiting for a frame, but does not stop the
  // emitter: the advance that follows acquires again.
  Fx::clear("e");
  EXPECT_EQ(held, 0);
  EXPECT_EQ(textureMemoryBytes(), start);
  engine.advance(200);
  EXPECT_GT(held, 0);
  Fx::deleteEmitter("e");
  EXPECT_EQ(held, 0);
  EXPECT_EQ(Fx::find("e"), nullptr);
  EXPECT_EQ(textureMemoryBytes(), start);

  // A deleted or unknown name is ignored by every operation.
  Fx::start("e");
  Fx::stop("e");
  Fx::clear("e");
  Fx::changeRate("e", "spark", 5);
  Fx::follow("e", nullptr);
  Fx::deleteEmitter("e");
  EXPECT_FALSE(Fx::attach("e", "spark", 1, 1, 0));
  engine.step();
  EXPECT_EQ(held, 0);
}

}  // namespace
