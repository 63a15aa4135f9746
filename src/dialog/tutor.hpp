// "dialog.tutor": the presenter every scripted tutorial drives step by step. It darkens the screen,
// cuts a round or square spotlight out of the dark around one control, zooms a layer of the scene
// manager (by default the root, which also holds this overlay) toward it, shows an arrow, a title and
// a description, and waits for the player's tap: on the spotlighted control (the touch is passed on to
// it, so it does its normal job) or anywhere. It knows nothing of the tutorials' contents.
//
// A script shows it with showTutor (or showOverlay), calls the operations below from its background
// task, then `reset` and `hide`. Positions are relative to the screen's centre, in unzoomed units.
// For a target anchored at its left edge, setTouchArea, setMask and moveMask aim at its middle:
// (half its width, half its height - 6) is added to the offset.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/display/shapes.hpp"
#include "lib/base.hpp"
#include "lib/storyboardEx.hpp"

namespace morvane::dialog {

// The options given to showOverlay (SceneParams::options).
struct TutorOptions {
  std::function<void(Scene&)> onEnter = {}, onExit = {};
};

struct TutorTouchArea {
  eng::DisplayPtr target = nullptr;  // the control that receives the touches; none: a bare area
  eng::Point offset = {0, 0};
  double x = 0, y = 0, w = 0, h = 0;  // without a target
  double roataion = 0;                // accepted; the area does not turn
};

struct TutorMask {
  std::string style = "circle";  // or "rect"
  eng::DisplayPtr target = nullptr;
  std::optional<double> x = {}, y = {};                        // the centre; else from target / offset
  std::optional<double> w = {}, width = {}, h = {}, height = {};  // the hole's size; else the target's
  std::optional<eng::Point> scale = {};                        // required without a target
  eng::Point offset = {0, 0};
  double roataion = 0;  // degrees
};

struct TutorMoveMask {
  eng::DisplayPtr target = nullptr;  // required
  std::optional<double> x = {}, y = {};
  eng::Point scale = {1, 1};  // required by the callers
  eng::Point offset = {0, 0};
  double time = 0, delay = 0;
};

struct TutorShowMask {
  double time = 500, alpha = 0.85;
};

struct TutorZoom {
  std::string layer = "storyboard";  // or "scene", "hud", "overlay"
  eng::DisplayPtr target = nullptr;
  double x = 0, y = 0;  // without a target
  double scale = 1;
  eng::Point offset = {0, 0};
  double time = 500, delay = 0;
  std::optional<double> slowZoomIn = {};  // ms of a further slow zoom once the zoom is done
  double slowZoomInScale = 1.1;
};

struct TutorArrow {
  double x = 0, y = 0;
  eng::Point scale = {0.35, 0.35};  // a negative component mirrors the arrow
  double rotation = 0;
  double time = 500, delay = 0;
};

struct TutorText {
  double x = 0, y = 0;
  std::string text = "";               // may hold line breaks; shown through `_`
  std::optional<Json> fontSize = {};  // relative to the base size: "+3" for the title, "-1" for the description
  double delay = 0;
};

struct TutorCanvas {
  double x = 0, y = 0, delay = 0;
};

class TutorPresenter : public Scene {
 public:
  static constexpr double kCircleBase = 160, kRectBase = 120;

  using Scene::Scene;

  std::shared_ptr<eng::Group> bg;         // the dark layer: swallows every touch, also in the hole
  std::shared_ptr<eng::Rect> touchArea;   // invisible but hit-testable; only its touches reach the step
  eng::DisplayPtr arrow, text, desc;
  std::shared_ptr<eng::Group> canvas;     // the script's own pictures and labels
  std::string layer;                      // the layer `zoom` moved; empty: the root
  bool isRunning = false;                 // a step waits for its tap
  bool isLocking = false;                 // the step's tap was taken: touches are ignored
  std::weak_ptr<eng::DisplayObject> touchTaget;  // held weakly: a target removed meanwhile ends the step on any tap
  eng::TweenHandle handleTrans1, handleTransSlowZoomin;

  // Starts a step (isRunning true, isLocking false). Nothing: the whole screen, the forwarding
  // target kept as it was.
  void setTouchArea();
  void setTouchArea(const TutorTouchArea& o);
  // Nothing removes the spotlight.
  void setMask();
  void setMask(const TutorMask& o);
  void moveMask(const TutorMoveMask& o);
  void showMask(const TutorShowMask& o = {});
  // Ignores touches from now on and fades the dark layer out in 500 ms.
  void hideMask();
  // Nothing puts the layer back at once.
  void zoom();
  void zoom(const TutorZoom& o);
  void showArrow(const TutorArrow& o = {});
  void showText(const TutorText& o);
  void showDesc(const TutorText& o);
  void showCanvas(const TutorCanvas& o = {});
  // Inside a task: waits while the step is running, with one level of the screen lock given up
  // meanwhile when it is held (and taken back only when it was given up and not forced open since).
  void waitInput();
  // Ends the visuals in `time` ms (the fades take 10 ms less), then calls `done`. Inside a task
  // unless time is at most 10.
  void reset(double time = 500, const std::function<void()>& done = nullptr);
  // Cancels the running zoom and slow zoom.
  void cleanup();

  // The spotlight as shown: centre, scale, turn; nothing without one.
  struct Hole {
    std::string style;
    double x = 0, y = 0, xScale = 1, yScale = 1, rotation = 0;
  };
  std::optional<Hole> hole() const;
  // The layer `zoom` acts on.
  eng::Group& zoomLayer() const;

 private:
  friend struct TutorParts;
  friend ScenePtr makeTutorPresenter();
  void endStep();
  bool onAreaTouch(eng::TouchEvent& e);
  bool onBgTouch(eng::TouchEvent& e);
  bool targetGone() const;
  eng::Point onScreen(const eng::DisplayObject& target) const;
  void showLabel(const eng::DisplayPtr& label, const TutorText& o, const char* defaultSize);

  std::shared_ptr<eng::Rect> shade_;       // the whole dark screen (no spotlight); always hit-testable
  std::shared_ptr<eng::Polygon> cutout_;   // the dark screen with the hole (a spotlight)
  std::string style_;
  bool hasTarget_ = false;  // the step was armed with a target
  int step_ = 0;            // counts the steps, so a late hook of an earlier step does nothing
};

// Shows "dialog.tutor" and waits (inside a task) until it is shown; null when it could not be.
std::shared_ptr<TutorPresenter> showTutor(Storyboard& board, TutorOptions options = {});

ScenePtr makeTutorPresenter();
// Registers "src.dialog.tutor".
void registerTutorPresenter();

}  // namespace morvane::dialog
