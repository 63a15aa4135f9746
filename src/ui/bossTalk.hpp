// "ui.bossTalk": a boss's full-size model sliding in from the left edge with a trailing shadow, and
// a speech bubble holding one of the boss's lines (of the asked kind, else a fallback text).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/display/group.hpp"
#include "engine/display/tween.hpp"
#include "src/data/avatar.hpp"

namespace morvane {

struct BossTalkOptions {
  std::shared_ptr<const data::AvatarRecord> avatar;
  std::string talk = "open";         // the kind of line: "open", "win", "draw", "lose", "last"
  std::string text = "???";          // said when the boss has no line of that kind
  std::optional<double> fontSize = {};  // the standard size less 3
};

class BossTalk : public eng::Group {
 public:
  static constexpr double kMinBubble = 100, kMaxBubble = 200;

  BossTalk();
  ~BossTalk() override;

  BossTalkOptions opt;
  double xDesAvatar = 0, yDesAvatar = 0, xDesChat = 0, yDesChat = 0;
  double bubbleWidth = 0;  // the bubble's inner width w
  eng::DisplayPtr silhouette, model, lblText;
  std::shared_ptr<eng::Group> bubble;

  // Removes any earlier content and builds the model, its shadow and the bubble off-screen.
  void init(BossTalkOptions options);
  void show();
  void hide();
  // Cancels the show transitions.
  void finalize();

 private:
  eng::TweenHandle showModel_, showShadow_, showBubble_;
};

// Registers "src.ui.bossTalk" and "src.ui.showBoss.spButton" for `_UI`.
void registerBossScreenWidgets();

}  // namespace morvane
