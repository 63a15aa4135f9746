// "dialog.unlock": a full-screen splash that celebrates something and waits for a tap. One glowing
// title (optional) under a spotlight, over a dimmed screen; the caller may add content of its own
// (`beforeEnter`) and decide what a tap does (`onRelease`); without it a tap hides the splash. The
// splash removes itself once hidden.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/display/shapes.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/_EMITTER.hpp"

namespace morvane::dialog {

// Given to showOverlay as SceneParams::options; defaults as noted.
struct UnlockOptions {
  std::optional<std::string> title = {};  // none: only the dimmed screen and the light
  double ytitle = -20;                     // title, spotlight and light
  std::string colorTitle = "blue";
  std::optional<double> fontSize = {};     // base font size + 30
  double alphaBg = 0.5;
  double alphaSpotLight = 0.4;             // spotlight opacity when a title is shown
  double fadeInTime = 1000, fadeOutTime = 1000;  // ms
  std::optional<std::string> sound = {};
  std::function<void(Scene&)> beforeEnter = {};  // after the title was made
  std::function<void(Scene&)> onRelease = {};    // a tap; without it a tap hides the splash
};

class UnlockSplash : public Scene {
 public:
  using Scene::Scene;
  UnlockOptions options;
  std::shared_ptr<eng::Rect> bg;
  std::shared_ptr<EmitterWidget> spotLight;
  eng::DisplayPtr imglight, title;
};

// The particle type of the manifest under `name`, prepared in the resource cache when it is not yet.
void prepareParticle(const std::string& name);
// A spotlight emitter of "spot_light" at rate 30, not started, in `parent` under the id "spotLight".
std::shared_ptr<EmitterWidget> makeSpotLight(const std::string& emitterName, eng::Group& parent, double y);

void registerUnlockDialog();

}  // namespace morvane::dialog
