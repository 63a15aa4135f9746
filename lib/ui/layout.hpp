// `drawList` and `drawGrid`: the rows of a list, or the cells of a grid, placed through callbacks.
// The callbacks make the items; the layout walks y down the rows and tells each callback where its
// item goes. Into a scroll view rows are not shifted and take the view's width; into a parent whose
// x anchor is 0.5 every x is shifted by −_CX, so x is measured from the screen's left edge.
#pragma once

#include <concepts>
#include <functional>
#include <optional>
#include <string>

#include "engine/display/group.hpp"
#include "lib/base.hpp"

namespace morvane {

// What the layout needs of a scroll view it draws into (the scroll view implements it).
struct LayoutScrollParent {
  virtual ~LayoutScrollParent() = default;
  virtual double layoutWidth() const = 0;  // the view's width
  virtual void savePosition() = 0;         // called first in "update" mode
};

// Partial records keep the other defaults: padding {x 10, y 8}, margin {top 10, right 10,
// bottom 40, left 10}.
struct LayoutPadding {
  std::optional<double> x = {}, y = {};
  bool operator==(const LayoutPadding&) const = default;
};
struct LayoutMargin {
  std::optional<double> top = {}, right = {}, bottom = {}, left = {};
  bool operator==(const LayoutMargin&) const = default;
};

// The space above the first row or below the last.
struct LayoutBlock {
  eng::Group* parent = nullptr;
  double width = 0, height = 0, x = 0, y = 0;
};

// One row to draw: its index (1-based) or key, its data and where it goes.
struct LayoutItem {
  eng::Group* parent = nullptr;
  Json id;
  Json data;
  double x = 0, y = 0, width = 0, height = 0;
};

// What a drawing callback made: the item (or nothing), and the layout changes it asks for from
// here on (grids: `col`, `height` (default the item's own), `margin`, `padding`).
struct LayoutDrawn {
  eng::DisplayPtr item = {};
  std::optional<int> col = {};
  std::optional<double> height = {};
  std::optional<LayoutMargin> margin = {};
  std::optional<LayoutPadding> padding = {};
  LayoutDrawn() = default;
  LayoutDrawn(std::nullptr_t) {}
  template <class T>
    requires std::convertible_to<T, eng::DisplayPtr>
  LayoutDrawn(T object) : item(std::move(object)) {}
};

// The answer of onUpdateItem: "append" draws the row through onDrawItem.
struct LayoutUpdate {
  std::string action;
};

struct LayoutOptions {
  Json data = nullptr;  // the rows: a list (ids 1, 2 ...) or a record (ids are its keys)
  eng::Group* parent = nullptr;
  std::string mode = {};  // "update": refresh rows already drawn
  std::optional<double> width = {};   // _W by default
  std::optional<double> height = {};  // the row height; drawGrid: 100 by default
  int col = 1;                        // drawGrid: columns
  LayoutPadding padding = {};
  LayoutMargin margin = {};
  int sizeRef = 1;  // drawList: the child of an item that gives its height
  std::function<void(const LayoutBlock&)> onDrawTop = {}, onDrawBottom = {};
  std::function<LayoutDrawn(const LayoutItem&)> onDrawItem = {};
  std::function<std::optional<LayoutUpdate>(const LayoutItem&)> onUpdateItem = {};
};

void drawList(LayoutOptions options);
void drawGrid(LayoutOptions options);

}  // namespace morvane
