// "ui.loading": the spinner: a gear (`gear`, 24 x 24) that turns once every five seconds while
// something loads, with a one-line message (`msg`) 29 above it. It follows its scene: each entry
// of the scene (`beforeEnter`) hides it again.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/timer.hpp"
#include "engine/display/group.hpp"
#include "engine/display/image.hpp"
#include "engine/display/tween.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/_LABEL.hpp"

namespace morvane {

class Spinner : public eng::Group, public SceneListener {
 public:
  static constexpr double kTurnMs = 5000, kPopMs = 200;

  eng::DisplayPtr gear;
  std::shared_ptr<Label> msg;
  eng::TweenHandle handleMsg, handleGear, handleRotation;
  eng::TimerHandle handleLoading;  // the loop that starts each turn

  // Pops the gear in and keeps it turning; a message replaces the text and fades in, without one
  // the line keeps its text and opacity. While turning already, only the message changes.
  void show(const std::optional<std::string>& message = std::nullopt);
  void showLoading(const std::optional<std::string>& message = std::nullopt) { show(message); }
  // Stops and shrinks the gear away; a message (an empty one too) replaces the text and stays
  // shown, without one the line fades out.
  void hide(const std::optional<std::string>& message = std::nullopt);
  void hideLoading(const std::optional<std::string>& message = std::nullopt) { hide(message); }
  // Cancels the message and gear animations, the loop and the turn.
  void cleanup();
  // Message and gear hidden at once.
  void init();
  bool isTurning() const { return handleLoading != nullptr; }

  void beforeEnter(Scene&) override { init(); }

 protected:
  void onFinalize() override;
};

// Makes "src.ui.loading" loadable by `_UI`; options `msg` (default "載入中"), `fontSize` (default the
// base size less 2) and `color` (default light grey).
void registerLoadingModule();

// The scene that holds `object` (or would, for a widget about to be put into `parent`): the first
// scene found walking up from the parent, else the scene whose handler is running, else the active
// scene; null without a scene manager.
ScenePtr owningScene(eng::Group* parent);

}  // namespace morvane
