// The shared UI effects: the resource refresh of open dialogs and the status bar, flights with
// their trails, floating rewards, the small animations and the layout tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/core/device.hpp"
#include "engine/display/shapes.hpp"
#include "engine/render/renderer.hpp"
#include "lib/_APP.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/_SCROLLVIEW.hpp"
#include "lib/ui_core.hpp"
#include "src/data/avatar.hpp"
#include "src/ext/_UTIL.hpp"
#include "tests/harness/error_text.hpp"
#include "tests/src/ext/effects_fixture.hpp"

namespace {

using namespace morvane;
using morvane::testing::EffectsWorld;
using morvane::testing::errorOf;

// Ownership is shared with the parent group, so a caller may drop the result and the rectangle
// stays displayed.
std::shared_ptr<eng::Rect> box(eng::Group* parent, double x = 0, double y = 0) {
  auto r = std::make_shared<eng::Rect>(10, 10);
  parent->insert(r);
  r->setPosition(x, y);
  return r;
}

// ---------------------------------------------------------------- tables

TEST(SharedEffects, SectorPositions) {
  using P = std::vector<SectorPosition>;
  // The layout for six is also the fallback: 0, 9 and -2 get it just as 6 does, so callers receive
  // six places for a count outside 1 to 5 and must not assume one place per item.
  const P six = {{-13, 0, -30}, {-6, -3, -20}, {-3, -5, -5}, {3, -5, 5}, {6, -3, 20}, {13, 0, 30}};
  const std::vector<std::pair<int, P>> cases = {
      {0, six},
      {1, {{0, 0, 0}}},
      {2, {{-5, 0, -10}, {5, 0, 10}}},
      {3, {{-7, 0, -10}, {0, -3, 0}, {7, 0, 10}}},
      {4, {{-10, 0, -20}, {-3, -3, -10}, {3, -3, 10}, {10, 0, 20}}},
      {5, {{-10, 0, -25}, {-3, -3, -15}, {0, -5, 0}, {3, -3, 15}, {10, 0, 25}}},
      {6, six},
      {9, six},
      {-2, six},
  };
  for (const auto& [count, want] : cases) EXPECT_EQ(Util::getSectorPosition(count), want) << count;
}

// Five colours are known by name. Orange, gray and white are not among them and get the same ring
// as red, which is the default.
TEST(SharedEffects, AvatarRingColours) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"red", "#A93430"},    {"blue", "#3A86C5"},   {"green", "#57A666"}, {"orange", "#A93430"},
      {"purple", "#745CA4"}, {"yellow", "#FFF054"}, {"gray", "#A93430"},  {"white", "#A93430"},
  };
  for (const auto& [model, ring] : cases) {
    data::AvatarRecord avatar;
    avatar.model.color = model;
    EXPECT_EQ(Util::getAvatarRingColor(&avatar), ring) << model;
  }
  // An avatar without a model colour and a null avatar both end at the default ring, so callers
  // need not test for either.
  data::AvatarRecord noModel;
  EXPECT_EQ(Util::getAvatarRingColor(&noModel), "#A93430");
  EXPECT_EQ(Util::getAvatarRingColor(nullptr), "#A93430");
}

TEST(SharedEffects, FillsAndEmitterCleanUp) {
  EffectsWorld w;
  auto r = box(w.ui.scene.get());
  Util::fillBackgroundColor(*r, "green_1");
  EXPECT_EQ(r->fill().kind, eng::Paint::Kind::Gradient);
  // An unknown gradient name raises an error, unlike an unknown emitter name below, which passes
  // silently.
  EXPECT_EQ(errorOf([&] { Util::fillBackgroundColor(*r, "no_such_gradient", "lr"); }),
            "[fillGradient] unknown gradient: no_such_gradient");

  ASSERT_TRUE(eng::Fx::createEmitter("emtTest", 0, 0, 0, false, true, false));
  ASSERT_TRUE(eng::Fx::attach("emtTest", "bank_flare", 200, 99999, 0));
  eng::Fx::start("emtTest");
  w.advance(200);
  // There must be living particles first, or the zero after clearEmitter would prove nothing.
  ASSERT_GT(eng::Fx::find("emtTest")->particleCount(), 0);
  // Clearing stops the emitter and drops its particles at once but keeps it under its name;
  // deleting is what makes find return null.
  Util::clearEmitter("emtTest");
  EXPECT_EQ(eng::Fx::find("emtTest")->particleCount(), 0);
  EXPECT_FALSE(eng::Fx::find("emtTest")->running());
  Util::deleteEmitter("emtTest");
  EXPECT_EQ(eng::Fx::find("emtTest"), nullptr);
  Util::clearEmitter("emtTest");  // unknown names are ignored
  Util::deleteEmitter("emtTest");
}

