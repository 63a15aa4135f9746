// "dialog.itemList", the item bag: the chrome titled "道具" with the wallet, the tab bar at its foot,
// and every item the player has held as a cell of a four-column grid (picture, name, amount, the
// "new" mark), drawn near the view. A tapped item opens the dialog that acts on it: the gem table,
// the ancient-coin table, or "dialog.item" for any other item; each receives an ItemCellRef.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lib/storyboardEx.hpp"
#include "src/data/item.hpp"
#include "src/dialog/cellGrid.hpp"
#include "src/dialog/tabbedGrid.hpp"
#include "src/ext/_UTIL.hpp"

namespace morvane {
class User;
}

namespace morvane::dialog {

// The option record of the dialogs the bag opens: the tapped cell (its row is the item row).
struct ItemCellRef {
  std::weak_ptr<GridCell> cell;
};

// The item row of a referenced cell, or null.
std::shared_ptr<data::ItemRecord> itemOf(const ItemCellRef& ref);
// The scene opened for an item code: the gem table, the ancient-coin table, or the item dialog.
std::string itemDialogFor(const std::string& code);
// A cell that ignores taps: nothing held and not the gem, which always leads to its table.
bool isInert(const data::ItemRecord& row);
// The rows the bag shows: the gem row set to the player's gems first, then every held row with an
// amount above 0 or without the deprecated mark, by row id.
std::vector<std::shared_ptr<data::ItemRecord>> bagRows(User& user);

class ItemListScene : public Scene, public HasFullscreenDialog, public HasBadgeAndGrid, public TabbedGrid {
 public:
  using Scene::Scene;
  HasResourceUpdate* fullscreenDialog() override;

  // The item and knowledge counts of the tab bar.
  void updateBadge() override { updateTabBadges(); }
  // Rebuilds the grid from the player's items at the same scroll position. `mode` ("update") is
  // accepted for the callers that pass it and changes nothing.
  void buildScrollView() override { buildScrollView(""); }
  void buildScrollView(const std::string& mode);
  // The cell's grey state, "new" mark and amount from its row as it is now.
  void updateItemStatus(GridCell& cell);
};

ScenePtr makeItemList();

// Registers "src.dialog.itemList", "src.dialog.item" and "src.dialog.buyBooster".
void registerItemDialogs();

}  // namespace morvane::dialog
