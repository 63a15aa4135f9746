// `_LAYOUT`: the tile grid of the home screens, 24 columns by 24 rows over the content area inside a
// margin. An arrangement lists tiles by id with their cells; the layout makes the tiles that do not
// exist yet (each id is also the path of the tile's UI module), places or animates every listed
// tile to its cell, fades out the tiles the list leaves out, and passes its scene's lifecycle
// events on to every tile it lays out (hidden ones too).
//
// The tile contract: any display object can be laid out; a tile that is a LayoutTile takes its
// geometry in onResize, one that is a HasReset is reset once when the layout makes it, and one that
// is a SceneListener receives the scene events.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/easing.hpp"
#include "engine/core/engine.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/_GROUP.hpp"

namespace morvane {

// `tileRect`: a tile's top-left corner, size and opacity, in points, centre-origin coordinates.
struct TileRect {
  double x = 0, y = 0, w = 0, h = 0, a = 1;
};

// What the layout keeps of a placed tile during an arrangement: the current values (the TileRect),
// the start (o*) and the destination (d*).
struct LayoutRecord : TileRect {
  std::string id;
  double ox = 0, oy = 0, ow = 0, oh = 0, oa = 1;
  double dx = 0, dy = 0, dw = 0, dh = 0, da = 1;
};

struct LayoutTile {
  virtual ~LayoutTile() = default;
  virtual void onResize(const TileRect& r) = 0;
};
struct HasReset {
  virtual ~HasReset() = default;
  virtual void reset() = 0;
};

// Cells, from 1.
struct CellRect {
  double x = 0, y = 0, w = 0, h = 0, a = 1;
};

// One entry of an arrangement: without its cell (all four of x, y, w, h) the tile is let go.
struct LayoutEntry {
  std::string id;
  std::optional<double> x = {}, y = {}, w = {}, h = {};
  std::optional<double> a = {};       // 1 when absent
  std::optional<CellRect> from = {};  // where the tile starts; used once, then removed
};

struct LayoutTiming {
  double time = 0;  // ms, divided by the speed factor
  eng::Easing easing = eng::easing::outSine;
  LayoutTiming() = default;
  LayoutTiming(double t) : time(t) {}
  LayoutTiming(double t, eng::Easing e) : time(t), easing(e ? e : eng::easing::outSine) {}
};

struct TileLayoutMargin {
  double top = 32, left = 6, bottom = 5, right = 6;
};
struct TileLayoutPadding {
  double x = 6, y = 4;
};

class Layout;
using LayoutHook = std::function<void(Layout&)>;

struct TileLayoutOptions {
  TileLayoutMargin margin = {};
  TileLayoutPadding padding = {};
  LayoutHook beforeAnimation = {}, afterAnimation = {};
  SetOptions set = {};  // parent: the active scene, else the scene manager's root
};

class Layout : public KitGroup, public SceneListener {
 public:
  // A tile's state: placed by the current arrangement, to be hidden (placed by an earlier one), or
  // let go at the end of the arrangement step.
  struct TileState {
    enum class Kind { Placed, ToHide, Drop } kind = Kind::Placed;
    LayoutRecord rect = {};
  };

  TileLayoutMargin margin;
  TileLayoutPadding padding;
  double grid_w = 0, grid_h = 0;  // one cell, fixed at creation
  std::map<std::string, TileState> tile;
  double timeAnimation = 0;       // ms, already divided by the speed factor
  double timeAnimationStart = 0;  // the engine's clock
  eng::Easing easingAnimation = eng::easing::outSine;
  bool isWaiting = false;
  LayoutHook beforeAnimation, afterAnimation;

  // Applies an arrangement; each entry's `from` is removed once used.
  void set(std::vector<LayoutEntry>& list, LayoutTiming timing = {});
  void set(std::vector<LayoutEntry>&& list, LayoutTiming timing = {}) { set(list, timing); }
  // Points of a size in cells, and the top-left corner of a cell.
  eng::Size getSize(double w, double h) const;
  eng::Point getPosition(double x, double y) const;
  // Calls the scene hook of that name on every tile in `tile` that has it.
  void exec(std::string_view method, Scene& scene);
  // Hides the press highlight of every tile in `tile` (at once with `immediate`).
  void hideHighlight(bool immediate = false);

  void beforeEnter(Scene& s) override { exec("beforeEnter", s); }
  void onEnter(Scene& s) override { exec("onEnter", s); }
  void afterEnter(Scene& s) override { exec("afterEnter", s); }
  void beforeExit(Scene& s) override { exec("beforeExit", s); }
  void afterExit(Scene& s) override { exec("afterExit", s); }
  void onDestroy(Scene& s) override { exec("onDestroy", s); }
  void onSleep(Scene& s) override { exec("onSleep", s); }
  void onWakeup(Scene& s) override { exec("onWakeup", s); }

  bool isAnimating() const { return frameListener_ != 0; }

 protected:
  void onFinalize() override;

 private:
  friend std::shared_ptr<Layout> LAYOUT(TileLayoutOptions options);
  void animate(double nowMs);
  void stopAnimation();
  eng::ListenerId frameListener_ = 0;
};

// `_LAYOUT`: subscribed to the eight scene events of the scene being built; without one it raises
// the scene manager's "registerAutoTrigger failed" and leaves nothing behind.
std::shared_ptr<Layout> LAYOUT(TileLayoutOptions options = {});

}  // namespace morvane
