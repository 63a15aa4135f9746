/*
 * Checks how native alerts and web views are drawn over the game and how an open alert takes
 * touches away from it. Tests change the native state, render, and then read either the pixels of
 * the frame or the layout of the alert that was drawn. Touches enter through the window handlers,
 * which are bound to the same renderer, so a tap on a button uses coordinates taken from the last
 * drawn layout. A render is therefore needed between showing an alert and tapping it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/device.hpp"
#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "engine/render/renderer.hpp"
#include "engine/services/native.hpp"
#include "engine/services/web_view.hpp"
#include "engine/window/window.hpp"
#include "render_support.hpp"

namespace {

using eng::Bounds;
using eng::Point;

// A 320 x 480 frame, one pixel per content unit (frame, window and content points are the same),
// with the game as one full-screen rect that records the touches reaching it.
class RenderNative : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::device().setPixelSize(320, 480);
    renderer.installHooks();
    auto game = std::make_shared<eng::Rect>(320, 480);
    game->setFill(eng::Paint::solid({0.9, 0.8, 0.3, 1}));
    // The phases are recorded as names in order of arrival, so a test can tell a touch that ended
    // from one that was cancelled.
    game->addListener("touch", [this](eng::Event& e) {
      gameTouches.push_back(eng::touchPhaseName(e.as<eng::TouchEvent>()->phase));
      return true;
    });
    eng::stage().insert(game);
  }

  // The result is true when a new frame was drawn and false when nothing had changed, which lets
  // tests check what triggers a redraw.
  bool render() { return renderer.render(eng::stage()); }
  // Takes a snapshot to compare later frames with. It renders first, so pending changes are used
  // up and an immediate second render returns false.
  eng::Surface copyFrame() {
    render();
    eng::Surface copy = eng::makeSurface(320, 480);
    eng::Cairo cr(cairo_create(copy.get()));
    cairo_set_source_surface(cr.get(), renderer.frame(), 0, 0);
    cairo_paint(cr.get());
    return copy;
  }
  eng::Rgba at(double x, double y) {
    eng::PixelView px(renderer.frame());
    return px.straight(static_cast<int>(x), static_cast<int>(y));
  }
  // Pixels of the frame inside `box` for which `pick` holds.
  int count(const Bounds& box, const std::function<bool(const eng::Rgba&)>& pick) {
    // The upper bounds are exclusive: a box from x = 40 to 280 covers columns 40 to 279.
    eng::PixelView px(renderer.frame());
    int n = 0;
    for (int y = static_cast<int>(box.yMin); y < static_cast<int>(box.yMax); ++y)
      for (int x = static_cast<int>(box.xMin); x < static_cast<int>(box.xMax); ++x)
        n += pick(px.straight(x, y));
    return n;
  }
  // Share of the pixels inside `box` (or, with `outside`, outside it) that differ from `other`.
  double changed(cairo_surface_t* other, const Bounds& box, bool outside = false) {
    eng::PixelView a(renderer.frame()), b(other);
    int n = 0, total = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) {
        // Testing the pixel's centre avoids ties on the border: for a box starting at x = 40,
        // pixel 39 (centre 39.5) is outside and pixel 40 (centre 40.5) is inside. Comparing with
        // `outside` skips the pixels on the side that was not asked for.
        if (box.contains({x + 0.5, y + 0.5}) == outside) continue;
        ++total;
        const eng::Rgba p = a.straight(x, y), q = b.straight(x, y);
        n += !rendertest::near(p, q.r, q.g, q.b, q.a, 0.05);
      }
    // A box that selects no pixel gives 0, the same as no change.
    return total ? double(n) / total : 0;
  }
  void tap(Point p) {
    handlers.touch(eng::TouchPhase::Began, p.x, p.y);
    handlers.touch(eng::TouchPhase::Ended, p.x, p.y);
  }

  // The ink tests separate text from the panel by colour. The panel's (0.96, 0.96, 0.97) has a
  // blue excess of 0.01 and a sum of 2.89, so it passes neither.
  static bool buttonInk(const eng::Rgba& c) { return c.b - c.r > 0.3; }
  static bool darkInk(const eng::Rgba& c) { return c.r + c.g + c.b < 1.2; }

  eng::Engine engine;
  eng::Renderer renderer;
  // Built from `renderer`, so it must stay declared after it: members are initialised in
  // declaration order.
  eng::WindowHandlers handlers = eng::engineHandlers(renderer);
  std::vector<std::string> gameTouches;
};

TEST_F(RenderNative, TheNewestAlertIsDrawnOverTheGameUntilItCloses) {
  const eng::Surface game = copyFrame();
  EXPECT_FALSE(render());
  eng::Native& n = eng::native();
  const eng::AlertId first =
      n.showAlert("連線失敗", "無法連線到伺服器，請檢查網路設定後再試一次。", {"重試", "取消"});
  EXPECT_TRUE(render());  // an alert opening is a change to draw
  EXPECT_FALSE(render());

  // The layout describes what the last render drew, so it is read after rendering.
  const eng::AlertLayout a = renderer.drawnAlert();
  EXPECT_EQ(a.id, first);
  EXPECT_NEAR(a.panel.centre().x, 160, 1);
  EXPECT_NEAR(a.panel.centre().y, 240, 1);
  // The dim layer leaves 60 percent of the game's colour: 0.9 becomes 0.54, 0.8 becomes 0.48 and
  // 0.3 becomes 0.18.
  EXPECT_TRUE(rendertest::near(at(5, 5), 0.54, 0.48, 0.18));  // the game, dimmed
  EXPECT_TRUE(rendertest::near(at(a.panel.xMin + 6, a.panel.centre().y), 0.96, 0.96, 0.97));
  EXPECT_GT(count({a.panel.xMin, a.panel.yMin, a.panel.xMax, a.buttons.at(0).yMin}, darkInk), 200);  // texts

  // The buttons share one row at the bottom of the panel, each with its label in it.
  ASSERT_EQ(a.buttons.size(), 2u);
  // Shared edges from the panel's left to its right mean the buttons fill the row without gap or
  // overlap.
  EXPECT_DOUBLE_EQ(a.buttons[0].xMin, a.panel.xMin);
  EXPECT_DOUBLE_EQ(a.buttons[0].xMax, a.buttons[1].xMin);
  EXPECT_DOUBLE_EQ(a.buttons[1].xMax, a.panel.xMax);
  for (const Bounds& b : a.buttons) {
    EXPECT_DOUBLE_EQ(b.yMax, a.panel.yMax);
    EXPECT_GT(count(b, buttonInk), 30);
  }

  const eng::AlertId second = n.showAlert("", "第二個", {"確認"});
  render();
  EXPECT_EQ(renderer.drawnAlert().id, second);
  // Buttons count from 1, and the press goes to the newest alert, so the first one shows again
  // afterwards.
  ASSERT_TRUE(n.pressAlertButton(1));  // the test driver's press redraws as well
  EXPECT_TRUE(render());
  EXPECT_EQ(renderer.drawnAlert().id, first);
  n.dismissAlert(first);
  EXPECT_TRUE(render());
  // An id of 0 means that the last frame had no alert.
  EXPECT_EQ(renderer.drawnAlert().id, 0u);
  // A share of 0.001 allows at most 153 of the 153600 pixels to differ.
  EXPECT_LT(rendertest::differingShare(renderer.frame(), game.get()), 0.001);
}

TEST_F(RenderNative, MessagesWrapInsideThePanelAndStayOnTheScreen) {
  eng::Native& n = eng::native();
  // Each alert is dismissed before the next is shown, so they never stack; the layout is copied
  // first and outlives its alert.
  auto panelFor = [&](const std::string& message) {
    const eng::AlertId id = n.showAlert("提示", message, {"確認"});
    render();
    const eng::AlertLayout a = renderer.drawnAlert();
    n.dismissAlert(id);
    return a;
  };
  const auto oneLine = panelFor("好");
  std::string longer, endless;
  // One phrase has 10 characters, so `longer` has 80 and `endless` 40 * 80 = 3200, far more than
  // the screen can show.
  for (int i = 0; i < 8; ++i) longer += "這是一段很長的訊息，";
  for (int i = 0; i < 40; ++i) endless += longer;
  const auto wrapped = panelFor(longer);
  const auto cut = panelFor(endless);
  // The width does not depend on the message; longer text makes the panel taller instead.
  EXPECT_EQ(wrapped.panel.width(), oneLine.panel.width());
  EXPECT_LE(wrapped.panel.width(), 280);
  EXPECT_GT(wrapped.panel.height(), oneLine.panel.height() + 40);
  EXPECT_GE(cut.panel.yMin, 0);
  EXPECT_LE(cut.panel.yMax, 480);
  // Even when the text is too long for the screen, the button keeps its place at the bottom of the
  // panel and can still be pressed.
  EXPECT_DOUBLE_EQ(cut.buttons.at(0).yMax, cut.panel.yMax);
}

TEST_F(RenderNative, WhileAnAlertIsOpenTouchesReachOnlyItsButtons) {
  std::vector<int> clicks;
  eng::native().showAlert("選擇", "要用哪一個？", {"一", "二", "三"}, [&](int i) { clicks.push_back(i); });
  render();
  const eng::AlertLayout a = renderer.drawnAlert();
  ASSERT_EQ(a.buttons.size(), 3u);

  tap({5, 5});                                   // the dim layer
  tap({a.panel.centre().x, a.panel.yMin + 10});  // the panel, off the buttons
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(eng::native().openAlerts().size(), 1u);
  tap(a.buttons[1].centre());
  // Index 1 of the layout is button 2 for the callback.
  EXPECT_EQ(clicks, std::vector<int>{2});
  EXPECT_TRUE(eng::native().openAlerts().empty());
  // This includes the tap that closed the alert: its release must not fall through to the game.
  EXPECT_TRUE(gameTouches.empty());

  render();
  tap({5, 5});  // closed: the game has the touches again
  EXPECT_EQ(gameTouches, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(RenderNative, AnAlertTakesOverTouchesInProgress) {
  std::vector<int> clicks;
  auto show = [&] {
    eng::native().showAlert("", "訊息", {"確認", "取消"}, [&](int i) { clicks.push_back(i); });
    render();
    return renderer.drawnAlert().buttons.at(0).centre();
  };
  // A game touch when the alert opens is cancelled, and its release presses nothing.
  handlers.touch(eng::TouchPhase::Began, 5, 5);
  const Point button = show();
  // The release lands on a button, but the touch began before the alert opened, and a press has to
  // begin on the alert too.
  handlers.touch(eng::TouchPhase::Moved, button.x, button.y);
  handlers.touch(eng::TouchPhase::Ended, button.x, button.y);
  EXPECT_EQ(gameTouches, (std::vector<std::string>{"began", "cancelled"}));
  EXPECT_TRUE(clicks.empty());

  // A touch on the alert stays away from the game after the alert closed under it.
  handlers.touch(eng::TouchPhase::Began, button.x, button.y);
  // Closes the alert from code while the finger is still down, which accounts for the single click
  // of 2 below.
  eng::native().pressAlertButton(2);
  handlers.touch(eng::TouchPhase::Moved, 5, 5);
  handlers.touch(eng::TouchPhase::Ended, 5, 5);
  EXPECT_EQ(clicks, std::vector<int>{2});
  // Still just "began" and "cancelled" from the first touch.
  EXPECT_EQ(gameTouches.size(), 2u);
}

TEST_F(RenderNative, WebViewsAreDrawnAtTheirRectBelowAlertsWithoutTheQuery) {
  const eng::Surface game = copyFrame();
  const Bounds rect{40, 100, 280, 300};
  {
    // The inner scope ends the view's life before the last checks, which expect the plain game
    // again.
    eng::WebView view(rect.xMin, rect.yMin, rect.width(), rect.height());
    view.load("https://help.example.com/faq/page?token=secret");
    engine.step();
    ASSERT_EQ(view.title(), "help.example.com");
    EXPECT_TRUE(render());
    EXPECT_GT(changed(game.get(), rect), 0.95);
    // The box is grown by one unit on each side, so the ring of pixels next to the view is not
    // checked; beyond it nothing may differ.
    EXPECT_EQ(changed(game.get(), {rect.xMin - 1, rect.yMin - 1, rect.xMax + 1, rect.yMax + 1}, true), 0);
    EXPECT_GT(count({rect.xMin, rect.yMin, rect.xMax, rect.yMin + 44}, darkInk), 100);  // the texts
    const eng::Surface withQuery = copyFrame();

    view.load("https://help.example.com/faq/page");  // what is shown is the same
    engine.step();
    // Loading a new address redraws the frame even though the pixels come out the same.
    EXPECT_TRUE(render());
    EXPECT_EQ(rendertest::differingShare(renderer.frame(), withQuery.get(), 0.01), 0);
    view.load("https://help.example.com/faq/other");
    engine.step();
    render();
    // The path is part of the drawn text, so another path must show; this also proves that the
    // comparison above can detect a change.
    EXPECT_GT(rendertest::differingShare(renderer.frame(), withQuery.get(), 0.01), 0);

    eng::native().showAlert("提示", "", {"確認"});
    render();
    const eng::AlertLayout a = renderer.drawnAlert();
    EXPECT_TRUE(rendertest::near(at(a.panel.xMin + 6, a.panel.centre().y), 0.96, 0.96, 0.97));
    eng::native().pressAlertButton(1);

    // This view would cover rows 0 to 39, clear of `rect`, so drawing it after its removal would
    // show up as a change outside `rect`.
    eng::WebView second(0, 0, 320, 40);
    second.remove();
    EXPECT_TRUE(render());
    EXPECT_EQ(changed(game.get(), rect, true), 0);  // a removed view is not drawn
  }
  EXPECT_TRUE(render());  // nor one that is gone
  EXPECT_LT(rendertest::differingShare(renderer.frame(), game.get()), 0.001);
}

}  // namespace
