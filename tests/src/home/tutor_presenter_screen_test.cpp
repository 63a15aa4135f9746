// The tutorial presenter over the second home grid, spotlighting the bank tile with its arrow and
// title (screens/tutor-presenter.png): the hole's polarity, its place under the root zoom, and a tap on
// the tile where it shows paying out and ending the step.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <filesystem>

#include "engine/core/device.hpp"
#include "engine/render/renderer.hpp"
#include "lib/cowork.hpp"
#include "src/dialog/tutor.hpp"
#include "tests/src/home/home_world.hpp"

namespace morvane::testing {
namespace {

namespace fs = std::filesystem;

struct TutorPresenterScreen : ::testing::Test, HomeWorld {
  eng::Renderer renderer;
  TutorPresenterScreen() {
    eng::device().setPixelSize(640, 1136);
    eng::device().setBackgroundColor(0.145, 0.145, 0.192);
    renderer.installHooks();
    eng::engine().wall().set(1'700'000'000);
    worker().wakeup();
    user.data().setLv(2);
    user.data().setCoin(200);
    dialog::registerTutorPresenter();
  }
  // The colour of the rendered screen at a point of the stage (origin at the centre).
  eng::Color pixel(eng::Point p) {
    renderer.render(eng::stage(), true);
    cairo_surface_t* frame = renderer.frame();
    cairo_surface_flush(frame);
    const double k = renderer.frameWidth() / W();
    const int x = static_cast<int>((p.x + W() / 2) * k), y = static_cast<int>((p.y + H() / 2) * k);
    const unsigned char* row = cairo_image_surface_get_data(frame) + y * cairo_image_surface_get_stride(frame);
    std::uint32_t px = 0;
    std::memcpy(&px, row + 4 * x, 4);
    return {((px >> 16) & 255) / 255.0, ((px >> 8) & 255) / 255.0, (px & 255) / 255.0, 1};
  }
};

TEST_F(TutorPresenterScreen, SpotlightsTheBankTileOnTheSecondHome) {
  open();
  auto bank = tile("ui.tile.v2.bank");
  ASSERT_TRUE(bank);
  ScenePtr shown = w.sb.board.showOverlay("dialog.tutor");
  ASSERT_TRUE(w.sb.stepUntil([&] { return shown->lifecycle == SceneDef::shown; }, 120));
  auto t = std::dynamic_pointer_cast<dialog::TutorPresenter>(shown);
  const double ty = bank->y();
  t->setTouchArea({.target = bank});
  t->setMask({.style = "rect", .target = bank});
  t->showMask();
  t->zoom({.target = bank, .scale = 1.2});
  t->showArrow({.x = 40, .y = ty - 30, .scale = {-0.3, -0.3}, .rotation = -20, .delay = 200});
  t->showText({.x = 25, .y = ty - 100, .text = "金庫每隔一段時間\n就會存入獎金，點一下試試！", .delay = 200});
  driver().advance(800);

  // Dark around the tile, clear over it.
  const eng::Bounds b = bank->contentBounds();
  const eng::Color inside = pixel(b.centre()), outside = pixel({b.centre().x, b.yMin - 40});
  const eng::Color before = [&] {
    t->bg->setVisible(false);
    const eng::Color c = pixel(b.centre());
    t->bg->setVisible(true);
    return c;
  }();
  EXPECT_NEAR(inside.r, before.r, 0.02);
  EXPECT_NEAR(inside.g, before.g, 0.02);
  EXPECT_LT(outside.r + outside.g + outside.b, 0.6);

  renderer.render(eng::stage(), true);
  const fs::path dir = fs::path(MORVANE_BUILD_DIR) / "screens";
  fs::create_directories(dir);
  ASSERT_TRUE(renderer.screenshot((dir / "tutor-presenter.png").string()));

  // The tile under the zoom takes the tap where it shows: it pays out, then the step ends.
  const double coins = user.data().coin();
  bool returned = false;
  SYNC([&] {
    t->waitInput();
    returned = true;
  });
  driver().tap(b.centre().x, b.centre().y);
  w.sb.settle();
  EXPECT_GT(user.data().coin(), coins);
  EXPECT_TRUE(returned);
}

}  // namespace
}  // namespace morvane::testing
