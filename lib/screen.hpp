// Screen globals and edge helpers. Every screen is laid out in content units with the origin at the
// centre of the screen and y growing downwards; the globals are set once when the helper layer loads.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace morvane {

inline constexpr double MW = 360, MH = 570;  // the largest design area
inline constexpr double SW = 320, SH = 480;  // the smallest design area

struct ContentSize {
  double width = 0, height = 0;
};

// What the device tells about its screen; the safe area in content units.
struct ScreenInput {
  double pixelWidth = 640, pixelHeight = 960;
  ContentSize content;       // the engine's content area
  ContentSize safeArea;      // the part no status bar, notch or home indicator covers
  std::string os = "android";
  bool simulator = true;
};

struct ScreenMetrics {
  double W = 320, H = 480, CX = 160, CY = 240;
  double SAW = 320, SAH = 480, SATOP = 0;
  double pixelWidth = 640, pixelHeight = 960;
  std::string OS = "android";
  bool IS_SIMULATOR = true;
  bool IS_WIDE_SCREEN = false;
  double aspect() const { return pixelHeight / pixelWidth; }
};

ScreenMetrics screenMetrics(const ScreenInput& in);

// Reference area of the edge helpers: the content area (also "all" and nothing) or the safe area.
enum class Area { all, safe };
Area areaNamed(std::string_view name);  // "safe" is the safe area, anything else the content area

// Edges of an area (the metrics' content or safe area) or of an object's own box of the given size,
// centred on its origin.
double topEdge(const ScreenMetrics& m, double offset, Area area = Area::all);
double bottomEdge(const ScreenMetrics& m, double offset, Area area = Area::all);
double leftEdge(const ScreenMetrics& m, double offset);
double rightEdge(const ScreenMetrics& m, double offset);

// The lines of the start-up banner.
struct BannerInfo {
  std::string platform, environment, model;
  std::string country, identifier, language, uiLanguage;
};
std::vector<std::string> bannerLines(const ScreenMetrics& m, const BannerInfo& info);

}  // namespace morvane
