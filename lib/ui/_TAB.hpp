// `_TAB`: a segmented control of equal tabs, each with an optional icon and label, one of them
// active. Each tab is a group holding its active background, its icon and label, and a rounded
// button over them that carries the touch; a glow sits behind the active tab.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/group.hpp"
#include "engine/display/image.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/text.hpp"
#include "lib/display.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"

namespace morvane {

struct TabEntry {
  Json value = nullptr;  // names the tab
  Json icon = nullptr;   // an option record of `_IMG` (data form), optional
  Json label = nullptr;  // an option record of `_LABEL` (data form), optional
};

struct TabOptions {
  std::vector<TabEntry> buttons = {};
  // Called on a tap with the tab button's touch event, its `data` carrying "activeIndex" and
  // "activeValue" (the tab active before) and "index" and "value" (the tapped one).
  TouchHandler onRelease = {};
  std::optional<double> width = {}, wh = {}, w = {};  // 220
  std::optional<double> margin = {};         // 4: between the control's edge and the outer tabs
  std::optional<double> buttonsMargin = {};  // 3: between tabs, and above and below them
  std::optional<double> buttonsHeight = {};  // 28
  ColorValue buttonsBg = {};      // "#3B7299": the active tab's fill
  ColorValue colorActive = {};    // white
  ColorValue colorInactive = {};  // "#999"
  ColorValue colorPress = {};     // "#000"
  std::optional<double> glowAlpha = {};  // 0.2
  std::optional<std::string> sound = {};  // played on every tap
  SetOptions set = {};
};

class Tab;

// One tab: `tabIndex` from 1 and `tabValue`; its parts.
class TabItem : public eng::Group {
 public:
  int tabIndex = 0;
  Json tabValue = nullptr;
  std::shared_ptr<eng::RoundedRect> activeBg;
  eng::DisplayPtr icon, label;  // null when the entry has none
  std::shared_ptr<RoundButton> button;
};

class Tab : public eng::Group, public HasFinalize {
 public:
  TabOptions opt;
  std::vector<std::shared_ptr<TabItem>> tabs;
  std::shared_ptr<eng::RoundedRect> track;
  std::shared_ptr<eng::Image> glow;  // null when its texture cannot be loaded
  int activeIndex = 0;               // 1-based; 0 before any
  Json activeValue = nullptr;
  double tabWidth = 0;

  // Makes tab `index` active and every other inactive; an index that names no tab leaves every
  // tab inactive and keeps activeIndex, activeValue and the glow where they were.
  void setActiveIndex(int index);
  // Makes active the first tab whose value equals `value` (none: every tab inactive).
  void setValue(const Json& value);
  void finalize() override;

  void build();

 private:
  void release(TabItem& tab, eng::TouchEvent& e);
  bool holdsGlowTexture_ = false;
};

std::shared_ptr<Tab> TAB(TabOptions options);

inline constexpr const char* kTabGlow = "img/ui/_glow.png";

}  // namespace morvane
