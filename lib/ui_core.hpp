// The per-engine state behind the screen helpers: the screen globals, the gradient table, the screen
// locker, fonts, the vibration switch and the tutorial release slot. Made on first use from the
// engine's device settings; the helper layer refreshes it when it loads (loadScreenHelpers).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/display/shapes.hpp"
#include "engine/input/input.hpp"
#include "lib/color.hpp"
#include "lib/fonts.hpp"
#include "lib/locker.hpp"
#include "lib/screen.hpp"

namespace eng {
class Engine;
}

namespace morvane {

class UiCore {
 public:
  explicit UiCore(eng::Engine& engine);
  UiCore(const UiCore&) = delete;
  UiCore& operator=(const UiCore&) = delete;

  ScreenMetrics screen;
  GradientTable gradients;
  ScreenLocker locker;
  Fonts fonts;
  bool vibrateEnabled = true;
  // The one tutorial release slot: called once after the next successful release, then emptied.
  std::function<void(eng::TouchEvent&)> tutorRelease;
  std::shared_ptr<eng::Rect> blocker;  // "screenLocker", made by createScreenBlocker
};

// The current engine's state.
UiCore& uiCore();

// The screen of the current engine's device, as the metrics read it.
ScreenInput deviceScreen();

// The helper layer's screen step: sets the globals from the device, resets the base font size for
// the screen and prints the start-up banner (in every build, through `print`; stdout when empty).
void loadScreenHelpers(const std::function<void(const std::string&)>& print = nullptr);

// Creates the blocker on the stage, in front of what is there (after the scene manager's layers).
void createScreenBlocker();

// The screen globals of the current engine.
inline double W() { return uiCore().screen.W; }
inline double H() { return uiCore().screen.H; }
inline double CX() { return uiCore().screen.CX; }
inline double CY() { return uiCore().screen.CY; }
inline double SAW() { return uiCore().screen.SAW; }
inline double SAH() { return uiCore().screen.SAH; }
inline double SATOP() { return uiCore().screen.SATOP; }
inline const std::string& OS() { return uiCore().screen.OS; }
inline bool IS_SIMULATOR() { return uiCore().screen.IS_SIMULATOR; }
inline bool IS_WIDE_SCREEN() { return uiCore().screen.IS_WIDE_SCREEN; }

// Edge helpers: the y of a point `offset` below the top edge (and so on) of the content area ("all"
// or nothing), of the safe area ("safe"), or of an object's own box centred on its origin.
double TOP(double offset = 0, std::string_view area = "all");
double TOP(double offset, const eng::DisplayObject& box);
double BOTTOM(double offset = 0, std::string_view area = "all");
double BOTTOM(double offset, const eng::DisplayObject& box);
double LEFT(double offset = 0);
double LEFT(double offset, const eng::DisplayObject& box);
double RIGHT(double offset = 0);
double RIGHT(double offset, const eng::DisplayObject& box);

// The named gradients of the current engine. addGradientColor takes both colours in any notation
// and replaces an entry of the same name.
std::optional<Gradient> getGradientColor(std::string_view name);
void addGradientColor(const std::string& name, const Json& start, const Json& end);

// The screen lock of the current engine.
void lockScreen(bool force = false);
void unlockScreen(bool force = false);
bool isScreenLocked();
// One count of the current engine's screen lock, given back once by the guard.
[[nodiscard]] ScreenLock holdScreenLock();

// Fonts of the current engine.
void setFont(FontFamilies families);
std::string getFont(std::string_view name = "normal");
template <class... A>
double getFontSize(A&&... size) {
  return uiCore().fonts.getFontSize(std::forward<A>(size)...);
}
void setFontSize(std::optional<double> size = std::nullopt);

}  // namespace morvane