// ---------------------------------------------------------------- resource displays

std::vector<std::string> refreshed;

// Offers both ways of refreshing, so the entry it leaves tells which one wins: the refresh is
// expected to use updateSafeInfo and not call update as well.
struct SafeDialog : Scene, HasUpdateSafeInfo, HasResourceUpdate {
  using Scene::Scene;
  void updateSafeInfo() override { refreshed.push_back(id() + ":safe"); }
  void update() override { refreshed.push_back(id() + ":update"); }
};
// Not a scene and so without an id; the owner's name marks its entries.
struct Frame : HasResourceUpdate {
  std::string owner;
  void update() override { refreshed.push_back(owner + ":frame"); }
};
struct FramedDialog : Scene, HasFullscreenDialog, HasResourceUpdate {
  using Scene::Scene;
  std::unique_ptr<Frame> frame;
  // Null until a frame has been built. The refresh must then fall back to the dialog's own update,
  // which is the `itemList` case below.
  HasResourceUpdate* fullscreenDialog() override { return frame.get(); }
  void update() override { refreshed.push_back(id() + ":update"); }
};
struct WalletDialog : Scene, HasResourceUpdate {
  using Scene::Scene;
  void update() override { refreshed.push_back(id() + ":update"); }
};
struct StatusBar : eng::Group, HasStatusBarUpdate {
  // Notes whether the bar was told to show the new amounts immediately or to roll towards them.
  void update(bool now) override { refreshed.push_back(now ? "bar:now" : "bar:roll"); }
};

TEST(SharedEffects, UpdateAllResourceInfo) {
  EffectsWorld w;
  refreshed.clear();
  Util& util = loadUtil();
  util.updateAllResourceInfo();  // no dialog, no status bar
  EXPECT_TRUE(refreshed.empty());

  auto bar = std::make_shared<StatusBar>();
  storyboard().getLayer("hud")->insert(bar);
  // The refresh finds the bar through this global; before it is set, the call above does nothing
  // and raises no error.
  globals().global("_STATUSBAR", eng::DisplayPtr(bar));
  util.updateAllResourceInfo();
  EXPECT_EQ(refreshed, std::vector<std::string>{"bar:now"}) << "no dialog: only the status bar";

  Storyboard& board = storyboard();
  // Registering creates nothing: the factory runs when loadScene asks for the id. That lets
  // `buyBooster` be registered and yet stay out of the refresh.
  registerSceneModule("src.dialog.safeList", [&] { return board.newScene<SafeDialog>(); });
  registerSceneModule("src.dialog.profile", [&] {
    auto s = board.newScene<FramedDialog>();
    s->frame = std::make_unique<Frame>();
    s->frame->owner = "profile";
    return s;
  });
  registerSceneModule("src.dialog.itemList", [&] { return board.newScene<FramedDialog>(); });  // no frame yet
  registerSceneModule("src.dialog.useTicket", [&] { return board.newScene<WalletDialog>(); });
  registerSceneModule("src.dialog.buyBooster", [&] { return board.newScene<WalletDialog>(); });
  registerSceneModule("src.dialog.shop", [&] { return board.newScene<Scene>(); });  // none of them
  for (const char* id : {"dialog.useTicket", "dialog.safeList", "dialog.itemList", "dialog.profile", "dialog.shop"})
    board.loadScene(id);  // "dialog.buyBooster" is not loaded
  // Drops whatever loading the dialogs may have noted, so the list below belongs to one refresh.
  refreshed.clear();
  util.updateAllResourceInfo();
  // The order is the refresh's own: useTicket was loaded first but comes last of the dialogs, and
  // the status bar closes the list. Profile is refreshed through its frame instead of its own
  // update, and shop offers no way to be refreshed, so it is passed over without an error.
  EXPECT_EQ(refreshed, (std::vector<std::string>{"profile:frame", "src.dialog.itemList:update",
                                                 "src.dialog.safeList:safe", "src.dialog.useTicket:update",
                                                 "bar:now"}));

  // A change of coins reaches the refresh through `_USER`.
  User& user = w.withUser();
  refreshed.clear();
  user.call("add", Json::array({"coin", 10}));
  // The bar is the last thing a refresh touches, so finding its entry at the end shows that the
  // refresh ran through.
  EXPECT_EQ(refreshed.back(), "bar:now");
}

