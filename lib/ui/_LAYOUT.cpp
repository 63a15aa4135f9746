/*
 * Turns lists of grid cells into tile geometry, at once or over time. Layout::set marks tiles as
 * placed, to hide or dropped and records start and destination; animate, driven by one engine
 * frame listener, hands the values in between to the tiles. The `tile` map is the state they
 * share, and scene events and highlight hiding walk it too, so a tile outside it gets neither.
 * onFinalize ends the subscriptions to the storyboard and the engine.
 */
#include "lib/ui/_LAYOUT.hpp"

#include <algorithm>
#include <utility>

#include "lib/timing.hpp"
#include "lib/ui/highlight.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

namespace {

const std::vector<std::string> kSceneHooks = {"beforeEnter", "afterEnter", "onEnter", "beforeExit",
                                              "afterExit",   "onDestroy",  "onSleep", "onWakeup"};

// Geometry reaches only a LayoutTile; another object keeps its own position and size.
void resize(eng::DisplayObject& tile, const TileRect& r) {
  if (auto* t = dynamic_cast<LayoutTile*>(&tile)) t->onResize(r);
}

}  // namespace

std::shared_ptr<Layout> LAYOUT(TileLayoutOptions o) {
  Storyboard& board = storyboard();
  auto layout = std::make_shared<Layout>();
  layout->margin = o.margin;
  layout->padding = o.padding;
  // 24 cells have 23 gaps between them. With a width of 1110, padding 6 and side margins of 6, a
  // cell is (1110 - 138 - 12) / 24 = 40 wide.
  layout->grid_w = (W() - 23 * o.padding.x - o.margin.left - o.margin.right) / 24;
  layout->grid_h = (H() - 23 * o.padding.y - o.margin.top - o.margin.bottom) / 24;
  layout->beforeAnimation = std::move(o.beforeAnimation);
  layout->afterAnimation = std::move(o.afterAnimation);
  defaultParentOf(o.set);
  set(layout, std::move(o.set));
  try {
    board.registerAutoTrigger(kSceneHooks, layout);
  } catch (const ProgrammingError&) {
    layout->removeSelf();  // a half-made layout stays nowhere
    throw;
  }
  return layout;
}

// A size includes the gaps it spans: with cells of 40 and padding 6, two columns are 2 * 40 + 6 =
// 86.
eng::Size Layout::getSize(double w, double h) const {
  return {w * grid_w + (w - 1) * padding.x, h * grid_h + (h - 1) * padding.y};
}

// Cells count from 1, so column 1 starts right at the margin. Subtracting CX and CY moves the
// origin to the centre.
eng::Point Layout::getPosition(double x, double y) const {
  return {margin.left + (grid_w + padding.x) * (x - 1) - CX(), margin.top + (grid_h + padding.y) * (y - 1) - CY()};
}

void Layout::set(std::vector<LayoutEntry>& list, LayoutTiming timing) {
  const double time = timing.time / speedFactor();
  timeAnimation = time;
  easingAnimation = timing.easing;
  // Everything starts as to hide; entries with a full cell change that below, and what remains was
  // left out of the list.
  for (auto& [id, state] : tile) state.kind = TileState::Kind::ToHide;
  if (beforeAnimation) beforeAnimation(*this);

  for (LayoutEntry& entry : list) {
    eng::DisplayPtr t = field(*this, entry.id);
    if (!t) {
      UiRecord record;
      record.options["path"] = entry.id;
      record.options["id"] = entry.id;
      record.parent = this;
      t = UI(std::move(record));
      // A tile that cannot be made is passed over, and the rest of the list still applies.
      if (!t) continue;
      t->setAnchor(0, 0);
      if (auto* r = dynamic_cast<HasReset*>(t.get())) r->reset();
    }
    if (entry.from) {
      const CellRect f = *entry.from;
      // Cleared so that applying the same list again starts from where the tile then stands.
      entry.from.reset();
      const eng::Point at = getPosition(f.x, f.y);
      const eng::Size size = getSize(f.w, f.h);
      resize(*t, {.x = at.x, .y = at.y, .w = size.width, .h = size.height, .a = f.a});
    }
    if (entry.x && entry.y && entry.w && entry.h) {
      toFront(t.get());
      t->setVisible(true);
      TileState& state = tile[entry.id];
      state.kind = TileState::Kind::Placed;
      LayoutRecord& r = state.rect;
      r.id = entry.id;
      // Read after the `from` jump above, so the animation begins at that place.
      r.ox = t->x(), r.oy = t->y(), r.ow = t->width(), r.oh = t->height(), r.oa = t->alpha();
      const eng::Point at = getPosition(*entry.x, *entry.y);
      const eng::Size size = getSize(*entry.w, *entry.h);
      r.dx = at.x, r.dy = at.y, r.dw = size.width, r.dh = size.height, r.da = entry.a.value_or(1);
      r.x = r.ox, r.y = r.oy, r.w = r.ow, r.h = r.oh, r.a = r.oa;
      if (time <= 0) {
        r.x = r.dx, r.y = r.dy, r.w = r.dw, r.h = r.dh, r.a = r.da;
        resize(*t, r);
      }
    } else {
      // A dropped tile is neither hidden nor removed from the group; the layout just stops
      // tracking it.
      tile[entry.id].kind = TileState::Kind::Drop;
    }
  }

  for (auto it = tile.begin(); it != tile.end();) {
    if (it->second.kind == TileState::Kind::Drop) {
      it = tile.erase(it);
      continue;
    }
    if (it->second.kind == TileState::Kind::ToHide) {
      // A tile whose object is gone loses its entry. A hidden one keeps it, and with a running
      // time it fades out in animate instead of vanishing here.
      eng::DisplayPtr t = field(*this, it->first);
      if (!t) {
        it = tile.erase(it);
        continue;
      }
      if (time <= 0 && t->isVisible()) t->setVisible(false);
    }
    ++it;
  }

  if (time > 0) {
    isWaiting = true;
    // Restarting the clock is enough for a running listener, which reads the new records on its
    // next frame.
    timeAnimationStart = eng::engine().nowMs();
    if (!frameListener_) {  // one subscription: a new arrangement replaces the running one
      ps("[_LAYOUT] animation start");
      // The weak pointer keeps the subscription from holding the layout alive.
      frameListener_ = eng::engine().onFrame([weak = std::weak_ptr<Layout>(
                                                  std::static_pointer_cast<Layout>(shared_from_this()))](
                                                 const eng::FrameEvent& e) {
        if (auto self = weak.lock()) self->animate(e.timeMs);
      });
    }
  } else {
    stopAnimation();  // an arrangement at once replaces a running one
    isWaiting = false;
    if (afterAnimation) afterAnimation(*this);
  }
}

