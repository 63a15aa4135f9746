/*
 * Keeps the screen helpers' shared state in one UiCore per engine and gives it a set of free
 * functions, which look up the current engine's UiCore on each call. Device readings become screen
 * metrics, which the edge helpers and the fonts build on. The screen lock and its blocker
 * rectangle are joined by a callback set in the constructor, and the rectangle itself is created
 * later, on the stage.
 */
#include "lib/ui_core.hpp"

#include <cstdio>

#include "engine/core/device.hpp"
#include "engine/core/engine.hpp"
#include "engine/display/group.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

ScreenInput deviceScreen() {
  const eng::Device& d = eng::device();
  return {.pixelWidth = double(d.pixelWidth()),
          .pixelHeight = double(d.pixelHeight()),
          .content = {d.contentWidth(), d.contentHeight()},
          .safeArea = {d.safeAreaWidth(), d.safeAreaHeight()},
          .os = d.simulatedOs(),
          .simulator = d.isSimulator()};
}

// `fonts` reads `screen`, so `screen` must stay declared before it in the class: members are
// initialised in declaration order.
UiCore::UiCore(eng::Engine&) : screen(screenMetrics(deviceScreen())), fonts(screen.IS_WIDE_SCREEN) {
  locker.setBlocker([this](bool active) {
    // The lock may change while there is no blocker on the stage; createScreenBlocker then picks
    // up the state.
    if (!blocker || blocker->isRemoved()) return;
    blocker->setVisible(active);
    blocker->setHitTestable(active);
    // Unlocked, the rectangle is parked three screen heights down: with H = 480 it sits at y =
    // 1440.
    blocker->setPosition(0, active ? 0 : 3 * screen.H);
  });
}

UiCore& uiCore() { return eng::engine().service<UiCore>(); }

void loadScreenHelpers(const std::function<void(const std::string&)>& print) {
  UiCore& ui = uiCore();
  ui.screen = screenMetrics(deviceScreen());
  // Built anew for the refreshed metrics, so font families and a base size set before this call
  // are dropped.
  ui.fonts = Fonts(ui.screen.IS_WIDE_SCREEN);
  const eng::Device& d = eng::device();
  const BannerInfo info{.platform = d.platformName(),
                        .environment = d.isSimulator() ? "simulator" : "device",
                        .model = d.model(),
                        .country = d.locale().country,
                        .identifier = d.locale().identifier,
                        .language = d.locale().language,
                        .uiLanguage = d.uiLanguage()};
  for (const std::string& line : bannerLines(ui.screen, info)) {
    if (print) print(line);
    else std::printf("%s\n", line.c_str());
  }
}

void createScreenBlocker() {
  UiCore& ui = uiCore();
  // A second call does nothing while the blocker is on the stage; once it has been removed, a new
  // one is made.
  if (ui.blocker && !ui.blocker->isRemoved()) return;
  auto rect = std::make_shared<eng::Rect>(ui.screen.W, ui.screen.H);
  rect->setId("screenLocker");
  rect->setAlpha(0);
  auto swallow = [](eng::Event&) { return true; };
  rect->addListener("touch", swallow);
  rect->addListener("tap", swallow);
  eng::stage().insert(rect);
  ui.blocker = rect;
  // A lock taken before the rectangle existed has to take effect now, because the callback runs
  // only on later changes.
  const bool locked = ui.locker.isScreenLocked();
  rect->setVisible(locked);
  rect->setHitTestable(locked);
  rect->setPosition(0, locked ? 0 : 3 * ui.screen.H);
}

// ---------------------------------------------------------------- edges

double TOP(double offset, std::string_view area) { return topEdge(uiCore().screen, offset, areaNamed(area)); }
// The box is centred on its origin and y grows downwards: for a height of 100 and an offset of 10,
// TOP gives -40 and BOTTOM 40. A positive offset moves inwards.
double TOP(double offset, const eng::DisplayObject& box) { return -box.height() / 2 + offset; }
double BOTTOM(double offset, std::string_view area) {
  return bottomEdge(uiCore().screen, offset, areaNamed(area));
}
double BOTTOM(double offset, const eng::DisplayObject& box) { return box.height() / 2 - offset; }
double LEFT(double offset) { return leftEdge(uiCore().screen, offset); }
double LEFT(double offset, const eng::DisplayObject& box) { return -box.width() / 2 + offset; }
double RIGHT(double offset) { return rightEdge(uiCore().screen, offset); }
double RIGHT(double offset, const eng::DisplayObject& box) { return box.width() / 2 - offset; }

// ---------------------------------------------------------------- gradients, lock and fonts

std::optional<Gradient> getGradientColor(std::string_view name) { return uiCore().gradients.get(name); }
void addGradientColor(const std::string& name, const Json& start, const Json& end) {
  uiCore().gradients.add(name, start, end);
}

void lockScreen(bool force) { uiCore().locker.lockScreen(force); }
void unlockScreen(bool force) {
  // Written only when debug logging is on; the forced unlock happens either way.
  if (force) logText("force");
  uiCore().locker.unlockScreen(force);
}
bool isScreenLocked() { return uiCore().locker.isScreenLocked(); }
ScreenLock holdScreenLock() { return uiCore().locker.hold(); }

void setFont(FontFamilies families) { uiCore().fonts.setFont(std::move(families)); }
std::string getFont(std::string_view name) { return uiCore().fonts.getFont(name); }
void setFontSize(std::optional<double> size) { uiCore().fonts.setFontSize(size); }

}  // namespace morvane