// ---------------------------------------------------------------- fly

TEST(SharedEffects, CoinFlightWithItsTrail) {
  EffectsWorld w;
  Util& util = loadUtil();
  int completed = 0;
  eng::Group* hud = storyboard().getLayer("hud");
  // No parent is given, so the flying picture lands in the `hud` layer, and its trail is put in
  // the same group.
  auto coin = std::dynamic_pointer_cast<eng::Sprite>(
      util.fly("coin", {.x1 = -100, .y1 = 100, .x2 = 120, .y2 = -200, .onComplete = [&] { ++completed; }}));
  ASSERT_TRUE(coin);
  EXPECT_EQ(coin->parent(), hud);
  EXPECT_DOUBLE_EQ(coin->xScale(), 0.35);
  EXPECT_TRUE(coin->isPlaying());
  // Trails are named by the flight number, so the first flight of this world owns emtGoldFlare1.
  const eng::Emitter* trail = eng::Fx::find("emtGoldFlare1");
  ASSERT_TRUE(trail);
  EXPECT_TRUE(trail->running());
  EXPECT_EQ(trail->group()->parent(), hud);
  const auto types = trail->attachedTypes();
  ASSERT_EQ(types.size(), 1u);
  EXPECT_EQ(types[0].type, "fly_coin_gold_flare");
  // The rate may differ from run to run, so its range is checked and not one value.
  EXPECT_GE(types[0].rate, 1);
  EXPECT_LE(types[0].rate, 3);
  EXPECT_EQ(types[0].duration, 99999);
  w.advance(500);
  EXPECT_NEAR(trail->x(), coin->x(), 40) << "the trail follows the coin";
  // Now 2100 ms in all, past the 2000 ms a flight may take when no time is given. Landing must
  // have called onComplete once and removed both the coin and its trail.
  w.advance(1600);
  EXPECT_EQ(completed, 1);
  EXPECT_TRUE(coin->isRemoved());
  EXPECT_EQ(eng::Fx::find("emtGoldFlare1"), nullptr);

  // A token at speed 2: the library takes the trail's time as game time and runs its clock faster.
  APP().speed = 2;
  util.fly("token", {.x2 = 10, .y2 = 10});
  const eng::Emitter* token = eng::Fx::find("emtGoldFlare2");
  ASSERT_TRUE(token);
  EXPECT_EQ(token->attachedTypes().at(0).type, "fly_token_flare");
  EXPECT_EQ(token->attachedTypes().at(0).duration, 99999);

  EXPECT_EQ(errorOf([&] { util.fly("gem"); }), "[_UTIL] resource: \"gem\" not found in _R");
  // The coin took number 1 and the token 2. The name is checked before the counter moves, so the
  // refused "gem" leaves no gap in the trail names.
  EXPECT_EQ(util.flightCounter(), 2) << "a refused text takes no number";
}

TEST(SharedEffects, FlightWithoutTimeLasts1700To2000) {
  EffectsWorld w;
  Util& util = loadUtil();
  constexpr int kFlights = 40;
  // -1 marks a flight that has not ended. It would become the minimum and fail the lower bound, so
  // a flight whose callback never came cannot go unnoticed.
  std::vector<double> ended(kFlights, -1);
  const double start = eng::engine().nowMs();
  // `i` is captured by value because the callbacks run long after the loop has moved on; `ended`
  // and `start` outlive the flights and are taken by reference.
  for (int i = 0; i < kFlights; ++i)
    util.fly(box(w.ui.scene.get()),
             {.x2 = 50, .y2 = 50, .onComplete = [&, i] { ended[i] = eng::engine().nowMs() - start; }});
  w.advance(2100);
  const auto [lo, hi] = std::minmax_element(ended.begin(), ended.end());
  EXPECT_GE(*lo, 1700);
  // An end is noticed at a frame, so it may come up to one frame after the drawn time.
  EXPECT_LE(*hi, 2000 + eng::kFrameMs);
  // The times may spread over 300 ms. Forty flights within 50 ms of each other would point to one
  // shared time rather than to chance.
  EXPECT_GT(*hi - *lo, 50) << "the time is drawn per flight";
  for (int i = 1; i <= kFlights; ++i)
    EXPECT_EQ(eng::Fx::find("emtGoldFlare" + std::to_string(i)), nullptr) << "a trail was left behind";
}

