// The home screens' one-time steps: the result of an abandoned match, the introductions of the bank,
// the item bag, the knowledge cards and the safes, and the collection and booster news for older
// records. "src.ext.tutor.tutor_home" (classic grid) and "src.ext.tutor.tutor_home_v2" (second
// grid) each give the seven steps as a HomeSteps list, in the order the home runs them.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/display/types.hpp"
#include "src/home.hpp"

namespace morvane::tutor {

// What an introduction asks of the tutorial presenter, in the order it asks: one implementation
// drives the shown "dialog.tutor"; positions are relative to the screen's centre.
class TutorCalls {
 public:
  virtual ~TutorCalls() = default;
  virtual void show() = 0;
  virtual void setTouchArea(const eng::DisplayPtr& target, eng::Point offset) = 0;
  // A rectangular hole on the target; without `scale` the hole has the target's own size.
  virtual void setMask(const eng::DisplayPtr& target, eng::Point offset, std::optional<eng::Point> scale) = 0;
  virtual void showMask(double alpha) = 0;
  virtual void zoom(const eng::DisplayPtr& target, double scale, eng::Point offset) = 0;
  virtual void showArrow(eng::Point at, eng::Point scale, double rotation, double delay) = 0;
  // Texts are given untranslated; the presenter shows them through `_`.
  virtual void showText(eng::Point at, const std::string& text, const std::string& fontSize, double delay) = 0;
  virtual void showDesc(eng::Point at, const std::string& text, double delay) = 0;
  // Returns once the player tapped the target (the tap reached it).
  virtual void waitInput() = 0;
  virtual void reset(double ms) = 0;
  virtual void hide() = 0;
};
using TutorCallsFactory = std::function<std::unique_ptr<TutorCalls>()>;
// The calls over a fresh "dialog.tutor".
std::unique_ptr<TutorCalls> presenterCalls();

enum class Feature { bank, item, skill, safe };

// Where one introduction puts its spotlight, zoom, arrow and texts.
struct FeatureSpot {
  std::string tile = {};                       // the tile's id in the layout
  eng::Point touchOffset = {}, maskOffset = {};
  std::optional<eng::Point> maskScale = {};    // none: the tile's own size
  double zoomScale = 1;
  eng::Point zoomOffset = {};
  eng::Point arrowAt = {}, arrowScale = {};
  double arrowRotation = 0;
  eng::Point titleAt = {};
  std::string title = {}, titleSize = "+3";
  std::optional<eng::Point> descAt = {};       // none: no description line
  std::string desc = {};
};
// The classic grid's placements.
FeatureSpot classicSpot(Feature f);
// The second grid's, from the bank tile's and the tools tile's places in `home`'s layout.
FeatureSpot secondSpot(Feature f, const HomeScene& home);

// The seven steps of a layout, each introduction shown through `calls`.
HomeSteps homeSteps(bool v2, TutorCallsFactory calls);

// Waits (a frame at a time) until the scene manager shows nothing above the main scene.
void waitFreeScreen();
// Second grid: moves the tiles to the six-tile arrangement unless the tools tile is there already,
// then lets the new tools tile refresh itself. Inside a task.
void showTileTools(Scene* home);

// Both modules, their introductions over the presenter.
void registerHomeTutorials();

}  // namespace morvane::tutor
