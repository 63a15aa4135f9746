#include "src/data/data_sets.hpp"

#include "src/data/article.hpp"
#include "src/data/avatar.hpp"
#include "src/data/c1.hpp"
#include "src/data/card.hpp"
#include "src/data/collection.hpp"
#include "src/data/item.hpp"
#include "src/data/loot.hpp"
#include "src/data/room.hpp"
#include "src/data/safe.hpp"
#include "src/data/series.hpp"
#include "src/data/skill.hpp"
#include "src/data/stage.hpp"

namespace morvane::data {

namespace {

template <class S>
DataSourceFactory factory() {
  return [](DS&) { return std::make_unique<S>(); };
}

}  // namespace

void addGameDataSets(DS& ds, DataSetOptions options) {
  ds.addSource("c1", factory<CategorySet>());
  ds.addSource("skill", factory<SkillSet>());
  ds.addSource("item", factory<ItemSet>());
  ds.addSource("article", factory<ArticleSet>());
  ds.addSource("avatar", factory<AvatarSet>());
  ds.addSource("stage", [options](DS&) { return std::make_unique<StageSet>(options.wideScreen); });
  ds.addSource("room", factory<RoomSet>());
  ds.addSource("loot", factory<LootSet>());
  ds.addSource("series", factory<SeriesSet>());
  ds.addSource("collection", factory<CollectionSet>());
  ds.addSource("safe", factory<SafeSet>());
  ds.addSource("card", factory<CardStyleSet>());
}

}  // namespace morvane::data