TEST(SharedEffects, The5001stFlightReusesTheFirstTrailName) {
  EffectsWorld w;
  Util& util = loadUtil();
  for (int i = 0; i < 5000; ++i) {
    auto r = box(w.ui.scene.get());
    util.fly(r, {.x2 = 1, .y2 = 1});
    // Removing the object ends its flight without waiting for time to pass, which keeps 5000
    // rounds quick and frees each trail name for reuse.
    r->removeSelf();  // its trail goes with it
  }
  EXPECT_EQ(util.flightCounter(), 5000);
  EXPECT_EQ(eng::Fx::find("emtGoldFlare5000"), nullptr);
  util.fly("coin", {.x2 = 0, .y2 = 0});
  // Numbers run from 1 to 5000 and then start again at 1. Names can repeat only because the trail
  // of an earlier flight is gone by then; a leftover one would collide here.
  EXPECT_EQ(util.flightCounter(), 1);
  const eng::Emitter* trail = eng::Fx::find("emtGoldFlare1");
  ASSERT_NE(trail, nullptr);
  EXPECT_TRUE(trail->running());
  // A second type here would mean that the coin's flare had been added to an emitter still
  // carrying the first flight's.
  ASSERT_EQ(trail->attachedTypes().size(), 1u) << "the coin's own trail under the first name";
  EXPECT_EQ(trail->attachedTypes()[0].type, "fly_coin_gold_flare");
}

TEST(SharedEffects, FlightWhoseParentIsRemovedLeavesNoEmitter) {
  EffectsWorld w;
  Util& util = loadUtil();
  auto dialog = std::make_shared<eng::Group>();
  storyboard().getLayer("overlay")->insert(dialog);
  int completed = 0;
  // With a parent given, the picture and its trail belong to the dialog and share its fate.
  util.fly("coin", {.parent = dialog.get(), .x2 = 100, .y2 = -100, .onComplete = [&] { ++completed; }});
  w.advance(300);
  ASSERT_NE(eng::Fx::find("emtGoldFlare1"), nullptr);
  dialog->removeSelf();  // the dialog closes mid-flight
  // Gone in the same moment, without a frame in between: the trail is cleaned up by the removal
  // and not by the end of the flight.
  EXPECT_EQ(eng::Fx::find("emtGoldFlare1"), nullptr);
  // Runs past the longest possible flight, so a late step or callback that brought the emitter
  // back would show.
  w.advance(2500);
  EXPECT_EQ(eng::Fx::find("emtGoldFlare1"), nullptr);
  // Whether an interrupted flight reports completion is left open; it must not do so twice.
  EXPECT_LE(completed, 1);
}

// ---------------------------------------------------------------- floating rewards

