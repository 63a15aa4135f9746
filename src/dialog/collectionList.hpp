// The collection album "dialog.collectionList" (the series begun, their pieces owned or still
// missing, the count of completed series), the piece card "dialog.collection" (its option value is
// the album's cell) and the one-button notice "dialog.collectionExchange".
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib/storyboardEx.hpp"
#include "src/data/collection.hpp"
#include "src/data/series.hpp"
#include "src/dialog/cellGrid.hpp"
#include "src/dialog/message.hpp"

namespace morvane::dialog {

// The album's list: per series begun, the series (a header) and then all its pieces in order.
struct AlbumEntry {
  std::shared_ptr<data::SeriesRecord> series = {};     // a header
  std::shared_ptr<data::CollectionRecord> piece = {};  // a piece
  bool owned = false;
};
struct Album {
  std::vector<AlbumEntry> entries;
  int completed = 0;  // series whose first four pieces are owned
};
// Built from the data sets and the ids of the owned pieces.
Album buildAlbum(DS& ds, const Json& ownedIds);

// What the module "src.ext.tutor.tutor_collectionList" gives: the one-time album tutorial, run when
// the album has entered (inside a task; it returns when the player has tapped through it).
using CollectionListTutorial = std::function<void(Scene& album)>;

// The option value of "dialog.collection".
struct PieceCard {
  std::weak_ptr<GridCell> cell;
};

struct CollectionExchangeOptions {
  DialogCallback onYes = {}, onComplete = {};
  bool isAutoCancel = true;
  bool isBackExit = false;
  std::string title = "", desc = "", msg = "";
  std::string btnTextYes = "確認";
  std::string bg = "red_1", bgDir = "tb_lr";
};

ScenePtr makeCollectionList();
ScenePtr makeCollection();
ScenePtr makeCollectionExchange();

// Registers "src.dialog.collectionList", "src.dialog.collection" and "src.dialog.collectionExchange".
void registerCollectionDialogs();

}  // namespace morvane::dialog
