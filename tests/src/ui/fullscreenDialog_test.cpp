// The full-screen chrome on an overlay of its own: resting places by screen, the quick and the
// animated entry, the close button with and without the owner's hook (by tap, back key and
// backdrop), the content band, the wallet and the message.
#include <gtest/gtest.h>

#include "engine/core/device.hpp"
#include "lib/ui_core.hpp"
#include "src/ui/fullscreenDialog.hpp"
#include "src/ui/smallGemCoin.hpp"
#include "tests/src/ui/widget_world.hpp"

namespace {

using namespace morvane;

// Puts the chrome on an overlay and checks where its parts rest, how they enter and leave, and
// what a close leads to. `owner` has to run before `open`, because it registers the module whose
// factory builds the scene, the chrome and the listeners. The factory stores the new chrome in
// `chrome`, so that field follows the latest build, and the hook counts its calls in `hookCalls`.
// `isOpen` then tells whether a close hid the owner.
class FullscreenDialogTest : public ::testing::Test {
 protected:
  morvane::testing::WidgetWorld w;
  std::shared_ptr<FullscreenDialog> chrome;
  int hookCalls = 0;
  // The scene name holds dots itself, so it is quoted where a part's name follows, as in
  // 'src.t.fs'.btnClose.
  static constexpr const char* kOwner = "'src.t.fs'";


  // The owner "t.fs": the chrome built with `options`; with `hook` it defines onFullscreenDialogClose.
  void owner(Json options, bool hook) {
    // `options` and `hook` are captured by value because the factory runs after `owner` has
    // returned.
    registerSceneModule("src.t.fs", [this, options, hook] {
      ScenePtr s = w.sb.board.newScene();
      s->isAutoRemove = true;
      chrome = w.make<FullscreenDialog>("ui.fullscreenDialog", options, s.get());
      s->on("beforeEnter", [](Scene& scene, const SceneParams& p) {
        // `open` passes null data by default, and the object check keeps `value` from being called
        // on it. The flag is written on each entry, so a quick show does not carry over to a later
        // normal one.
        setQuickShow(scene, p.data.is_object() && p.data.value("isQuickShow", false));
      });
      if (hook) s->on("onFullscreenDialogClose", [this](Scene&) { ++hookCalls; });
      return s;
    });
  }
  ScenePtr open(Json data = nullptr) {
    ScenePtr s = w.sb.board.showOverlay("t.fs", SceneParams{.data = std::move(data)});
    w.sb.settle();
    return s;
  }
  // A scene that is missing or still in transition counts as not open, so callers settle the board
  // first.
  bool isOpen() const {
    ScenePtr s = w.sb.board.getScene("t.fs");
    return s && s->lifecycle == SceneDef::shown;
  }
};

TEST_F(FullscreenDialogTest, RestingPlacesFollowTheScreen) {
  const struct {
    int pw, ph;
    double topOffset, yButton;
  } screens[] = {
      {640, 960, 40, 200},   // 320 x 480
      {640, 1136, 40, 210},  // 320 x 568: content over 550 high
      {768, 1024, 20, 200},  // wide
  };
  for (const auto& s : screens) {
    SCOPED_TRACE(std::to_string(s.pw) + "x" + std::to_string(s.ph));
    eng::device().setPixelSize(s.pw, s.ph);
    // The helpers must be loaded after the new size is set, since TOP is read from them below.
    loadScreenHelpers([](const std::string&) {});
    auto c = w.make<FullscreenDialog>("ui.fullscreenDialog");
    EXPECT_DOUBLE_EQ(c->yTop, TOP(s.topOffset, "safe"));
    EXPECT_DOUBLE_EQ(c->yButton, s.yButton);
    // With yTop at -200 and yButton at 200, the band is 200 + 200 - 30 = 370 high and its y is
    // -100 + 97 = -3.
    EXPECT_DOUBLE_EQ(c->rectHit->height(), c->yButton - c->yTop - 30);
    EXPECT_DOUBLE_EQ(c->rectHit->y(), c->yTop / 2 + 97);
    c->removeSelf();
  }
}

TEST_F(FullscreenDialogTest, AQuickShowIsInPlaceAtOnceAndANormalOneSlidesIn) {
  owner(Json{{"title", "商店"}}, false);
  w.sb.board.showOverlay("t.fs", SceneParams{.data = Json{{"isQuickShow", true}}});
  // Two steps are too few for the slide, so finding the parts at rest here shows that nothing was
  // animated.
  w.sb.driver.step(2);
  EXPECT_DOUBLE_EQ(chrome->title->y(), chrome->yTop);
  EXPECT_DOUBLE_EQ(chrome->title->alpha(), 1);
  EXPECT_DOUBLE_EQ(chrome->btnClose->y(), chrome->yButton);
  EXPECT_DOUBLE_EQ(chrome->bgbg->alpha(), 1);
  w.sb.settle();
  w.sb.board.hideOverlay("t.fs");
  w.sb.settle();

  // No data is passed this time, so the entry listener sets the quick flag to false and the slide
  // runs.
  w.sb.board.showOverlay("t.fs");
  w.sb.driver.step(2);
  EXPECT_LT(chrome->title->y(), chrome->yTop - 25) << "the title bar comes down from the top";
  EXPECT_LT(chrome->title->alpha(), 0.5);
  EXPECT_GT(chrome->btnClose->y(), chrome->yButton + 50) << "the close button comes up from the bottom";
  EXPECT_LT(chrome->bgbg->alpha(), 0.5);
  // Both slides and the fade must have ended by now, because the values below are compared
  // exactly.
  w.sb.driver.advance(450);
  EXPECT_DOUBLE_EQ(chrome->title->y(), chrome->yTop);
  EXPECT_DOUBLE_EQ(chrome->btnClose->y(), chrome->yButton);
  EXPECT_DOUBLE_EQ(chrome->bg->alpha(), 1);
  EXPECT_EQ(chrome->titleLabel->text(), "商店");
}

TEST_F(FullscreenDialogTest, CloseTapBackKeyAndBackdropAllPressTheCloseButton) {
  const struct {
    const char* how;
    bool hook;
  } cases[] = {{"close", false}, {"back", false}, {"backdrop", false}, {"close", true}, {"back", true}, {"backdrop", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.how) + (c.hook ? " with the owner's hook" : ""));
    hookCalls = 0;
    // The module is registered anew for each row, so its factory carries that row's choice of
    // hook.
    owner(Json::object(), c.hook);
    open();
    ASSERT_TRUE(isOpen());
    if (std::string(c.how) == "close") {
      EXPECT_TRUE(w.sb.driver.tap(std::string(kOwner) + ".btnClose"));
    } else if (std::string(c.how) == "back") {
      // The single `|` evaluates both sides, whereas `||` would skip one half of the key press
      // once the other was consumed.
      EXPECT_TRUE(w.sb.driver.key("back", "down") | w.sb.driver.key("back", "up")) << "the key is consumed";
    } else {
      // Below the close button: the backdrop, outside the content band.
      const eng::Bounds b = w.sb.driver.bounds(std::string(kOwner) + ".bg");
      EXPECT_TRUE(w.sb.driver.tap(0, b.yMax - 4));
    }
    w.sb.settle();
    EXPECT_TRUE(w.played("click_2"));
    EXPECT_EQ(hookCalls, c.hook ? 1 : 0);
    EXPECT_EQ(isOpen(), c.hook) << "without the hook the owner is hidden";
    if (c.hook) {
      EXPECT_TRUE(chrome->btnClose->cover()) << "the close button keeps its pressed look";
      // With a hook the chrome leaves closing to the owner, so the test hides the overlay itself
      // before the next row opens it.
      w.sb.board.hideOverlay("t.fs");
      w.sb.settle();
    }
  }
}