TEST(SharedEffects, FlyingItemsEvery700ms) {
  EffectsWorld w;
  w.withUser();
  Util& util = loadUtil();
  // The middle record names an unknown item on purpose: it must be skipped without an error and
  // without moving the third record forward.
  const Json records = Json::array({{{"type", "item"}, {"code", "coin"}, {"amount", 5}},
                                    {{"type", "item"}, {"code", "no_such_item"}, {"amount", 1}},
                                    {{"type", "item"}, {"code", "gem"}, {"amount", 3}}});
  util.showFlyingItem(records, 40, 10);
  // Reads the labels on the stage afresh at each call, so it tells which rewards are visible at
  // that time.
  auto texts = [] {
    std::vector<std::string> out;
    for (const auto& l : EffectsWorld::stageBitmapLabels()) out.push_back(l->text());
    return out;
  };
  using S = std::vector<std::string>;
  EXPECT_EQ(texts(), S{"x5"}) << "the first at once";
  auto first = EffectsWorld::stageBitmapLabels().at(0);
  // The parent comes as a raw pointer. Taking shared ownership keeps the group alive after it
  // leaves the stage, so that isRemoved can still be asked at the end.
  auto group = std::dynamic_pointer_cast<eng::Group>(first->parent()->shared_from_this());
  ASSERT_TRUE(group);
  EXPECT_EQ(group->parent(), &eng::stage());
  auto picture = group->children().at(0);
  EXPECT_NEAR(picture->xScale(), 0.7 * 0.7, 1e-9) << "0.7 of the coin picture's scale";
  EXPECT_NEAR(group->contentBounds().centre().x, 40, 0.5) << "picture and label centred on x";
  // The label is shifted right by half the picture's shown width, which makes room for the picture
  // while the pair as a whole stays centred.
  EXPECT_NEAR(first->x(), picture->width() * picture->xScale() / 2, 1e-9);
  w.advance(700);
  EXPECT_EQ(texts(), S{"x5"}) << "the second record cannot be described";
  // The rise is linear, 60 points in 1500 ms: after 700 ms it has covered 28, so the group stands
  // at 10 - 28 = -18.
  EXPECT_NEAR(group->y(), 10 - 60 * 700 / 1500.0, 1.5);
  w.advance(700);
  EXPECT_EQ(texts(), (S{"x5", "x3"})) << "the third still waits twice 700 ms";
  // 1550 ms after the start the first reward has used up its 1500 ms and is gone, while the third
  // has been up for just 150.
  w.advance(150);
  EXPECT_EQ(texts(), S{"x3"});
  EXPECT_TRUE(group->isRemoved());
}

TEST(SharedEffects, TextEntryIgnoresX) {
  EffectsWorld w;
  Util& util = loadUtil();
  // A single record may be given without an array around it.
  util.showFlyingItem({{"type", "text"}, {"value", "升級了"}}, 120, 30);
  std::shared_ptr<EffectLabel> label;
  for (const auto& c : eng::stage().children())
    if (auto l = std::dynamic_pointer_cast<EffectLabel>(c)) label = l;
  ASSERT_TRUE(label);
  // The 120 passed as x has no effect on a text: it stays at the centre, and y alone is used.
  EXPECT_EQ(label->x(), 0);
  EXPECT_EQ(label->y(), 30);
  EXPECT_EQ(label->opt().text, "升級了");
  EXPECT_EQ(label->opt().fontSize, getFontSize() - 1);
  EXPECT_EQ(label->opt().glowColor, 5);
  w.advance(1520);
  EXPECT_TRUE(label->isRemoved());
}

// ---------------------------------------------------------------- small animations

TEST(SharedEffects, BounceShakeAndTempLabel) {
  EffectsWorld w;
  Util& util = loadUtil();
  auto icon = box(w.ui.scene.get(), 0, -130);
  icon->setAlpha(0);
  // The rise goes to the given y in 300 ms and then settles 10 points lower, at -70, so the target
  // is the peak and not the resting place.
  util.bounceUp(icon, -80);
  w.advance(300 + eng::kFrameMs);
  EXPECT_NEAR(icon->y(), -80, 1);
  w.advance(500);
  EXPECT_DOUBLE_EQ(icon->y(), -70);
  EXPECT_DOUBLE_EQ(icon->alpha(), 0.9);

  util.shake(icon, 5, 200);
  // Shaking moves the icon by the full amount at once, -70 + 5 = -65, and has to return it to
  // where it stood, not to a fixed position.
  EXPECT_DOUBLE_EQ(icon->y(), -65);
  w.advance(250);
  EXPECT_DOUBLE_EQ(icon->y(), -70);

  util.showTempLabel("斷線");
  auto* overlay = storyboard().getLayer("overlay");
  ASSERT_EQ(overlay->childCount(), 1u);
  // Holds the label so that its removal can be checked after the layer has let go of it.
  auto label = overlay->children()[0];
  w.advance(250);
  EXPECT_NEAR(label->xScale(), 3, 0.2);
  w.advance(300);
  EXPECT_TRUE(label->isRemoved());
}

