/*
 * Animates a mask over a still, repeating grid picture: the grid itself does not move, only the
 * band through which it is seen. `show` starts a repeating timer, each tick restarts the sweep,
 * and removal cancels both.
 */
#include "src/ui/room/bg/grid.hpp"

#include "lib/fileSystem.hpp"
#include "lib/timing.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

void GridWeather::sweep() {
  ++sweeps_;
  transition::cancel(sweep_);
  // Starting and ending 50 beyond the edges keeps the band's centre off screen between sweeps: H()
  // = 480 gives a run from 290 to -290.
  const double below = H() / 2 + kBeyond;
  grid->setMaskY(below);
  sweep_ = transition::play(grid, TransitionParams{.maskY = -below, .time = kSweepMs});
}

void GridWeather::show() {
  // A second `show` keeps the running timer, so sweeps are not doubled.
  if (timer_) return;
  // The timer holds a weak reference, so it does not keep a removed weather alive.
  std::weak_ptr<eng::DisplayObject> weak = shared_from_this();
  timer_ = timer::delay(kEveryMs, [weak](const eng::TimerEvent&) {
    if (auto self = std::static_pointer_cast<GridWeather>(weak.lock()); self && !self->isRemoved()) self->sweep();
  }, 0);
}

void GridWeather::onFinalize() {
  timer::cancel(timer_);
  transition::cancel(sweep_);
}

void registerGridWeather() {
  registerModule("src.ui.room.bg.grid", [] {
    return std::any(UiConstructor([](UiRecord&) -> eng::DisplayPtr {
      auto g = std::make_shared<GridWeather>();
      g->grid = std::make_shared<eng::Rect>(W(), H());
      g->grid->setId("grid");
      const std::string dir = fileLayer().getDir(DirCode()).value_or("");
      // The picture repeats in both directions at its texture scale; the wrap belongs to this fill
      // alone, so every other image fill keeps clamping.
      g->grid->setFill(eng::Paint::fromImage(
          {.file = GridWeather::kImage, .baseDir = dir, .wrap = eng::TextureWrap::Repeat, .scaleX = 0.1, .scaleY = 0.07}));
      g->grid->setBlendMode(eng::BlendMode::Add);
      g->grid->setAlpha(0.5);
      g->grid->setMask(eng::Mask{.file = GridWeather::kMask, .baseDir = dir, .scaleY = 1.5});
      g->insert(g->grid);
      return g;
    }));
  });
}

}  // namespace morvane