TEST_F(FullscreenDialogTest, TheContentBandSwallowsTapsAndTheWalletAndMessageSitInTheTitleBar) {
  owner(Json{{"smallGemCoin", true}, {"noShowShop", true}, {"msg", "已蒐集 3 套"}}, false);
  open();
  EXPECT_TRUE(w.sb.driver.tap(0, 0)) << "a tap in the content band is taken";
  w.sb.settle();
  EXPECT_TRUE(isOpen());

  auto wallet = std::dynamic_pointer_cast<SmallGemCoin>(chrome->smallGemCoin);
  ASSERT_TRUE(wallet);
  EXPECT_TRUE(wallet->noShowShop()) << "the chrome passes its noShowShop on";
  // As a child of the title bar the wallet moves and fades with it.
  EXPECT_EQ(chrome->smallGemCoin->parent(), chrome->title.get());

  ASSERT_TRUE(chrome->lblMsg);
  // The pointer is kept to show that the label object stays the same, which the text alone could
  // not tell.
  const auto first = chrome->lblMsg;
  chrome->setMsg("已蒐集 4 套");
  EXPECT_EQ(chrome->lblMsg, first) << "later calls replace the text of the one label";
  EXPECT_EQ(chrome->lblMsg->text(), "已蒐集 4 套");

  w.sb.board.hideOverlay("t.fs");
  // Two steps catch the exit while it is still running, and the fixture's pointer keeps the chrome
  // readable.
  w.sb.driver.step(2);
  EXPECT_FALSE(chrome->rectHit->isVisible()) << "the band goes first on exit";
}

}  // namespace