TEST(SharedEffects, ReflectSweepsTheMask) {
  EffectsWorld w;
  Util& util = loadUtil();
  auto r = std::make_shared<eng::Rect>(100, 40);
  w.ui.scene->insert(r);
  util.reflect(r, {.remove = true});
  ASSERT_TRUE(r->mask());
  // Half the height plus half the width times 0.58, then times 0.87: (20 + 29) * 0.87 = 42.63. The
  // factors are rounded values of 1 / tan 60° and sin 60°, so exact trigonometry would miss the
  // tolerance of 1e-9 here.
  const double d = (20 + 50 * 0.58) * 0.87;
  EXPECT_NEAR(r->mask()->offsetX, -d, 1e-9);
  EXPECT_EQ(r->mask()->rotation, -60);
  EXPECT_EQ(r->mask()->scaleY, 0.01);
  EXPECT_EQ(r->alpha(), 0.3);
  w.advance(600 + eng::kFrameMs);
  EXPECT_NEAR(r->mask()->scaleY, 0.12, 1e-3);
  w.advance(700);
  // The mask ends as far on the other side as it began, so the stripe has crossed the whole
  // rectangle before `remove` takes it away.
  EXPECT_NEAR(r->mask()->offsetX, d, 1e-9);
  EXPECT_TRUE(r->isRemoved());

  auto other = std::make_shared<eng::Rect>(100, 40);
  w.ui.scene->insert(other);
  util.reflect(other, {.angle = 30});
  // Another angle uses the real tangent: (20 + 50 / tan 30°) * 0.5, about 53.3. The 0.5 is sin
  // 30°.
  EXPECT_NEAR(other->mask()->offsetX, -(20 + 50 / std::tan(M_PI / 6)) * 0.5, 1e-9);
}

// ---------------------------------------------------------------- swipe back

// The shown scene "t.ui" covered by a full-screen rectangle, swiping back to "t.home".
struct SwipeWorld : EffectsWorld {
  // The base class is built before the members, so `ui` is ready when `scene` binds to it. The
  // reference does not keep the scene alive.
  Util& util = loadUtil();
  Scene& scene = *ui.scene;
  SwipeWorld() {
    ui.sb.scene("home");
    auto cover = std::make_shared<eng::Rect>(W(), H());
    scene.insert(cover);
    util.swipeBack(scene, nullptr, "t.home");
  }
  // Null as long as the back scene has not been loaded, which the first swipe test relies on.
  ScenePtr back() { return ui.sb.board.getScene("t.home"); }
  // The front of the display order is the scene being shown; ids there carry the "src." prefix.
  std::string mainScene() { return ui.sb.board.displayOrder.front(); }
  // Tells whether the touch was consumed, which is how the tests separate a swipe from a drag that
  // passes on.
  bool touch(eng::TouchPhase phase, double x, double y) { return ui.sb.driver.touch(phase, x, y); }
};

TEST(SharedEffects, SwipeBackSlowDragSnapsBackLocked) {
  SwipeWorld w;
  ASSERT_TRUE(w.back()) << "the back scene is loaded at once";
  EXPECT_TRUE(w.touch(eng::TouchPhase::Began, -100, 0));
  w.advance(100);
  EXPECT_TRUE(w.touch(eng::TouchPhase::Moved, -60, 3));
  // From -100 to -60 is 40 points to the right against 3 vertically, so the drag counts as
  // horizontal and the scene follows the finger.
  EXPECT_EQ(w.scene.x(), 40);
  EXPECT_TRUE(isSwipingBack(w.scene));
  EXPECT_TRUE(w.back()->isVisible());
  // The back scene sits one screen width to the left and moves along, so its right edge stays on
  // the shown scene's left edge.
  EXPECT_EQ(w.back()->x(), 40 - W());
  w.advance(400);
  // 900 points to the left of the start would give a negative position, which is clamped to 0; the
  // swipe stays open and the next move continues it.
  w.touch(eng::TouchPhase::Moved, -1000, 3);
  EXPECT_EQ(w.scene.x(), 0) << "kept between 0 and _W";
  w.touch(eng::TouchPhase::Moved, -40, 3);
  w.touch(eng::TouchPhase::Ended, -40, 3);  // 60 points in 500 ms: 0.12 a millisecond
  EXPECT_FALSE(isSwipingBack(w.scene));
  // The screen is locked while the scene slides home, so no new touch can interfere. Half way, at
  // 100 ms, the lock must still be there with the scene not yet at 0.
  EXPECT_TRUE(isScreenLocked());
  w.advance(100);
  EXPECT_TRUE(isScreenLocked());
  EXPECT_GT(w.scene.x(), 0);
  w.advance(120);
  EXPECT_FALSE(isScreenLocked());
  EXPECT_EQ(w.scene.x(), 0);
  EXPECT_EQ(w.back()->x(), -W());
  EXPECT_EQ(w.mainScene(), "src.t.ui");

  // A scene removed while it snaps back gives the lock back all the same.
  w.touch(eng::TouchPhase::Began, -100, 0);
  w.advance(500);
  w.touch(eng::TouchPhase::Moved, -50, 0);
  // 50 points in 500 ms is slow again, so the scene snaps back and the lock is taken for the
  // removal that follows.
  w.touch(eng::TouchPhase::Ended, -50, 0);
  ASSERT_TRUE(isScreenLocked());
  w.advance(50);
  w.scene.removeSelf();
  w.advance(300);
  EXPECT_FALSE(isScreenLocked());
}

