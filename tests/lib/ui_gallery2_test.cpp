// The second widget gallery, written to screens/ui-gallery-2.png in the build tree: the three
// button kinds normal and held, a glowing button mid-pulse, tabs with tab 2 active, progress bars at
// 0, 25/50, 38/50 and full, an emitter of a manifest type after one second, and a shop card built
// from the catalogue's descriptions.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/device.hpp"
#include "engine/particles/particles.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/surface.hpp"
#include "lib/i18n.hpp"
#include "lib/ui/_EMITTER.hpp"
#include "lib/ui/_GROUP.hpp"
#include "lib/ui/_IMG_BUTTON.hpp"
#include "lib/ui/_PROGRESS.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "lib/ui/_TAB.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "src/_R.hpp"
#include "tests/lib/ui_support.hpp"

namespace {

using namespace morvane;
namespace fs = std::filesystem;

TEST(UiGallery, WidgetsII) {
  morvane::testing::UiRuntime ui(morvane::testing::TempRoots::Resources::Shipped);
  eng::device().setBackgroundColor(0.12, 0.12, 0.17);
  eng::Renderer renderer;
  renderer.installHooks();
  ASSERT_EQ(W(), 320);

  // Buttons: the three kinds, normal (row 1) and held (row 2).
  auto label = [](const char* text, double x, double y) {
    auto t = std::make_shared<eng::Text>(eng::TextStyle{.text = text, .size = 10, .align = eng::TextAlign::Center});
    t->setFillColor({0.7, 0.7, 0.8, 1});
    set(t, {.x = x, .y = y, .parent = defaultParent()});
  };
  std::vector<std::shared_ptr<BaseButton>> held;
  for (int row = 0; row < 2; ++row) {
    const double y = -205 + row * 60;
    label(row ? "按下" : "一般", -148, y);
    held.push_back(ROUND_BUTTON({.w = 80, .h = 30, .text = "確認", .set = {.x = -90, .y = y}}));
    held.push_back(ROUND_BUTTON_EX({.w = 80, .h = 30, .text = "開始", .set = {.x = 5, .y = y}}));
    held.push_back(IMG_BUTTON({.text = "金幣", .texture = "img/icon/coin.png", .scale = 0.6, .set = {.x = 105, .y = y - 8}}));
    if (row == 0) held.clear();
  }
  for (const auto& b : held) b->focus();
  // A glowing button mid-pulse.
  auto pulsing = ROUND_BUTTON_EX({.w = 120, .h = 30, .text = "脈動", .set = {.x = -70, .y = -100}});
  pulsing->wakeup();

  // Tabs with tab 2 active.
  std::vector<TabEntry> entries;
  for (const char* name : {"金幣", "寶石", "寶箱"}) entries.push_back({.value = name, .label = {{"text", name}}});
  auto tabs = TAB({.buttons = entries, .width = 260, .set = {.y = -62}});
  tabs->setActiveIndex(2);

  // Progress bars.
  const std::vector<std::pair<double, double>> values = {{0, 50}, {25, 50}, {38, 50}, {50, 50}};
  std::vector<std::shared_ptr<Progress>> bars;
  for (std::size_t i = 0; i < values.size(); ++i) {
    bars.push_back(PROGRESS({.width = 120, .height = 10, .set = {.x = -80, .y = -20 + 22.0 * double(i)}}));
    bars.back()->setValue(values[i].first, values[i].second);
  }

  // An emitter of a manifest type, a second into its run.
  const Json manifest = makeResourceManifest();
  ui.r.preloadParticle("sp_firework", manifest["particle"]["sp_firework"]);
  eng::Fx::startUpdates();
  auto fx = EMITTER({.particle = {{"name", "sp_firework"}, {"rate", 40}}, .set = {.x = 85, .y = 15}});

  // A shop card from the catalogue's descriptions.
  const Json iap = loadLanguageTable("zh_tw").value_or(Json::object())["_IAP"];
  ASSERT_TRUE(iap.contains("style"));
  const Json& product = iap["product"]["coin_168888"];
  STYLE(iap["style"]);
  VAR("name", product["name"]);
  VAR("width", 300);
  VAR("price", "NT$150");
  VAR("tag_x", 95);
  auto card = GROUP({.set = {.y = 150}});
  ASSERT_TRUE(toui(card.get(), product["ui"]));
  auto icon = GROUP({.set = {.x = 0, .y = 0, .parent = card.get()}});
  toui(icon.get(), product["icon"]);
  CLEAR_VAR();
  CLEAR_STYLE();

  ui.sb.driver.advance(1000);
  EXPECT_GT(pulsing->pulseValue(), 0.2);
  EXPECT_LT(pulsing->pulseValue(), 0.8);
  EXPECT_GT(eng::Fx::find(fx->name)->particleCount(), 3);
  renderer.render(eng::stage(), true);
  const fs::path dir = fs::path(MORVANE_BUILD_DIR) / "screens";
  fs::create_directories(dir);
  ASSERT_TRUE(renderer.screenshot((dir / "ui-gallery-2.png").string()));

  eng::PixelView px(renderer.frame());
  auto at = [&](double x, double y) { return px.straight(int((x + CX()) * 2), int((y + CY()) * 2)); };
  auto lum = [](const eng::Rgba& c) { return c.r + c.g + c.b; };
  // The held round button's cover lights it up against the normal one (same spot in its box).
  EXPECT_GT(lum(at(-90 - 30, -145 - 10)), lum(at(-90 - 30, -205 - 10)) + 0.6);
  // The active tab's background is the tab blue; the tab beside it is not.
  const double tabX = tabs->tabs[1]->x() + tabs->tabWidth / 2 - 4;
  const eng::Rgba active = at(tabX, -62 + 10), other = at(tabs->tabs[0]->x() + tabs->tabWidth / 2 - 4, -62 + 10);
  EXPECT_NEAR(active.b, 0x99 / 255.0, 0.1);
  EXPECT_GT(active.b, other.b + 0.2);
  // Bars: empty at 0, filled to 60 of 120 at 25/50, full at 50/50.
  EXPECT_GT(lum(at(-80 - 55, 46)), lum(at(-80 - 55, -20)) + 0.8);
  EXPECT_GT(lum(at(-80 - 55, 2)), lum(at(-80 + 5, 2)) + 0.8);
  // The card's background fills its row.
  EXPECT_GT(lum(at(-100, 150 + 20)), lum(at(0, 110)) + 0.3);
}

}  // namespace
