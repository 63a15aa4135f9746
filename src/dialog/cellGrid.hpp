// The grids of the wardrobe, the album and the knowledge cards: cells in columns, optionally under
// headers that take a whole row, inside a scroll view that draws a cell's contents only near the
// view and clears them far from it. A cell keeps its row and its size; the dialogs it opens receive
// the cell itself.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/group.hpp"
#include "lib/_DS.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/_SCROLLVIEW.hpp"

namespace morvane {
class FullscreenDialog;
}

namespace morvane::dialog {

class GridCell : public eng::Group {
 public:
  RowPtr row;  // the data set's row the cell shows
  bool isHeader = false;
  double cellWidth = 0, cellHeight = 0;
  std::shared_ptr<eng::Group> content;  // what the drawing made; empty while not drawn
  template <class R>
  std::shared_ptr<R> rowAs() const {
    return morvane::rowAs<R>(row);
  }
};
using GridCellPtr = std::shared_ptr<GridCell>;

// One entry of a grid: its row, whether it is a header, whether it reacts to taps, and its id.
struct GridEntry {
  RowPtr row;
  bool isHeader = false;
  bool isTouchable = true;
  std::string id;
  Json data = nullptr;  // kept as the cell's row record data (what `find` looks at)
  // Made instead of a plain GridCell when given (a cell type that carries more).
  std::function<GridCellPtr()> make = {};
};

struct GridGeometry {
  double width = 0;  // the view's width
  int columns = 4;
  double cellHeight = 80, headerHeight = 30, gap = 6, margin = 8;
  std::optional<double> rowGap = {};      // the gap between rows; `gap` when absent
  std::optional<double> bottomRoom = {};  // empty room below the last row; 4 × `margin` when absent
};

// Where each entry stands (its centre in the view's row coordinates): a header takes a whole row,
// cells stand `columns` to a row, and a change between the two starts a new row.
struct GridPlace {
  double x = 0, y = 0, width = 0, height = 0;
};
std::vector<GridPlace> placeEntries(const std::vector<GridEntry>& entries, const GridGeometry& g);

// The full-screen frame of a grid dialog: the chrome `fullscreenDialog` (with the wallet when
// asked) and the content group `dialog` that holds the grid, both named fields of the scene.
struct GridScreen {
  std::shared_ptr<FullscreenDialog> chrome;
  std::shared_ptr<eng::Group> dialog;
  double top = 0, bottom = 0;  // the room for the grid between the title bar and the close button
};
GridScreen buildGridScreen(Scene& scene, const std::string& title, bool wallet);

struct CellGridOptions {
  Scene* scene = nullptr;
  eng::Group* parent = nullptr;
  double y = 0, width = 0, height = 0;  // the window
  std::optional<double> marginRender = {}, marginDelayedRender = {}, marginErase = {};
  double delayedRenderDelay = 10;
  // Draws the cell's contents into `content`; `delay` is 0 for a draw at once.
  std::function<void(GridCell& cell, double delay)> draw = {};
  // A release on a touchable cell.
  std::function<void(const GridCellPtr& cell)> tap = {};
};

// A scroll view (id "scrollView") whose cells show the press highlight of the scene, draw through
// `draw` near the view and are cleared beyond the erase margin.
std::shared_ptr<ScrollView> makeCellGrid(CellGridOptions options);
// Fills the view anew with the entries and makes its first render pass.
void fillCellGrid(ScrollView& view, const std::vector<GridEntry>& entries, const GridGeometry& g);
// The direct child of that id, or null.
eng::DisplayPtr childById(const eng::Group& group, std::string_view id);
// The cell of that id in the view, or null.
GridCellPtr findCell(const ScrollView& view, const std::string& id);

}  // namespace morvane::dialog
