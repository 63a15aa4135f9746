// "ui.showBoss.spButton": one booster toggle of the boss challenge screen. It shows the booster's
// picture and the count held, a question mark while the booster is locked, and a glow and a check
// mark when chosen; choosing one the player holds none of opens the booster purchase. Every update
// writes the booster's entry of the match record and the screen's booster strip.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "lib/storyboardEx.hpp"

namespace morvane {

// What the toggle asks of its screen (the boss challenge screen).
class BoosterTagHost {
 public:
  virtual ~BoosterTagHost() = default;
  virtual void showBoosterTag(const std::string& booster, bool instant) = 0;
  virtual void hideBoosterTag(const std::string& booster, bool instant) = 0;
};

struct BoosterToggleOptions {
  Scene* scene = nullptr;  // the screen: owns the press light; a BoosterTagHost for the strip
  std::string booster;     // "ans", "score" or "time"
  std::optional<std::string> code = {};  // "booster_" + booster when absent
  bool isChecked = false;
  std::string grayEffect = "filter.grayscale";
  double x = 0, y = 0;
  std::optional<std::string> id = {};
};

class BoosterToggle : public eng::Group {
 public:
  static constexpr double kTouchSize = 47, kPlateSize = 42;

  explicit BoosterToggle(BoosterToggleOptions options);
  // Builds the parts; once the toggle is owned (makeBoosterToggle does it).
  void build();

  BoosterToggleOptions opt;
  std::string code;
  bool isChecked = false;
  std::shared_ptr<eng::Rect> touch;
  eng::DisplayPtr plate, imgQuestion, imgbooster, lblAmount, imgGlow, imgCheck;

  // The look: `wish` asks to be checked (or not); it is never checked while none is held.
  void update(std::optional<bool> wish = std::nullopt, bool instant = false);
  void hideHighlight();
  void finalize() {}

  bool unlocked() const;
  double held() const;

  // The touch square's handlers; all three do nothing while the booster is locked.
  void onPressTouch();
  void onCancelTouch();
  void onReleaseTouch();
};

// Makes a toggle (and with it the booster's entry of the match record 0 unless checked).
std::shared_ptr<BoosterToggle> makeBoosterToggle(BoosterToggleOptions options);

}  // namespace morvane
