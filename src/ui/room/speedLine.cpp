/*
 * Shows and hides a full-screen streak picture together with its emitter. `shown_` guards both
 * directions: show() sets it and clearNow() resets it, so it stays true throughout a fade. hide()
 * either clears at once or starts a task that fades, waits and then clears.
 */
#include "src/ui/room/speedLine.hpp"

#include "lib/timing.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

void SpeedLines::show() {
  if (shown_) return;
  shown_ = true;
  emitter->clear();
  // A finished fade leaves alpha at 0, so it has to be put back.
  setAlpha(1);
  setVisible(true);
  emitter->start();
}

void SpeedLines::clearNow() {
  // hide(true) can come during a fade; a task left waiting would then clear a later show.
  dropTask(fadeOut_);
  transition::cancel(fade_);
  fade_ = nullptr;
  setVisible(false);
  emitter->stop();
  emitter->clear();
  shown_ = false;
}

void SpeedLines::hide(bool now) {
  if (!shown_) return;
  if (now) {
    clearNow();
    return;
  }
  if (fadeOut_) return;  // already fading out
  std::weak_ptr<eng::DisplayObject> weak = shared_from_this();
  fadeOut_ = SYNC(
      [weak] {
        if (auto self = std::static_pointer_cast<SpeedLines>(weak.lock()))
          self->fade_ = transition::play(self, TransitionParams{.alpha = 0, .time = kFadeMs, .easing = eng::easing::outQuad});
        // 10 ms longer than the fade, so the group is hidden after it has become transparent.
        WAIT(kClearMs);
        auto self = std::static_pointer_cast<SpeedLines>(weak.lock());
        if (!self || self->isRemoved()) return;
        // Forgotten first, since clearNow() would otherwise mark the very task it is running in as
        // cancelled.
        self->fadeOut_ = nullptr;
        self->clearNow();
      },
      "ui.room.speedLine");
}

void SpeedLines::onFinalize() {
  dropTask(fadeOut_);
  transition::cancel(fade_);
}

void registerSpeedLinesModule() {
  registerModule("src.ui.room.speedLine", [] {
    return std::any(UiConstructor([](UiRecord&) -> eng::DisplayPtr {
      auto s = std::make_shared<SpeedLines>();
      s->setVisible(false);
      s->picture = IMG(ImgOptions{.image = {.texture = ImgTexture("img/ui/fx_001.png")},
                                  .set = {.width = W(), .height = H(), .alpha = 0.2, .id = "picture", .parent = s.get()}});
      s->emitter = EMITTER({.name = SpeedLines::kEmitter,
                            .particle = Json{{"name", "speed_line"}, {"rate", 4}, {"duration", 1000}},
                            .autoStart = false,
                            .set = {.id = SpeedLines::kEmitter, .parent = s.get()}});
      return s;
    }));
  });
}

}  // namespace morvane
