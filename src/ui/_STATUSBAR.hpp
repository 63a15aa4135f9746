// `_STATUSBAR`: the top status bar on the scene manager's "hud" layer: the level ("LV:" and the
// level), the experience bar of the level, and the coin and gem counters. The UI module
// "src.ui._STATUSBAR" builds it; the start-up (or the loading scene) declares it as the global.
#pragma once

#include <memory>

#include "engine/core/timer.hpp"
#include "engine/display/group.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/_PROGRESS.hpp"
#include "src/ext/_UTIL.hpp"

namespace morvane {

class StatusBar : public eng::Group, public HasStatusBarUpdate {
 public:
  static constexpr double kRollMs = 500;  // speed-scaled
  static constexpr int kRollSteps = 10;

  StatusBar();
  // Nothing while no player record exists. Else the level text and the experience bar, and the
  // counters: at once with true, else rolled from the shown amounts to the new ones.
  void update(bool atOnce = false) override;

  std::shared_ptr<Label> lv, coin, gem;
  std::shared_ptr<Progress> exp;
  double shownCoin = 0, shownGem = 0;

 protected:
  void onFinalize() override;

 private:
  void show(double coinValue, double gemValue);
  eng::TimerHandle roll_;
};

// Makes "src.ui._STATUSBAR" loadable.
void registerStatusBarModule();
// Unless the global "_STATUSBAR" already holds a value, builds the bar with `_UI` on the "hud" layer
// and declares it there; then updates what the global holds at once.
void loadStatusBar();
// The global "_STATUSBAR" (held as a display object), or null while it holds no status bar.
std::shared_ptr<StatusBar> findStatusBar();

}  // namespace morvane
