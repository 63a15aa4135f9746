// A scene with one scroll view over rows of equal height, in a content area of 320 × 480, with the
// screen blocker in place; the view's callbacks are recorded with the frame clock.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/device.hpp"
#include "engine/display/shapes.hpp"
#include "lib/ui/_SCROLLVIEW.hpp"
#include "lib/ui_core.hpp"
#include "tests/lib/storyboard_support.hpp"

namespace morvane::testing {

struct Heard {
  std::string what;  // "start:row3", "cancel:row3", "end:row3", "stop", "render:row3", "erase:row3"
  double atMs;
  double y;          // the offset at that moment
};

struct ScrollRig {
  StoryboardRuntime s;
  std::shared_ptr<ScrollView> view;
  std::vector<Heard> heard;
  double width = 300, height = 256, rowHeight = 60;

  ScrollRig() {
    eng::device().setPixelSize(640, 960);  // content area 320 × 480
    loadScreenHelpers([](const std::string&) {});
    createScreenBlocker();
  }

  double now() const { return s.rt.engine.nowMs(); }
  void note(const std::string& what) { heard.push_back({what, now(), view ? view->_view->y() : 0}); }
  std::vector<std::string> names(const std::string& prefix = {}) const {
    std::vector<std::string> out;
    for (const Heard& h : heard)
      if (h.what.rfind(prefix, 0) == 0) out.push_back(h.what);
    return out;
  }
  int count(const std::string& what) const {
    int n = 0;
    for (const Heard& h : heard) n += h.what == what;
    return n;
  }
  const Heard& first(const std::string& what) const {
    for (const Heard& h : heard)
      if (h.what == what) return h;
    throw std::out_of_range("never heard " + what);
  }

  // A row group "row<i>" centred at y = i × rowHeight + rowHeight / 2, holding one tappable box.
  std::shared_ptr<eng::Group> row(int i) {
    auto r = std::make_shared<eng::Group>();
    auto box = std::make_shared<eng::Rect>(width, rowHeight);
    box->setX(width / 2);
    r->insert(box);
    set(r, {.y = i * rowHeight + rowHeight / 2, .id = "row" + std::to_string(i), .parent = view.get()});
    r->addListener("touch", view->rowListener());
    return r;
  }
  // A 40 × 40 control in row i (its index in groupItem is i + 1) where touches at x 0 land.
  std::shared_ptr<eng::Rect> control(int i, eng::Listener onTouch) {
    auto c = std::make_shared<eng::Rect>(40, 40);
    c->setX(width / 2);
    std::static_pointer_cast<eng::Group>(view->groupItem->child(i + 1))->insert(c);
    c->addListener("touch", std::move(onTouch));
    return c;
  }
  void rows(int n) {
    for (int i = 0; i < n; ++i) row(i);
  }
  // The stage y of row i's centre at the current offset.
  double rowY(int i) const { return view->y() - height / 2 + i * rowHeight + rowHeight / 2 + view->_view->y(); }

  void record() {
    view->onTouchStart = [this](const RowEvent& e) { note("start:" + e.target->id()); };
    view->onTouchCancel = [this](const RowEvent& e) { note("cancel:" + e.target->id()); };
    view->onTouchEnd = [this](const RowEvent& e) { note("end:" + e.target->id()); };
    view->onStop = [this](const ScrollEvent&) { note("stop"); };
  }

  // Registers "src.t.list", whose onCreate makes the view with `options` and `n` rows, and shows it
  // (its afterEnter wakes the view).
  void open(ScrollViewOptions options, int n, bool autoRemove = false) {
    options.width = width;
    options.height = height;
    s.scene("list", [this, options, n](Scene& sc) {
      sc.on("onCreate", [this, options, n](Scene&) {
        view = SCROLLVIEW(options);
        rows(n);
        record();
      });
    }, autoRemove);
    s.board.gotoScene("t.list");
    s.settle();
    heard.clear();
  }

  bool touch(eng::TouchPhase phase, double x, double y) { return s.driver.touch(phase, x, y); }
  void frame(int n = 1) { s.driver.step(n); }
  // A finger put down at (x, y) and moved `moves` times by `step`, a frame before each move; it
  // stays down. Returns where it is.
  double drag(double y, double step, int moves, double x = 0) {
    touch(eng::TouchPhase::Began, x, y);
    for (int i = 0; i < moves; ++i) {
      frame();
      touch(eng::TouchPhase::Moved, x, y += step);
    }
    return y;
  }
  // Frames until the content rests (not gliding); false when it never did.
  bool glideOut(int limit = 2000) {
    return s.stepUntil([this] { return !view->_view->_updateRuntime; }, limit);
  }
};

}  // namespace morvane::testing
