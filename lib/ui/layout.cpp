/*
 * Walks rows of data down a parent, working out where each one goes and leaving the drawing to
 * callbacks. Both entry points settle frame, padding and margins first, then run the rows through
 * drawOne; outside update mode a top and a bottom block frame them. What a callback returns feeds
 * back into the walk: its height moves y, and in a grid it can change columns and spacing for
 * later cells. In drawList y is a row's top edge, in drawGrid its centre.
 */
#include "lib/ui/layout.hpp"

#include "lib/ui_core.hpp"

namespace morvane {

namespace {

struct Pad {
  double x = 10, y = 8;
};
struct Mar {
  double top = 10, right = 10, bottom = 40, left = 10;
};
Pad merged(Pad p, const LayoutPadding& o) { return {o.x.value_or(p.x), o.y.value_or(p.y)}; }
Mar merged(Mar m, const LayoutMargin& o) {
  return {o.top.value_or(m.top), o.right.value_or(m.right), o.bottom.value_or(m.bottom), o.left.value_or(m.left)};
}
bool same(const Pad& a, const Pad& b) { return a.x == b.x && a.y == b.y; }
bool same(const Mar& a, const Mar& b) {
  return a.top == b.top && a.right == b.right && a.bottom == b.bottom && a.left == b.left;
}

// The x shift and the total width.
struct Frame {
  double shift = 0, width = 0;
};
Frame frameOf(const LayoutOptions& o) {
  Frame f{0, o.width.value_or(W())};
  // A scroll parent's own width wins over the width option. Its position is saved here because
  // this runs before any callback can touch a row.
  if (auto* view = dynamic_cast<LayoutScrollParent*>(o.parent)) {
    f.width = view->layoutWidth();
    if (o.mode == "update") view->savePosition();
  } else if (o.parent && o.parent->anchorX() == 0.5) {
    f.shift = -CX();
  }
  return f;
}

// Calls `fn(id, row)` for every row in order.
template <class Fn>
void eachRow(const Json& data, Fn&& fn) {
  if (data.is_array()) {
    for (std::size_t i = 0; i < data.size(); ++i) fn(Json(i + 1), data[i]);
  } else if (data.is_object()) {
    for (const auto& [k, v] : data.items()) fn(Json(k), v);
  }
}

LayoutDrawn drawOne(const LayoutOptions& o, const LayoutItem& item) {
  // In update mode onUpdateItem sees the row first, and only the answer "append" goes on to
  // onDrawItem. After an empty result the caller still moves past the row, by the height it knows
  // so far.
  if (o.mode == "update") {
    if (!o.onUpdateItem) return {};
    std::optional<LayoutUpdate> answer = o.onUpdateItem(item);
    if (!answer || answer->action != "append") return {};
  }
  return o.onDrawItem ? o.onDrawItem(item) : LayoutDrawn{};
}

}  // namespace

void drawList(LayoutOptions o) {
  if (o.data.is_null()) return;
  const Frame f = frameOf(o);
  const Pad pad = merged(Pad{}, o.padding);
  const Mar mar = merged(Mar{}, o.margin);
  const bool update = o.mode == "update";
  const double inner = f.width - mar.left - mar.right;
  const double x = mar.left + inner / 2 + f.shift;
  if (!update && o.onDrawTop) o.onDrawTop({o.parent, inner, mar.top, x, mar.top / 2});
  double y = mar.top, half = 0;
  std::optional<double> height = o.height;
  eachRow(o.data, [&](const Json& id, const Json& row) {
    double step = height.value_or(0);
    LayoutDrawn drawn = drawOne(o, {o.parent, id, row, x, y, inner, height.value_or(0)});
    if (drawn.item) {
      eng::DisplayPtr ref;
      if (auto* g = dynamic_cast<eng::Group*>(drawn.item.get())) ref = g->child(o.sizeRef);
      const double h = ref ? ref->height() : drawn.item->height();
      height = h;
      step = h;
      half = h / 2;
      drawn.item->setY(y + h / 2);
    }
    // Both halves of the drawn row are added: an item 40 high at y 10 is centred at 30, and with
    // padding 8 the next row starts at 10 + 20 + 8 + 20 = 58.
    y += step / 2 + pad.y + half;
  });
  if (!update && o.onDrawBottom) o.onDrawBottom({o.parent, inner, mar.bottom, x, y - half - pad.y + mar.bottom / 2});
}

void drawGrid(LayoutOptions o) {
  if (o.data.is_null()) return;
  const Frame f = frameOf(o);
  Pad pad = merged(Pad{}, o.padding);
  Mar mar = merged(Mar{}, o.margin);
  const bool update = o.mode == "update";
  int col = o.col > 0 ? o.col : 1;
  double height = o.height.value_or(100);
  double inner = f.width - mar.left - mar.right;
  // Gaps lie only between columns: width 320 with the default margins leaves 300, so two columns
  // are (300 - 10) / 2 = 145 wide, centred at 82.5 and 237.5 when there is no shift.
  double cell = (inner - pad.x * (col - 1)) / col;
  int column = 1;
  double half = height / 2;
  if (!update && o.onDrawTop) o.onDrawTop({o.parent, inner, mar.top, mar.left + inner / 2 + f.shift, mar.top / 2});
  double y = mar.top + height / 2;
  bool rowOpen = false;  // the current grid row holds cells but is not complete
  eachRow(o.data, [&](const Json& id, const Json& row) {
    const double step = height;
    const double x = mar.left + (column - 1) * (cell + pad.x) + cell / 2 + f.shift;
    LayoutDrawn drawn = drawOne(o, {o.parent, id, row, x, y, cell, height});
    // Moves y from this row's centre to the next one's. It must run after half is updated, while
    // step keeps the height this cell was offered: offered 100 and returning 60, it adds 50 + 8 +
    // 30 = 88.
    auto nextRow = [&] { y += step / 2 + pad.y + half; };
    if (drawn.item) {
      const double h = drawn.height ? *drawn.height : drawn.item->height();
      if (h != height) {
        height = h;
        half = h / 2;
      }
      bool reshaped = false;
      // This cell is already placed, so changes count from the next one on. Fields left out keep
      // their current values, not the defaults.
      if (drawn.margin) {
        const Mar m = merged(mar, *drawn.margin);
        if (!same(m, mar)) mar = m, reshaped = true;
      }
      if (drawn.padding) {
        const Pad p = merged(pad, *drawn.padding);
        if (!same(p, pad)) pad = p, reshaped = true;
      }
      if (drawn.col && *drawn.col > 0 && *drawn.col != col) {
        col = *drawn.col;
        reshaped = true;
        column = 1;
        nextRow();
        rowOpen = true;  // the item ended its row early
        if (reshaped) {
          inner = f.width - mar.left - mar.right;
          cell = (inner - pad.x * (col - 1)) / col;
        }
        return;
      }
      if (reshaped) {
        inner = f.width - mar.left - mar.right;
        cell = (inner - pad.x * (col - 1)) / col;
      }
    }
    if (++column > col) {
      column = 1;
      nextRow();
      rowOpen = false;
    } else {
      rowOpen = true;
    }
  });
  // When the data runs out mid-row, nextRow has not run for that row, so y is moved on here before
  // the bottom block is placed.
  if (rowOpen) y += height / 2 + pad.y + half;
  if (!update && o.onDrawBottom)
    o.onDrawBottom({o.parent, inner, mar.bottom, mar.left + inner / 2 + f.shift, y - half - pad.y + mar.bottom / 2});
}

}  // namespace morvane
