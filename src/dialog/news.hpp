// The two one-time news dialogs: "dialog.newsCollection" (pearls for the collection series the
// player completed before series paid rewards, a gem for every fifth) and "dialog.newsLevelUp" (the
// boosters, and every level-up prize up to the player's level, at most 60). Both grant, save and
// upload before any page shows, so leaving during the pages loses nothing; both show their news
// page by page, each waiting for a tap, with input blocked while a page builds; both refresh the
// home tiles on leaving and remove themselves when hidden.
#pragma once

#include <memory>

#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "lib/base.hpp"
#include "lib/storyboardEx.hpp"

namespace morvane::dialog {

class NewsScene : public Scene {
 public:
  static constexpr double kMaxGiftLevel = 60;

  using Scene::Scene;
  std::shared_ptr<eng::Rect> bg;
  bool goNext = false;       // the current page was tapped
  double pearls = 0, gems = 0;  // the collection news' grants of this showing
  Json gift = Json::array();    // the level news' grants
  std::shared_ptr<eng::Group> page;  // the page on screen
};

// The collection news' grants: counts the completed series not yet counted, grants, saves and
// uploads; sets the scene's counts.
void grantCollectionNews(NewsScene& scene);
// The level news' grants: every level-up prize up to the player's level (at most 60).
void grantLevelUpNews(NewsScene& scene);

void registerNewsDialogs();

}  // namespace morvane::dialog
