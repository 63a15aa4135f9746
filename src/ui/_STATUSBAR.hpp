// `_STATUSBAR`: the strip across the top of the main screens on the scene manager's "hud" layer:
// the level ("LV:" and the level) with the experience bar of the level, the coin count and the gem
// count. The UI module "src.ui._STATUSBAR" builds it, invisible; the start-up (or the loading
// scene) declares it as the global. Scenes show or hide it on entry; every change of the player's
// coins, gems or experience is followed by `update`, which rolls the shown counts to the new ones.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/tween.hpp"
#include "lib/cowork.hpp"
#include "lib/ui/_BITMAP_LABEL.hpp"
#include "lib/ui/_PROGRESS.hpp"
#include "src/ext/_UTIL.hpp"

namespace morvane {

// One tap area of the bar: its box (the level's faint area or a counter's rounded box), its label
// and, for the level, the experience bar.
class StatusGroup : public eng::Group {
 public:
  std::shared_ptr<eng::RoundedRect> box;
  std::shared_ptr<BitmapLabel> text;
  std::shared_ptr<Progress> progress;  // groupLv only
};

class StatusBar : public eng::Group, public HasStatusBarUpdate {
 public:
  static constexpr double kHeight = 30;
  static constexpr double kSlideMs = 500;  // speed-scaled, as every wait below
  static constexpr double kStepMs = 50;

  StatusBar();

  std::shared_ptr<eng::Rect> background;
  std::shared_ptr<StatusGroup> groupLv, groupCoin, groupGem;
  double coin = 0, gem = 0;          // the targets, copied from `_USER` by update
  double coinShow = 0, gemShow = 0;  // what the labels show now

  // Nothing while `_USER` has no record. The level and the experience bar at once; the counters at
  // once with true (which also ends every roll at its next step), else rolled toward the targets.
  void update(bool atOnce = false) override;
  // With true: at the resting place (the strip touching the safe top) and visible. Without: nothing
  // when visible already, else it slides down from above the safe top.
  void show(bool immediate = false);
  // With true: invisible at once. Without: nothing when not visible, else it slides up out of the
  // screen and turns invisible at the end.
  void hide(bool immediate = false);

  struct DropOptions {
    double delay = 200;
    double coin = 0, gem = 0;
  };
  // A spend effect on the "hud" layer: after the delay each non-zero amount falls from its counter
  // as an icon and "-" with the amount, fading out.
  void drop(DropOptions options);

  // The shown value one roll step from `shown` toward `target`.
  static double rollStep(double shown, double target);
  // The rolls still running.
  std::size_t rolling() const;
  // One step of a roll of the coins (else the gems): the target read afresh from `_USER`, the shown
  // value one step closer and its label written; false when there is nothing (more) to roll.
  bool stepCounter(bool coins);

 protected:
  void onFinalize() override;

 private:
  enum class Counter { Coin, Gem };
  void startRoll(Counter which);
  void write(Counter which);
  void slide(double fromY, double toY, bool hideAtEnd);
  std::uint64_t generation_ = 0;  // an update at once ends the rolls of earlier generations
  std::vector<TaskRef> rolls_;
  eng::TweenHandle slide_;
};

// Makes "src.ui._STATUSBAR" loadable.
void registerStatusBarModule();
// Unless the global "_STATUSBAR" already holds a value, builds the bar with `_UI` on the "hud" layer
// and declares it there; then updates what the global holds at once.
void loadStatusBar();
// The global "_STATUSBAR" (held as a display object), or null while it holds no status bar.
std::shared_ptr<StatusBar> findStatusBar();

}  // namespace morvane
