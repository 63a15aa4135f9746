// "ui.chatBubble": the speech bubble beside a player's or host's picture (160 x 50, pointing left,
// or right with the style "right"), with the label `text`. `show` pops it up with a text and,
// unless kept, fades it out 5 s later; it then stays shown at opacity 0.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/timer.hpp"
#include "engine/display/group.hpp"
#include "engine/display/tween.hpp"
#include "lib/ui/_LABEL.hpp"
#include "src/ext/match/match_screens.hpp"

namespace morvane {

class SpeechBubble : public eng::Group, public match::ChatBubble {
 public:
  static constexpr double kPopMs = 500, kStayMs = 5000, kFadeMs = 1000;

  eng::DisplayPtr image;
  std::shared_ptr<Label> text;
  eng::TimerHandle handleShow;  // the pending fade

  void show(const std::string& message, bool keep = false) override { showText(message, keep); }
  // Nothing for a missing text.
  void showText(const std::optional<std::string>& message, bool keep = false);
  void hide() override;

 protected:
  void onFinalize() override;

 private:
  void cancelAnimations();
  eng::TweenHandle pop_, fade_;
};

// Makes "src.ui.chatBubble" loadable by `_UI`; options `style` ("right", else left) and `fontSize`.
void registerChatBubbleModule();

}  // namespace morvane
