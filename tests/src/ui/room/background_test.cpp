// The match room's background: the room's picture and its fallback, the zoom, the filter's colour
// or shadow, the jolt, and the five weathers.
#include <gtest/gtest.h>

#include <set>

#include "src/ui/room/bg.hpp"
#include "src/ui/room/bg/grid.hpp"
#include "src/ui/room/bg/snow.hpp"
#include "src/data/stage.hpp"
#include "tests/src/ui/room/room_world.hpp"

namespace {

using namespace morvane;
using morvane::testing::fileOf;

constexpr const char* kWorldPicture = "img/theme/world/room.jpg";

class RoomBackgroundTest : public ::testing::Test {
 protected:
  morvane::testing::RoomWorld w;
  std::shared_ptr<RoomBackground> background() { return w.make<RoomBackground>("ui.room.bg", Json{{"id", "bg"}}); }
  // The filter's fill: "gradient" or the shadow picture's file.
  static std::string filterFill(const RoomBackground& bg) {
    // The kind of paint is tested first, because the file name is meaningful only for an image
    // fill. The gradient's name is checked separately through filterName.
    const eng::Paint& p = bg.filter->fill();
    if (p.kind == eng::Paint::Kind::Gradient) return "gradient";
    if (p.kind == eng::Paint::Kind::Image) return p.image.file;
    return "other";
  }
  // An empty filter makes a quest that names no colour, which differs from having no quest at all.
  void quest(const std::string& filter) {
    w.game->quest = std::make_shared<data::QuestRecord>();
    w.game->quest->filter = filter;
  }
};

TEST_F(RoomBackgroundTest, AnUnknownRoomShowsTheDefaultRoom) {
  w.game->rule.room = "no_such_room";
  auto bg = background();
  // Without a name the room's own weather is asked for. The fallback picture is the "world"
  // room's, and that room has the grid, so this also proves that only the picture falls back and
  // not the weather.
  bg->setEffect();
  bg->show();
  ASSERT_TRUE(bg->picture);
  EXPECT_EQ(fileOf(bg->picture), kWorldPicture);
  EXPECT_EQ(bg->child(1), bg->picture);  // at the bottom
  EXPECT_FALSE(bg->stageEffect);  // a room that does not exist has no weather of its own
}

TEST_F(RoomBackgroundTest, ThePictureZoomsOutToCoverTheScreenAndTheFilterAndGlowFadeIn) {
  w.game->rule.room = "world";
  auto bg = background();
  bg->show();
  ASSERT_TRUE(bg->picture);
  const double pw = bg->picture->width(), ph = bg->picture->height();
  // The larger of the two ratios covers both directions, and 0.01 is added on top. For a 1000 x
  // 800 picture on a 750 x 1334 screen that is max(0.75, 1.6675) + 0.01 = 1.6775, and the zoom
  // starts at 1.2 times this, 2.013.
  const double s = std::max(W() / pw, H() / ph) + 0.01;
  EXPECT_DOUBLE_EQ(bg->coverScale, s);
  EXPECT_DOUBLE_EQ(bg->picture->xScale(), 1.2 * s);
  w.advance(400);
  EXPECT_DOUBLE_EQ(bg->filter->alpha(), 0);  // the filter waits 500 ms
  // At 3600 ms in all, the zoom and both fades must have reached their final values, hence the
  // exact comparisons.
  w.advance(3200);
  EXPECT_DOUBLE_EQ(bg->picture->xScale(), s);
  EXPECT_GE(bg->picture->width() * s, W());
  EXPECT_DOUBLE_EQ(bg->glow->alpha(), RoomBackground::kGlowAlpha);
  EXPECT_DOUBLE_EQ(bg->filter->alpha(), RoomBackground::kFilterAlpha);
}

TEST_F(RoomBackgroundTest, TheFilterIsTheQuestsColourElseOneOfTheRoomsElseAShadow) {
  const struct {
    const char* what;
    std::string room;
    // No value means that the match has no quest, and an empty string means a quest without a
    // colour. Both must fall through to the room's colours.
    std::optional<std::string> questFilter;
    bool boss;
    std::set<std::string> colours;  // any of them; empty for a shadow
    std::string fill;
  } cases[] = {
      {"the quest's own", "paris", "black_1", false, {"black_1"}, "gradient"},
      {"the quest's own in a boss battle", "kyoto", "blue_3", true, {"blue_3"}, "gradient"},
      {"the room's only one", "kyoto", std::nullopt, false, {"purple_1"}, "gradient"},
      {"one of the room's", "new_york", "", false, {"blue_3", "black_1", "blue_5"}, "gradient"},
      {"a room without colours", "world", std::nullopt, false, {}, RoomBackground::kShadow},
      {"a boss battle without a colour", "taipei", "", true, {}, RoomBackground::kBossShadow},
      {"a colour with no gradient", "world", "no_such_gradient", false, {}, RoomBackground::kShadow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    w.game->rule.room = c.room;
    w.game->isBossBattle = c.boss;
    // The game record is shared by all cases, so a quest left from the previous one would decide
    // this filter too.
    w.game->quest = nullptr;
    if (c.questFilter) quest(*c.questFilter);
    auto bg = background();
    bg->show();
    EXPECT_EQ(filterFill(*bg), c.fill);
    if (c.colours.empty()) {
      // The name stays empty for a shadow, even in the case where the quest asked for a colour
      // that has no gradient.
      EXPECT_EQ(bg->filterName, "");
    } else {
      EXPECT_TRUE(c.colours.count(bg->filterName)) << bg->filterName;
    }
    bg->removeSelf();
  }
}

TEST_F(RoomBackgroundTest, TheRoomsColoursAreDrawnAtRandom) {
  w.game->rule.room = "new_york";
  std::set<std::string> drawn;
  // With three equally likely colours, one given colour would be missed by 30 draws with a chance
  // of (2/3)^30, about 5 in a million. The seeds are fixed, so the outcome is the same on each
  // run.
  for (int seed = 1; seed <= 30; ++seed) {
    w.seed(static_cast<std::uint64_t>(seed));
    auto bg = background();
    bg->show();
    drawn.insert(bg->filterName);
    bg->removeSelf();
  }
  EXPECT_EQ(drawn, (std::set<std::string>{"blue_3", "black_1", "blue_5"}));
}

TEST_F(RoomBackgroundTest, ShakeJoltsTheSceneDownAndSpringsItBack) {
  // The jolt moves the background's parent, not the background. A group of its own keeps the
  // movement apart from the test scene and lets both positions be checked.
  auto holder = std::make_shared<eng::Group>();
  w.scene->insert(holder);
  auto bg = w.make<RoomBackground>("ui.room.bg", Json::object(), holder.get());
  bg->shake(10);
  // No frame has passed yet, so the full offset must be applied within the call itself.
  EXPECT_DOUBLE_EQ(holder->y(), 10);
  EXPECT_DOUBLE_EQ(bg->y(), 0);
  w.advance(100);
  EXPECT_NE(holder->y(), 10);
  w.advance(150);
  EXPECT_DOUBLE_EQ(holder->y(), 0);
  // The second argument stretches the return. After 250 ms the default jolt was already home,
  // while this one must still be moving and arrive by 450 ms.
  bg->shake(5, 400);
  w.advance(250);
  EXPECT_NE(holder->y(), 0);
  w.advance(200);
  EXPECT_DOUBLE_EQ(holder->y(), 0);
}

class RoomWeatherTest : public RoomBackgroundTest {
 protected:
  static int particlesOf(const std::string& emitter) {
    const eng::Emitter* e = eng::Fx::find(emitter);
    // A missing emitter gives -1, so it cannot be mistaken for one that exists but has no
    // particles yet.
    return e ? e->particleCount() : -1;
  }
};

TEST_F(RoomWeatherTest, EachWeatherBuildsItsWidgetAndStartsOnShow) {
  const struct {
    const char* name;
    const char* emitter;  // "" for the grid
    double direction;
  } cases[] = {{"cloud", "emtRoomBgCloud", 120}, {"rain", "emtRoomBgRain", 170}, {"snow", "emtRoomBgSnow", 180},
               {"storm", "emtRoomBgStorm", 120}, {"grid", "", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The seed makes the particles' random values repeat from run to run.
    w.seed(7);
    auto bg = background();
    bg->setEffect(std::string(c.name));
    ASSERT_TRUE(bg->stageEffect);
    EXPECT_EQ(bg->stageEffect->id(), "stageEffect");
    bg->show();
    // The weather was set before show, yet the picture must end up beneath it. Otherwise the
    // picture would cover the weather.
    EXPECT_EQ(bg->child(1), bg->picture);
    EXPECT_EQ(bg->child(2), bg->stageEffect);  // above the picture, below the filter
    w.advance(2000);
    if (*c.emitter) {
      const eng::Emitter* e = eng::Fx::find(c.emitter);
      ASSERT_TRUE(e);
      EXPECT_TRUE(e->running());
      EXPECT_DOUBLE_EQ(e->rotation(), c.direction);
      EXPECT_GT(e->particleCount(), 0);
    } else {
      auto grid = std::dynamic_pointer_cast<GridWeather>(bg->stageEffect);
      ASSERT_TRUE(grid);
      const eng::Paint& p = grid->grid->fill();
      ASSERT_EQ(p.kind, eng::Paint::Kind::Image);
      EXPECT_EQ(p.image.file, GridWeather::kImage);
      EXPECT_EQ(p.image.wrap, eng::TextureWrap::Repeat);
      EXPECT_DOUBLE_EQ(p.image.scaleX, 0.1);
      EXPECT_DOUBLE_EQ(p.image.scaleY, 0.07);
      EXPECT_EQ(grid->grid->blendMode(), eng::BlendMode::Add);
      EXPECT_DOUBLE_EQ(grid->grid->alpha(), 0.5);
      ASSERT_TRUE(grid->grid->mask());
      EXPECT_EQ(grid->grid->mask()->file, GridWeather::kMask);
      EXPECT_DOUBLE_EQ(grid->grid->mask()->scaleY, 1.5);
    }
    bg->removeSelf();
    if (*c.emitter) {
      EXPECT_EQ(eng::Fx::find(c.emitter), nullptr);  // removal deletes the emitter
    }
  }
}

TEST_F(RoomWeatherTest, TheRainIsTintedTurnedAndNamed) {
  auto bg = background();
  bg->setEffect(std::string("rain"));
  bg->show();
  w.advance(1500);
  EXPECT_GT(particlesOf("emtRoomBgRain"), 20);
  for (const char* type : {"weather_rain", "weather_rain_distance"}) {
    SCOPED_TRACE(type);
    const eng::ParticleProps* p = eng::Fx::typeProps(type);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->colorStart, (eng::Color{0.39, 0.39, 0.49, 1}));
    EXPECT_TRUE(p->faceMotion);
    // The anchor is 96 / 256 = 0.375 of the particle's height from its top, so a drop is placed by
    // a point above its middle.
    EXPECT_DOUBLE_EQ(p->anchorY, 96.0 / 256);
    EXPECT_EQ(p->blend, eng::BlendMode::Screen);
  }
  // Falling: every drop moves downward, a little to the left (170 degrees from straight up).
  for (const eng::Particle& drop : eng::Fx::find("emtRoomBgRain")->particles()) {
    // Y grows downward, so a positive vy is a fall.
    EXPECT_GT(drop.vy, 0);
    EXPECT_LT(drop.vx, drop.vy);
  }
  // The type's properties may be null when the snow type was never loaded, so the pointer is
  // tested before it is read. In that case the expectation holds as well.
  EXPECT_FALSE(eng::Fx::typeProps("weather_snow") && eng::Fx::typeProps("weather_snow")->followEmitterTurn);
}

TEST_F(RoomWeatherTest, TheSnowsFieldGoesWithIt) {
  auto bg = background();
  bg->setEffect(std::string("snow"));
  bg->show();
  w.advance(500);
  EXPECT_FALSE(eng::Fx::typeProps("weather_snow")->followEmitterTurn);
  // The field's name is taken while the snow lives.
  EXPECT_FALSE(eng::Fx::createField(SnowWeather::kField, 0, 0, 1, 1, 0));
  bg->setEffect(std::string("normal"));
  EXPECT_FALSE(bg->stageEffect);
  EXPECT_TRUE(eng::Fx::createField(SnowWeather::kField, 0, 0, 1, 1, 0));
  // The successful probe took the name itself, so the field is deleted again to leave nothing
  // behind.
  eng::Fx::deleteField(SnowWeather::kField);
  // A weather set after the show goes right above the picture, not under it.
  bg->setEffect(std::string("rain"));
  EXPECT_EQ(bg->child(1), bg->picture);
  EXPECT_EQ(bg->child(2), bg->stageEffect);
}

TEST_F(RoomWeatherTest, TheGridSweepsFirstAfter5500MsAndStopsWhenRemoved) {
  auto bg = background();
  bg->setEffect(std::string("grid"));
  auto grid = std::dynamic_pointer_cast<GridWeather>(bg->stageEffect);
  ASSERT_TRUE(grid);
  bg->show();
  // The mask travels from this offset below the centre to the same distance above it, where the
  // sweep ends.
  const double below = H() / 2 + GridWeather::kBeyond;
  // The running times are 5400 ms before the first sweep, 5600 just after its start, 8100 near the
  // middle, 10600 at its end and 11200 inside the second. Changing one advance shifts all the
  // later checks.
  w.advance(5400);
  EXPECT_EQ(grid->sweeps(), 0);
  w.advance(200);
  EXPECT_EQ(grid->sweeps(), 1);
  EXPECT_GT(grid->grid->mask()->offsetY, below - 20);
  w.advance(2500);
  EXPECT_NEAR(grid->grid->mask()->offsetY, 0, 20);  // halfway up
  w.advance(2500);
  EXPECT_NEAR(grid->grid->mask()->offsetY, -below, 1e-9);
  w.advance(600);
  EXPECT_EQ(grid->sweeps(), 2);
  bg->setEffect(std::string("clear"));
  // 12 seconds would have brought further sweeps. The test's own pointer keeps the removed grid
  // alive so that its counter can still be read.
  w.advance(12000);
  EXPECT_EQ(grid->sweeps(), 2);
}

TEST_F(RoomWeatherTest, TheNameDecidesTheWeather) {
  const struct {
    const char* what;
    std::string room;
    std::optional<std::string> name;
    std::string weather;  // the built module's emitter or "grid"; "" for none
  } cases[] = {
      {"the room's own: xmas", "xmas", std::nullopt, "emtRoomBgSnow"},
      {"the room's own: moon", "moon", std::nullopt, "emtRoomBgCloud"},
      {"the room's own: halloween", "halloween", "", "emtRoomBgCloud"},
      {"the room's own: world", "world", std::nullopt, "grid"},
      {"the match's weather over the room's", "world", "rain", "emtRoomBgRain"},
      {"normal", "world", "normal", ""},
      {"an unknown name", "world", "fog", ""},
      {"a path", "world", "../../dialog.alert", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    w.game->rule.room = c.room;
    auto bg = background();
    // Counted before the weather is set, so an equal count shows that a refused name left no stray
    // child behind.
    const int before = bg->childCount();
    bg->setEffect(c.name);
    if (c.weather.empty()) {
      EXPECT_FALSE(bg->stageEffect);
      EXPECT_EQ(bg->childCount(), before);
    } else if (c.weather == "grid") {
      EXPECT_TRUE(std::dynamic_pointer_cast<GridWeather>(bg->stageEffect));
    } else {
      // The particle weathers share one class, so the cast alone does not tell them apart and the
      // emitter's name has to.
      auto particles = std::dynamic_pointer_cast<ParticleWeather>(bg->stageEffect);
      ASSERT_TRUE(particles);
      EXPECT_EQ(particles->emitterName(), c.weather);
    }
    bg->removeSelf();
  }
}

TEST_F(RoomWeatherTest, NoNameKeepsTheCurrentWeatherInARoomWithoutOne) {
  w.game->rule.room = "kyoto";  // a stage room: no effect
  auto bg = background();
  bg->setEffect(std::string("storm"));
  // Kept so that the same widget can be recognised after the nameless call, and its removal
  // confirmed once the set has dropped it.
  auto storm = bg->stageEffect;
  bg->setEffect();
  EXPECT_EQ(bg->stageEffect, storm);
  bg->setEffect(std::string("fog"));  // any other name removes it and builds nothing
  EXPECT_FALSE(bg->stageEffect);
  EXPECT_TRUE(storm->isRemoved());
}

}  // namespace