TEST(SharedEffects, SwipeBackWithoutHorizontalTravelGoesNowhere) {
  SwipeWorld w;
  w.touch(eng::TouchPhase::Began, -100, 0);
  w.advance(100);
  // The touch began on the scene and belongs to it, but with no travel there is nothing to slide
  // back, so no lock may be taken.
  EXPECT_TRUE(w.touch(eng::TouchPhase::Ended, -100, 0)) << "consumed";
  EXPECT_FALSE(isScreenLocked());
  w.touch(eng::TouchPhase::Began, -100, 0);  // a vertical drag passes on and puts the scene back
  w.advance(100);
  // 4 points across against 80 down: the direction is vertical, so this move and the end of the
  // touch go to whatever lies below.
  EXPECT_FALSE(w.touch(eng::TouchPhase::Moved, -96, 80));
  EXPECT_FALSE(isSwipingBack(w.scene));
  EXPECT_FALSE(w.touch(eng::TouchPhase::Ended, -90, 120));
  w.advance(600);
  EXPECT_EQ(w.scene.x(), 0);
  EXPECT_FALSE(isScreenLocked());
  EXPECT_EQ(w.mainScene(), "src.t.ui");
  EXPECT_EQ(w.touch(eng::TouchPhase::Moved, 0, 0), false) << "a move without a began touch passes on";
}

TEST(SharedEffects, SwipeBackFastGoesBack) {
  SwipeWorld w;
  w.touch(eng::TouchPhase::Began, -100, 0);
  w.advance(50);
  w.touch(eng::TouchPhase::Moved, -20, 0);
  w.advance(50);
  // That is 1.2 points a millisecond, ten times the 0.12 of the slow drag, which snapped back. The
  // speed decides here, not reaching the far side.
  w.touch(eng::TouchPhase::Ended, 20, 0);  // 120 points in 100 ms
  // Lets the change of scene run to its end before the order of scenes and the lock are looked at.
  w.ui.sb.settle();
  EXPECT_EQ(w.mainScene(), "src.t.home");
  EXPECT_FALSE(isScreenLocked());
}

