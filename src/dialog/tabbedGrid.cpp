/*
 * Lays out a full-screen grid above the tab bar and wires the scene events that carry it in and
 * out. makeTabbedGrid stores the parts in the TabbedGrid side of the scene, and the handlers
 * recover them from the Scene they are given through partsOf. The caller's callbacks are moved
 * into those handlers, so the options need not outlive the call.
 */
#include "src/dialog/tabbedGrid.hpp"

#include "lib/cowork.hpp"
#include "lib/helpers.hpp"
#include "lib/ui_core.hpp"
#include "lib/uiEx.hpp"
#include "src/ext/_BADGE.hpp"
#include "src/ui/dialogNavigator.hpp"
#include "src/ui/fullscreenDialog.hpp"

namespace morvane::dialog {

namespace {

// A cross-cast: the scene's class must derive from both Scene and TabbedGrid, otherwise this
// throws std::bad_cast.
TabbedGrid& partsOf(Scene& scene) { return dynamic_cast<TabbedGrid&>(scene); }

void clearBadges(const std::string& kind) {
  BADGE().reset(kind);
  BADGE().save();
}

}  // namespace

void TabbedGrid::updateTabBadges() {
  if (auto* bar = dynamic_cast<DialogNavigator*>(navigator.get())) bar->updateBadge();
}

void makeTabbedGrid(Scene& scene, TabbedGrid& parts, TabbedGridOptions o) {
  GridScreen screen = buildGridScreen(scene, o.title, true);
  parts.chrome = screen.chrome;
  parts.dialog = screen.dialog;
  parts.navigator = std::dynamic_pointer_cast<eng::Group>(
      UI({.options = {{"path", "ui.dialogNavigator"}, {"value", o.tab}, {"id", "dialogNavigator"}}, .parent = &scene}));
  const double top = screen.top;
  // With a visible tab bar the grid ends 6 units above the bar's upper edge; without one it
  // reaches the screen's own bottom.
  const double bottom = parts.navigator && parts.navigator->isVisible()
                            ? DialogNavigator::kY - DialogNavigator::kButtonsHeight / 2 - 6
                            : screen.bottom;
  parts.scrollView = makeCellGrid({.scene = &scene,
                                   .parent = parts.dialog.get(),
                                   .y = (top + bottom) / 2,
                                   .width = W() - 16,
                                   .height = bottom - top,
                                   .draw = [draw = std::move(o.draw)](GridCell& cell, double) {
                                     if (draw) draw(cell);
                                   },
                                   .tap = std::move(o.tap)});

  scene.on("beforeEnter", [build = std::move(o.build)](Scene& s, const SceneParams& p) {
    TabbedGrid& g = partsOf(s);
    const bool quick = p.data.is_object() && p.data.value("isQuickShow", false) == true;
    setQuickShow(s, quick);
    // Replaces the data, so the flag is the one key kept from the parameters.
    s.opt.data = Json{{"isQuickShow", quick}};
    if (build) build(s);
    if (quick) {
      g.scrollView->setAlpha(0);
    } else {
      g.dialog->setY(H());
      g.dialog->setAlpha(0);
    }
  });
  scene.on("onEnter", [entered = std::move(o.entered)](Scene& s) {
    TabbedGrid& g = partsOf(s);
    if (isQuickShow(s)) s.transition(g.scrollView, {.alpha = 1, .time = 300});
    else s.transition(g.dialog, {.y = 0, .alpha = 1, .time = 300, .easing = eng::easing::outQuad});
    // Outlasts the 300 ms transitions by 100 ms, so `entered` finds the content at rest.
    WAIT(400);
    if (entered) entered(s);
  });
  scene.on("afterEnter", [](Scene& s) { s.board().sleepScene("#main"); });
  // The kind is copied, not moved, because beforeExit needs it as well.
  scene.on("beforeQuickNavigate", [kind = o.badgeKind](Scene&) { clearBadges(kind); });
  scene.on("beforeExit", [kind = o.badgeKind, leaving = std::move(o.leaving)](Scene& s) {
    // Runs before the marks are cleared, so the callback can still read them.
    if (leaving) leaving(s);
    clearBadges(kind);
    s.board().wakeupScene("#main");
  });
  scene.on("onExit", [](Scene& s) {
    TabbedGrid& g = partsOf(s);
    s.transition(g.dialog, {.y = H(), .alpha = 0, .time = 300, .easing = eng::easing::outQuad});
    if (g.navigator) s.transition(g.navigator, {.alpha = 0, .time = 300});
    WAIT(500);
  });
}

}  // namespace morvane::dialog
