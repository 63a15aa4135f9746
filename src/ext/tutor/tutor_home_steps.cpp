// The seven after-entry steps of both home layouts: what they test, wait for and save. Only the
// placements (tutor_home / tutor_home_v2) and the tools tile's arrangement differ by layout.
#include "lib/_APP.hpp"
#include "lib/cowork.hpp"
#include "lib/ui/_TILE.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/dialog/unlock.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ext/tutor/tutor_home.hpp"

namespace morvane::tutor {

namespace {

// The name the player record is asked with. `introduce` also appends "List" to it for the
// navigator value, so a change here reaches both uses.
const char* featureName(Feature f) {
  switch (f) {
    case Feature::bank: return "bank";
    case Feature::item: return "item";
    case Feature::skill: return "skill";
    case Feature::safe: return "safe";
  }
  return "";
}

// The key in the player's flags that `introduce` sets to 1 for this feature.
const char* flagName(Feature f) {
  switch (f) {
    case Feature::bank: return "tutorBank";
    case Feature::item: return "tutorItem";
    case Feature::skill: return "tutorSkill";
    case Feature::safe: return "tutorSafe";
  }
  return "";
}

// The comparison is with the boolean true; another kind of answer counts as not due.
bool isDue(Feature f) { return USER().call("isFunctionNeedsUnlockAnimation", featureName(f)) == true; }

// Waits while the scene is on its way or shown; a scene already gone does not wait.
void waitClosed(const ScenePtr& scene) {
  // Held weakly, so that the wait itself does not keep the scene alive. The task waits as long as
  // the predicate is true.
  std::weak_ptr<Scene> weak = scene;
  WAIT([weak] {
    auto s = weak.lock();
    return s && s->lifecycle < SceneDef::hidden;
  });
}

// The session is looked up after the wait, so the answer is that of the moment the screen became
// free. The step ends when the overlay has closed, which keeps the steps after it from running
// over it.
void detectUnfinishedGame() {
  waitFreeScreen();
  Session* session = findSession();
  if (!session) return;
  const std::optional<Json> game = session->match().getUnfinishedGame();
  if (!game) return;
  waitClosed(storyboard().showOverlay("dialog.unfinishedGame", SceneParams{.data = *game}));
}

// Runs one introduction from the test to the last tap. The order matters: the flag is saved first,
// the unlock dialog closes before the presenter opens, and the tiles are arranged before the
// placement is computed.
void introduce(HomeScene& home, Feature f, bool v2, const TutorCallsFactory& make) {
  const bool list = f != Feature::bank;
  if (!v2 && f == Feature::skill) waitFreeScreen();  // the classic skill step counts on a free screen
  // Tested before the general wait, so a step that is not due passes without holding up the next
  // one.
  if (!isDue(f)) return;
  waitFreeScreen();
  User& user = USER();
  // Saved before anything is shown: a player who leaves midway has the flag set already, also when
  // the tile turns out to be missing below.
  user.data().flag[flagName(f)] = 1;
  user.save();
  // The bank goes straight to the spotlight; the three list features first announce themselves,
  // and the presenter waits for that dialog to close.
  if (list)
    waitClosed(storyboard().showOverlay(
        "dialog.unlock", SceneParams{.options = dialog::UnlockOptions{.title = "新功能解鎖", .sound = "levelup"}}));

  std::unique_ptr<TutorCalls> calls = make();
  calls->show();
  // Has to run before `secondSpot` and the tile lookup, since both read the tools tile from the
  // layout. It waits for the rearrangement to finish.
  if (v2 && list) showTileTools(&home);
  const FeatureSpot spot = v2 ? secondSpot(f, home) : classicSpot(f);
  eng::DisplayPtr tile = home.layout ? field(*home.layout, spot.tile) : nullptr;
  if (!tile) {  // the layout lost the tile: nothing to point at
    calls->hide();
    return;
  }
  calls->setTouchArea(tile, spot.touchOffset);
  calls->setMask(tile, spot.maskOffset, spot.maskScale);
  calls->showMask(0.85);
  // In the second grid item, skill and safe all point at the common tools tile, so there is no
  // tile of their own to unlock.
  if (!v2 || f == Feature::bank)
    if (auto* t = dynamic_cast<Tile*>(tile.get())) t->unlock();
  calls->zoom(tile, spot.zoomScale, spot.zoomOffset);
  calls->showArrow(spot.arrowAt, spot.arrowScale, spot.arrowRotation, 200);
  calls->showText(spot.titleAt, spot.title, spot.titleSize, 200);
  if (spot.descAt) calls->showDesc(*spot.descAt, spot.desc, 200);
  // For the item this stores "itemList", the name of the list that belongs to the introduced
  // feature.
  if (v2 && list) TMP()["activeDialogNavigatorValue"] = std::string(featureName(f)) + "List";
  // Longer than the 200 ms delay of arrow and texts, so they have begun to appear before a tap is
  // awaited.
  WAIT(700);
  calls->waitInput();
  calls->reset(500);
  calls->hide();
  if (list) waitFreeScreen();
}

// Due when the attribute "series" is the number 0; a missing value or an array ends the step at
// once.
void showNewsCollection() {
  User& user = USER();
  const Json series = user.data().attrs.get("series");
  if (!(series.is_number() && series.get<double>() == 0)) return;
  waitFreeScreen();
  const Json owned = user.data().attrs.get("collection");
  // With nothing collected there is no news to show. The empty array replaces the 0, so the test
  // above fails from now on.
  if (!owned.is_array() || owned.empty()) {
    user.data().attrs.set("series", Json::array());  // saved with the record's next save
    return;
  }
  storyboard().showOverlay("dialog.newsCollection");
}

// Any flag value but 0 ends the step. Otherwise the level decides between marking the news as done
// and showing it.
void showNewsLevelUp() {
  if (userFlag("tutorNewsLevelup") != 0) return;
  waitFreeScreen();
  User& user = USER();
  const AppConfig* app = findApp();
  const double ans = app ? app->lv.ans : AppLevels{}.ans;
  // The bound itself belongs to the news: with `ans` at 10, level 9 sets the flag and level 10
  // opens the overlay.
  if (user.data().lv() < ans) {
    // The boosters are introduced on the boss screen once they are due.
    user.data().flag["tutorNewsLevelup"] = 1;
    user.save();
    user.call("upload", true);
    return;
  }
  storyboard().showOverlay("dialog.newsLevelUp");
}

}  // namespace

// The one entry that may remain in the display order is the main scene itself.
void waitFreeScreen() {
  WAIT([] { return storyboard().displayOrder.size() > 1; });
}

// The position in the list is the running order. Each feature step holds its own copy of the
// factory, so the list stays usable after this call returns.
HomeSteps homeSteps(bool v2, TutorCallsFactory calls) {
  const auto feature = [v2, calls](Feature f) {
    return [v2, calls, f](Scene& s) {
      // A scene of another type passes the step without effect.
      if (auto* home = dynamic_cast<HomeScene*>(&s)) introduce(*home, f, v2, calls);
    };
  };
  return {[](Scene&) { detectUnfinishedGame(); },
          feature(Feature::bank),
          feature(Feature::item),
          feature(Feature::skill),
          feature(Feature::safe),
          [](Scene&) { showNewsCollection(); },
          [](Scene&) { showNewsLevelUp(); }};
}

}  // namespace morvane::tutor
