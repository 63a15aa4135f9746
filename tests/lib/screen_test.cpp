/*
 * Checks how screen metrics follow from pixel size, safe area and platform name, first as pure
 * calculation and then through the loaded helpers. The first three tests feed a local builder and
 * compare the resulting values, edges and banner text. The last two set up the device before
 * loading, because the helper functions answer from what loading read, and they collect the
 * printed banner through a callback.
 */
#include <gtest/gtest.h>

#include "engine/core/device.hpp"
#include "lib/_APP.hpp"
#include "lib/screen.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"

namespace {

using namespace morvane;

// Runs the pixel size through the engine's own content area, so the metrics rest on the size the
// engine would use. `safeInset` is the total height covered, top and bottom together, in content
// units rather than pixels.
ScreenMetrics metricsFor(double pw, double ph, double safeInset = 0, std::string os = "android") {
  auto area = eng::ContentArea::forPixels(int(pw), int(ph));
  ContentSize c{area.width, area.height};
  return screenMetrics({.pixelWidth = pw,
                        .pixelHeight = ph,
                        .content = c,
                        .safeArea = {c.width, c.height - safeInset},
                        .os = os});
}

TEST(Screen, ContentSizeAndEdgesForThreeScreens) {
  struct Case {
    double pw, ph, W, H;
    bool wide;
  };
  // The width is 320 or 360 and the height follows the aspect: 320 * 1920 / 1080 = 568.9 gives
  // 569. An aspect of exactly 1.5 still counts as not wide.
  const Case cases[] = {
      {1080, 1920, 320, 569, false},  // phone, aspect 1.78: height rounded up
      {768, 1024, 360, 480, true},    // tablet, aspect 1.33
      {640, 960, 320, 480, false},    // aspect exactly 1.5
  };
  for (const Case& c : cases) {
    ScreenMetrics m = metricsFor(c.pw, c.ph);
    EXPECT_EQ(m.W, c.W) << c.pw;
    EXPECT_EQ(m.H, c.H) << c.pw;
    EXPECT_EQ(m.CX, c.W / 2);
    EXPECT_EQ(m.CY, c.H / 2);
    EXPECT_EQ(m.IS_WIDE_SCREEN, c.wide) << c.pw;
    EXPECT_EQ(topEdge(m, 10), -c.H / 2 + 10);
    EXPECT_EQ(bottomEdge(m, 10), c.H / 2 - 10);
    EXPECT_EQ(leftEdge(m, 5), -c.W / 2 + 5);
    EXPECT_EQ(rightEdge(m, 5), c.W / 2 - 5);
  }
  // An odd height leaves the centre on a half unit: 569 / 2 = 284.5, so the top edge with a margin
  // of 10 is at -274.5.
  ScreenMetrics phone = metricsFor(1080, 1920);
  EXPECT_EQ(phone.CY, 284.5);
  EXPECT_EQ(topEdge(phone, 10), -274.5);
}

TEST(Screen, SafeAreaEdgesLieInsideTheNotch) {
  // The covered 60 units are split evenly: 693 - 60 = 633 remain, and SATOP is 30 at either end.
  ScreenMetrics m = metricsFor(1125, 2436, 60, "ios");  // 320 x 693, 60 units covered
  EXPECT_EQ(m.H, 693);
  EXPECT_EQ(m.SAH, 633);
  EXPECT_EQ(m.SATOP, 30);
  EXPECT_EQ(m.OS, "ios");
  EXPECT_EQ(topEdge(m, 15, areaNamed("safe")), topEdge(m, 15) + m.SATOP);
  EXPECT_EQ(bottomEdge(m, 15, areaNamed("safe")), bottomEdge(m, 15) - m.SATOP);
  EXPECT_EQ(topEdge(m, 15, areaNamed("all")), topEdge(m, 15));
  // A platform name such as "win" is reported as "android".
  EXPECT_EQ(metricsFor(640, 960, 0, "win").OS, "android");
}

TEST(Screen, BannerLines) {
  ScreenMetrics m = metricsFor(640, 960);
  auto lines = bannerLines(m, {.platform = "Linux", .environment = "simulator", .model = "desk",
                               .country = "TW", .identifier = "zh_TW", .language = "zh",
                               .uiLanguage = "zh-Hant"});
  // _MW and _MH stay at 360 and 570 although the content here is 320 x 480.
  const std::vector<std::string> want = {
      std::string(48, '='),
      "platform: Linux simulator desk",
      "screen_ratio:1.5",
      "pixel_width:640, pixel_height:960",
      "_W=320,_H=480, _MW=360,_MH=570",
      "_SW=320,_SH=480, _SAW=320,_SAH=480",
      "country:TW, identifier:zh_TW",
      "language:zh, ui.language:zh-Hant",
      std::string(48, '='),
  };
  EXPECT_EQ(lines, want);
}

TEST(ScreenHelpers, LoadingReadsTheDeviceAndPrintsTheBanner) {
  eng::Engine engine;
  eng::device().setPixelSize(768, 1024);
  eng::device().setSafeAreaInsets({.top = 10, .bottom = 10});
  std::vector<std::string> printed;
  // The pixel size and insets must be set before this call, which reads them.
  loadScreenHelpers([&](const std::string& line) { printed.push_back(line); });
  EXPECT_EQ(W(), 360);
  EXPECT_EQ(H(), 480);
  EXPECT_EQ(SAH(), 460);
  EXPECT_EQ(SATOP(), 10);
  EXPECT_TRUE(IS_WIDE_SCREEN());
  EXPECT_TRUE(IS_SIMULATOR());
  EXPECT_EQ(OS(), "android");
  EXPECT_EQ(getFontSize(), 13);
  // A text with a sign is relative to the base size: 13 + 3 = 16 on this wide screen.
  EXPECT_EQ(getFontSize("+3"), 16);
  ASSERT_EQ(printed.size(), 9u);
  EXPECT_EQ(printed[1], "platform: Linux simulator Linux Simulator");
  EXPECT_EQ(printed[2], "screen_ratio:1.3333333333333");
  EXPECT_EQ(printed[4], "_W=360,_H=480, _MW=360,_MH=570");
  EXPECT_EQ(printed[7], "language:zh, ui.language:zh-Hant");
}

TEST(ScreenHelpers, TheHelperLayerSetsTheGlobalsAndPrintsTheBannerInEveryBuild) {
  eng::Engine engine;
  eng::device().setPixelSize(1080, 1920);
  loadApp(Json{{"cipherPassword", "1"}, {"sslIv", "1"}});  // a release build: no debug log
  std::vector<std::string> printed;
  // Installed after loadApp and before loadHelperLayer, so the nine lines counted below are the
  // banner alone.
  setLogOutput([&](const std::string& line) { printed.push_back(line); });
  loadHelperLayer();
  EXPECT_EQ(H(), 569);
  EXPECT_FALSE(IS_WIDE_SCREEN());
  EXPECT_EQ(getFontSize(), 15);
  ASSERT_EQ(printed.size(), 9u);
  EXPECT_EQ(printed.front(), std::string(48, '='));
  EXPECT_EQ(printed[4], "_W=320,_H=569, _MW=360,_MH=570");
}

}  // namespace
