/*
 * Turns a flat list of entries into placed cells in a scroll view, and lets the view decide when
 * the contents of a cell exist. makeCellGrid comes first and wires the view's callbacks;
 * fillCellGrid then asks placeEntries for one place per entry and inserts a light cell for it.
 * Near the view the render callback runs the dialog's draw, and far from it the erase callback
 * throws that drawing away. The cell's `content` group is the state both callbacks share: with
 * children it counts as drawn, null means erased.
 */
#include "src/dialog/cellGrid.hpp"

#include "lib/display.hpp"
#include "lib/uiEx.hpp"
#include "src/ui/fullscreenDialog.hpp"

namespace morvane::dialog {

// Returns exactly one place per entry, in the same order, which fillCellGrid relies on. With width
// 320, margin 8, gap 6 and 4 columns, inner is 304 and a cell is (304 - 18) / 4 = 71.5 wide; the
// first centre is x 43.75 and the fourth 276.25, whose right edge 312 keeps the margin.
std::vector<GridPlace> placeEntries(const std::vector<GridEntry>& entries, const GridGeometry& g) {
  std::vector<GridPlace> places;
  places.reserve(entries.size());
  // Zero or negative columns count as one, which avoids the division by zero below.
  const int columns = g.columns > 0 ? g.columns : 1;
  const double inner = g.width - 2 * g.margin;
  const double cellW = (inner - g.gap * (columns - 1)) / columns;
  const double rowGap = g.rowGap.value_or(g.gap);
  double top = g.margin;  // the top of the current row
  int column = 0;         // cells already in the current row
  for (const GridEntry& e : entries) {
    if (e.isHeader) {
      // Only an unfinished row still has to be stepped over, since a full one has already moved
      // `top` on. With 4 columns, height 80 and gap 6, a header after five cells moves from 94 to
      // 180.
      if (column > 0) top += g.cellHeight + rowGap;
      column = 0;
      places.push_back({g.width / 2, top + g.headerHeight / 2, inner, g.headerHeight});
      top += g.headerHeight + rowGap;
      continue;
    }
    places.push_back({g.margin + column * (cellW + g.gap) + cellW / 2, top + g.cellHeight / 2, cellW, g.cellHeight});
    if (++column == columns) {
      column = 0;
      top += g.cellHeight + rowGap;
    }
  }
  return places;
}

GridScreen buildGridScreen(Scene& scene, const std::string& title, bool wallet) {
  GridScreen g;
  Json options{{"path", "ui.fullscreenDialog"}, {"id", "fullscreenDialog"}, {"title", title}};
  if (wallet) options["smallGemCoin"] = true;
  g.chrome = std::dynamic_pointer_cast<FullscreenDialog>(UI({.options = options, .parent = &scene}));
  g.dialog = std::make_shared<eng::Group>();
  g.dialog->setId("dialog");
  scene.insert(g.dialog);
  objectData(scene).fields["dialog"] = g.dialog;
  // The grid's room is measured from the chrome, so the chrome has to be built before it.
  g.top = g.chrome->yTop + 22;
  g.bottom = g.chrome->yButton - 26;
  return g;
}

std::shared_ptr<ScrollView> makeCellGrid(CellGridOptions o) {
  auto view = SCROLLVIEW(ScrollViewOptions{.parent = o.parent,
                                           .scene = o.scene ? o.scene->self() : nullptr,
                                           .id = "scrollView",
                                           .x = 0,
                                           .y = o.y,
                                           .width = o.width,
                                           .height = o.height,
                                           .showScrollbar = true,
                                           .delayedRenderDelay = o.delayedRenderDelay,
                                           .marginRender = o.marginRender,
                                           .marginDelayedRender = o.marginDelayedRender,
                                           .marginErase = o.marginErase});
  if (!view) return nullptr;
  if (o.parent) objectData(*o.parent).fields["scrollView"] = view;
  // Held weakly, so that a view living inside the scene does not keep the scene alive through its
  // own callbacks.
  std::weak_ptr<Scene> scene = o.scene ? o.scene->self() : nullptr;
  auto draw = std::move(o.draw);
  view->onRenderItem = [draw](const eng::DisplayPtr& row, double delay) {
    auto cell = std::dynamic_pointer_cast<GridCell>(row);
    // Rows that are no GridCell, such as the spacer at the bottom, are passed over, and a cell
    // with contents is not drawn twice.
    if (!cell || !draw || (cell->content && cell->content->childCount() > 0)) return;
    if (!cell->content) {
      cell->content = std::make_shared<eng::Group>();
      cell->content->setId("content");
      cell->insert(cell->content);
    }
    draw(*cell, delay);
  };
  view->onEraseItem = [](const eng::DisplayPtr& row) {
    auto cell = std::dynamic_pointer_cast<GridCell>(row);
    if (!cell || !cell->content) return;
    cell->content->removeSelf();
    // Null lets the next render pass draw the cell anew. The plate is a child of the cell and not
    // of `content`, so it survives.
    cell->content = nullptr;
  };
  view->onTouchStart = [scene](const RowEvent& e) {
    auto s = scene.lock();
    if (auto* cell = dynamic_cast<GridCell*>(e.target.get()); s && cell) s->showHighlight(*cell);
  };
  view->onTouchCancel = [scene](const RowEvent&) {
    if (auto s = scene.lock()) s->hideHighlight();
  };
  view->onTouchEnd = [scene, tap = std::move(o.tap)](const RowEvent& e) {
    auto s = scene.lock();
    if (!s) return;
    // The highlight goes before the tap handler runs, and also when the released row is no cell.
    s->hideHighlight();
    auto cell = std::dynamic_pointer_cast<GridCell>(e.target);
    if (cell && tap) tap(cell);
  };
  return view;
}

void fillCellGrid(ScrollView& view, const std::vector<GridEntry>& entries, const GridGeometry& g) {
  view.clear();
  const std::vector<GridPlace> places = placeEntries(entries, g);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const GridEntry& e = entries[i];
    GridCellPtr cell = e.make ? e.make() : std::make_shared<GridCell>();
    cell->row = e.row;
    cell->isHeader = e.isHeader;
    cell->cellWidth = places[i].width;
    cell->cellHeight = places[i].height;
    cell->setId(e.id);
    if (!e.data.is_null()) rowRecord(*cell).data = e.data;
    cell->setPosition(places[i].x, places[i].y);
    // An invisible plate of the cell's size, so that the cell can be hit before it is drawn.
    auto plate = std::make_shared<eng::Rect>(places[i].width, places[i].height);
    plate->setFillColor({0, 0, 0, 0.01});
    plate->setId("plate");
    cell->insert(plate);
    // `isTouchable` defaults to true, so headers have to be excluded here separately.
    if (e.isTouchable && !e.isHeader) cell->addListener("touch", view.rowListener());
    view.insert(cell);
  }
  // The space below the last row.
  if (!places.empty()) {
    const double room = g.bottomRoom.value_or(g.margin * 4);
    auto bottom = std::make_shared<eng::Rect>(g.width, room);
    bottom->setFillColor({0, 0, 0, 0});
    // A last cell centred at 48 with height 80 ends at 88; a room of 32 is then centred at 104 and
    // ends at 120.
    bottom->setPosition(g.width / 2, places.back().y + places.back().height / 2 + room / 2);
    view.insert(bottom);
  }
  // Comes last, so that the first render pass finds all the cells in place.
  view.init();
}

// Children already marked as removed are skipped, so a leftover does not hide a live child with
// the same id.
eng::DisplayPtr childById(const eng::Group& group, std::string_view id) {
  for (const eng::DisplayPtr& child : group.children())
    if (child->id() == id && !child->isRemoved()) return child;
  return nullptr;
}

GridCellPtr findCell(const ScrollView& view, const std::string& id) {
  // Also null when the child of that id is not a GridCell.
  return std::dynamic_pointer_cast<GridCell>(childById(*view.groupItem, id));
}

}  // namespace morvane::dialog