TEST(SharedEffects, SwipeBackOnAScrollView) {
  EffectsWorld w;
  Util& util = loadUtil();
  w.ui.sb.scene("home");
  Scene& scene = *w.ui.scene;
  auto view = SCROLLVIEW({.parent = &scene, .scene = w.ui.scene, .width = 300, .height = 256});
  view->wakeup();
  std::vector<std::string> heard;
  // Records which row lost its press, so the test can tell a press that was cancelled from one
  // that ended.
  view->onTouchCancel = [&](const RowEvent& e) { heard.push_back("cancel:" + e.target->id()); };
  // Eight rows of 60 make 480 points in a window of 256, so the list has something to scroll.
  for (int i = 0; i < 8; ++i) {
    auto row = std::make_shared<eng::Group>();
    auto cell = std::make_shared<eng::Rect>(300, 60);
    // The cell is placed by its centre, so 150 lets it cover the row from 0 to 300.
    cell->setX(150);
    row->insert(cell);
    set(row, {.y = i * 60.0 + 30, .id = "row" + std::to_string(i), .parent = view.get()});
    row->addListener("touch", view->rowListener());
  }
  // Passing the view lets the swipe cancel the row's press and put the list to sleep; the other
  // swipe tests pass null.
  util.swipeBack(scene, view, "t.home");
  auto touch = [&](eng::TouchPhase phase, double x, double y) { return w.ui.sb.driver.touch(phase, x, y); };

  // A horizontal drag that began on row 0 (its centre at stage y -98) cancels the row's press.
  touch(eng::TouchPhase::Began, 0, -98);
  w.advance(50);
  EXPECT_TRUE(touch(eng::TouchPhase::Moved, 30, -97));
  EXPECT_EQ(heard, std::vector<std::string>{"cancel:row0"});
  EXPECT_TRUE(view->isSleeping) << "the list stops scrolling while the scene moves";
  EXPECT_EQ(scene.x(), 30);
  w.advance(450);
  touch(eng::TouchPhase::Moved, 40, -97);
  EXPECT_EQ(scene.x(), 40);
  touch(eng::TouchPhase::Ended, 40, -97);  // 0.08 a millisecond: back into place
  EXPECT_TRUE(isScreenLocked());
  w.advance(220);
  EXPECT_FALSE(isScreenLocked());
  EXPECT_EQ(scene.x(), 0);
  // Once the scene is back in place the list is awake again and at rest, so it neither stays dead
  // nor drifts on from the drag.
  EXPECT_FALSE(view->isSleeping);
  EXPECT_TRUE(view->isScrollStop);
  // The end of the swipe must not reach the row as a second event after its cancel.
  EXPECT_EQ(heard.size(), 1u);

  // A vertical drag scrolls the list and leaves the scene where it is.
  touch(eng::TouchPhase::Began, 0, 20);
  for (int i = 1; i <= 4; ++i) {
    // A frame passes between the moves, so the list gets them as separate steps of a drag, 20
    // points each.
    w.ui.sb.driver.step();
    touch(eng::TouchPhase::Moved, 1, 20 - 20.0 * i);
  }
  touch(eng::TouchPhase::Ended, 1, -60);
  EXPECT_EQ(scene.x(), 0);
  // The finger went up 80 points, from 20 to -60. More than 40 is demanded instead of the exact
  // distance, as the list need not follow point for point.
  EXPECT_LT(view->_view->y(), -40);
  EXPECT_EQ(w.ui.sb.board.displayOrder.front(), "src.t.ui");

  // A tap on a row still reaches the list: its press ends there.
  w.advance(3000);  // the list comes to rest
  view->onTouchEnd = [&](const RowEvent& e) { heard.push_back("end:" + e.target->id()); };
  const int row = int((128 - view->_view->y()) / 60);  // the row at the window's middle
  // Turns the row's centre into a stage position. With the content at -80, for example, row is 208
  // / 60 = 3 and the centre lies at -128 + 180 + 30 - 80 = 2 when the view stands at 0. Computing
  // it keeps the tap on a row wherever the scroll came to rest.
  const double y = view->y() - 128 + row * 60 + 30 + view->_view->y();
  touch(eng::TouchPhase::Began, 0, y);
  w.advance(50);
  touch(eng::TouchPhase::Ended, 0, y);
  w.advance(200);
  EXPECT_EQ(heard.back(), "end:row" + std::to_string(row));
  EXPECT_FALSE(isScreenLocked());
}

// ---------------------------------------------------------------- screenshot

TEST(SharedEffects, Screenshot) {
  EffectsWorld w;
  w.withUser();
  eng::device().setBackgroundColor(0.12, 0.12, 0.17);
  eng::Renderer renderer;
  renderer.installHooks();
  Util& util = loadUtil();
  util.showFlyingItem(Json::array({{{"type", "item"}, {"code", "coin"}, {"amount", 1200}},
                                   {{"type", "item"}, {"code", "gem"}, {"amount", 15}},
                                   {{"type", "item"}, {"code", "exp"}, {"amount", 80}}}),
                      0, 60);
  w.advance(800);
  // Rewards start every 700 ms, so at 800 ms the coin and the gem are up and the third is still
  // waiting.
  EXPECT_EQ(EffectsWorld::stageBitmapLabels().size(), 2u);
  renderer.render(eng::stage(), true);
  const auto dir = std::filesystem::path(MORVANE_BUILD_DIR) / "screens";
  // Does nothing when the folder is already there, so repeated runs pass and overwrite the
  // picture.
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(renderer.screenshot((dir / "shared-effects.png").string()));
}

}  // namespace
