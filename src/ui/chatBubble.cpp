/*
 * Runs the life of one speech bubble: showText() pops it up and arms a timer, the timer starts the
 * fade, and hide() takes it away at once. The timer and both transitions are kept as handles, and
 * showText(), hide() and onFinalize() first cancel them all through cancelAnimations(), so that no
 * step of an earlier message acts on a later one.
 */
#include "src/ui/chatBubble.hpp"

#include "lib/timing.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/ui/playerText.hpp"

namespace morvane {

namespace {

constexpr const char* kModule = "src.ui.chatBubble";

}  // namespace

void SpeechBubble::cancelAnimations() {
  timer::cancel(handleShow);
  handleShow = nullptr;
  transition::cancel(pop_);
  transition::cancel(fade_);
  pop_ = fade_ = nullptr;
}

void SpeechBubble::showText(const std::optional<std::string>& message, bool keep) {
  // Leaves before the cancelling, so a missing text does not disturb a message already on show.
  if (!message) return;
  cancelAnimations();
  setAlpha(0);
  setScale(0.1, 0.1);
  text->setText(playerText(*message));
  // Needed after hide(), which clears the visibility and not just the opacity.
  setVisible(true);
  pop_ = transition::play(shared_from_this(),
                          TransitionParams{.alpha = 1, .xScale = 1, .yScale = 1, .time = kPopMs, .easing = eng::easing::outBack});
  if (keep) return;
  std::weak_ptr<eng::DisplayObject> weak = shared_from_this();
  // Counted from the start of the pop, not its end: the pop is over at 500 ms, the fade starts at
  // 5000 and ends at 6000.
  handleShow = timer::delay(kStayMs, [weak](const eng::TimerEvent&) {
    auto self = std::static_pointer_cast<SpeechBubble>(weak.lock());
    if (!self || self->isRemoved()) return;
    self->handleShow = nullptr;
    self->fade_ = transition::play(self, TransitionParams{.alpha = 0, .time = kFadeMs});
  });
}

void SpeechBubble::hide() {
  cancelAnimations();
  setVisible(false);
}

void SpeechBubble::onFinalize() { cancelAnimations(); }

void registerChatBubbleModule() {
  registerModule(kModule, [] {
    return std::any(UiConstructor([](UiRecord& record) -> eng::DisplayPtr {
      const Json& o = record.options;
      const bool right = o.value("style", Json()) == "right";
      auto bubble = std::make_shared<SpeechBubble>();
      bubble->image = makeImage(ImgSource{.texture = ImgTexture(right ? "img/ui/chatBubble_r.png" : "img/ui/chatBubble_l.png")});
      if (bubble->image) {
        bubble->image->setSize(160, 50);
        if (right) bubble->image->setX(-8);
        bubble->image->setId("bg");
        bubble->insert(bubble->image);
      }
      const Json size = o.contains("fontSize") ? o["fontSize"] : Json(getFontSize() + 2);
      // The label is made even when the picture could not be, as showText() writes to it
      // unchecked.
      bubble->text = LABEL({.fontSize = size,
                            .color = "#333",
                            .set = {.x = right ? -13.0 : 5.0, .y = 1, .id = "text", .parent = bubble.get()}});
      return bubble;
    }));
  });
}

}  // namespace morvane
