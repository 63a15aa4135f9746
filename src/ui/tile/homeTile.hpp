// The tiles of the two home grids (modules "src.ui.tile.*" for the classic grid on `_TILE`,
// "src.ui.tile.v2.*" for the second one on `_TILE_V2`), built from one table: titles, picture,
// tap (a sound and an overlay or a scene), badge counts, the lock flag, and the boost rows of the
// challenge tiles. The bank tiles are in src/ui/tile/bank.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lib/ui/_TILE.hpp"

namespace morvane {

// One boost row of a challenge tile: the label text and the boost item's picture.
struct BoostRow {
  std::string text;
  std::string pic;
  double scale = 1;
};
// The boosts in force, in the order score, coin, drop, exp; a boost whose item is not in the item
// table has no row.
std::vector<BoostRow> activeBoosts();

// The dialog the tools tile opens ("dialog." + this): `activeDialogNavigatorValue` of `_TMP` when
// it names one of the three lists, else "itemList" while `tutorItem` is 1, else "skillList" while
// `tutorSkill` is 1, else "itemList".
std::string toolsDialog();

// A tile's refresh on entry (badges, locks, boosts), as `updateTile` runs it.
struct HomeTileRefresh {
  virtual ~HomeTileRefresh() = default;
  virtual void refresh() = 0;
};

// Makes every tile module of both grids loadable but the bank tiles.
void registerHomeTileModules();

}  // namespace morvane
