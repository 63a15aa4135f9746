/*
 * Derives the layout numbers from what the device reports and answers questions about edges from
 * them. screenMetrics does the derivation once; the edge helpers and the banner only read its
 * result.
 */
#include "lib/screen.hpp"

#include "lib/base.hpp"

namespace morvane {

ScreenMetrics screenMetrics(const ScreenInput& in) {
  ScreenMetrics m;
  m.W = in.content.width;
  m.H = in.content.height;
  m.CX = m.W / 2;
  m.CY = m.H / 2;
  m.SAW = in.safeArea.width;
  m.SAH = in.safeArea.height;
  // Splits the uncovered height evenly: a height of 568 with a safe height of 508 gives 30.
  m.SATOP = (m.H - m.SAH) / 2;
  m.pixelWidth = in.pixelWidth;
  m.pixelHeight = in.pixelHeight;
  m.OS = in.os == "ios" ? "ios" : "android";
  m.IS_SIMULATOR = in.simulator;
  // Wide means a height below 1.5 times the width: 768 x 1024 is wide, 640 x 960 is exactly 1.5
  // and is not.
  m.IS_WIDE_SCREEN = in.pixelHeight < 1.5 * in.pixelWidth;
  return m;
}

Area areaNamed(std::string_view name) { return name == "safe" ? Area::safe : Area::all; }

// A positive offset moves inwards on every edge: at height 480 with offset 10, the top is -230 and
// the bottom 230.
double topEdge(const ScreenMetrics& m, double offset, Area area) {
  return (area == Area::safe ? -m.SAH / 2 : -m.CY) + offset;
}

double bottomEdge(const ScreenMetrics& m, double offset, Area area) {
  return (area == Area::safe ? m.SAH / 2 : m.CY) - offset;
}

double leftEdge(const ScreenMetrics& m, double offset) { return -m.CX + offset; }
double rightEdge(const ScreenMetrics& m, double offset) { return m.CX - offset; }

std::vector<std::string> bannerLines(const ScreenMetrics& m, const BannerInfo& info) {
  const std::string rule(48, '=');
  auto n = [](double v) { return numberToText(v); };
  return {
      rule,
      "platform: " + info.platform + " " + info.environment + " " + info.model,
      "screen_ratio:" + n(m.aspect()),
      "pixel_width:" + n(m.pixelWidth) + ", pixel_height:" + n(m.pixelHeight),
      "_W=" + n(m.W) + ",_H=" + n(m.H) + ", _MW=" + n(MW) + ",_MH=" + n(MH),
      "_SW=" + n(SW) + ",_SH=" + n(SH) + ", _SAW=" + n(m.SAW) + ",_SAH=" + n(m.SAH),
      "country:" + info.country + ", identifier:" + info.identifier,
      "language:" + info.language + ", ui.language:" + info.uiLanguage,
      rule,
  };
}

}  // namespace morvane