void Layout::animate(double nowMs) {
  const double e = nowMs - timeAnimationStart;
  const double d = timeAnimation;
  // Progress from the easing, capped at 1; a zero duration counts as finished. At 75 of 150 ms a
  // linear easing gives 0.5, which takes x from 100 to 200 on its way to 300.
  const double p = d <= 0 ? 1 : std::min(1.0, easingAnimation(std::min(e, d), d, 0, 1, 0, 0));
  // The ids are copied because onResize may re-arrange and so change the map during the loop; each
  // id is then looked up afresh.
  const auto ids = [this] {
    std::vector<std::string> out;
    for (const auto& [id, state] : tile) out.push_back(id);
    return out;
  }();
  for (const std::string& id : ids) {
    auto it = tile.find(id);
    if (it == tile.end()) continue;
    eng::DisplayPtr t = field(*this, id);
    if (!t) continue;
    if (it->second.kind == TileState::Kind::ToHide) {
      if (!t->isVisible()) continue;
      // Opacity is 1 - p whatever the tile had before: at p = 0.7 it is 0.3.
      const double a = std::max(0.0, 1 - p);
      t->setAlpha(a);
      if (a <= 0) t->setVisible(false);
      continue;
    }
    LayoutRecord& r = it->second.rect;
    const auto step = [p](double o, double dst, double& cur) {
      if (o != dst) cur = o + (dst - o) * p;
    };
    step(r.ox, r.dx, r.x);
    step(r.oy, r.dy, r.y);
    step(r.ow, r.dw, r.w);
    step(r.oh, r.dh, r.h);
    step(r.oa, r.da, r.a);
    const LayoutRecord current = r;  // onResize may re-arrange
    resize(*t, current);
  }
  if (e >= d) {
    // Stopped before the hook, so that an arrangement started inside it subscribes anew and is not
    // cut off.
    stopAnimation();
    if (afterAnimation) afterAnimation(*this);
    if (!frameListener_) isWaiting = false;  // unless the hook started another arrangement
  }
}

void Layout::stopAnimation() {
  if (frameListener_) {
    eng::engine().removeFrame(std::exchange(frameListener_, 0));
    ps("[_LAYOUT] animation end");
  }
}

void Layout::exec(std::string_view method, Scene& scene) {
  // Collected first, since a scene hook may change the map while it is being walked.
  std::vector<eng::DisplayPtr> tiles;
  for (const auto& [id, state] : tile)
    if (eng::DisplayPtr t = field(*this, id)) tiles.push_back(t);
  for (const eng::DisplayPtr& t : tiles)
    if (auto* listener = dynamic_cast<SceneListener*>(t.get())) callSceneListener(*listener, method, scene);
}

void Layout::hideHighlight(bool immediate) {
  for (const auto& [id, state] : tile)
    if (eng::DisplayPtr t = field(*this, id)) morvane::hideHighlight(t, immediate);
}

void Layout::onFinalize() {
  // The storyboard or the engine may no longer exist at this point, so each is tested before use.
  if (Storyboard* board = findStoryboard()) board->removeAutoTrigger(this);
  if (frameListener_ && eng::hasEngine()) eng::engine().removeFrame(std::exchange(frameListener_, 0));
  isWaiting = false;
}

}  // namespace morvane
