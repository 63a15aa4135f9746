// The friend list scene "friendList" (module "src.friendList"): the player's social friends who
// play, ranked in three tabs (stage, level, collection) with the places each moved since the week's
// snapshot, their pictures loaded one after another; a sign-in button while the player is not
// signed in to the social network.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/timer.hpp"
#include "engine/display/tween.hpp"
#include "lib/cowork.hpp"
#include "lib/result.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/_SCROLLVIEW.hpp"
#include "lib/ui/_TAB.hpp"
#include "src/friendListRank.hpp"
#include "src/ui/loading.hpp"
#include "src/ui/pictureSource.hpp"

namespace morvane {

class FriendListScene : public Scene {
 public:
  using Scene::Scene;
  static constexpr double kHeader = 68, kRowH = 45, kRowGap = 2, kSide = 10, kTail = 100;
  static constexpr double kPicture = 36, kRenderDelay = 80;
  static constexpr const char* kTabKey = "friendList.tab.value";

  std::shared_ptr<Tab> tab;
  std::shared_ptr<Spinner> loading;
  std::shared_ptr<eng::Group> btnLogin, btnBack;
  std::shared_ptr<ScrollView> scrollViewStage, scrollViewLv, scrollViewCollection;
  std::shared_ptr<ScrollView> activeScrollView;
  std::map<std::string, bool> autoY;  // per tab: its first build opens at the own row
  Json friendList = nullptr;
  Json rankList = nullptr;
  std::vector<Json> renderList;       // the open tab's rows, ranked
  int counterDelay = -1;              // the stagger counter; -1 at rest
  TaskRef handleSync;
  eng::TimerHandle handleWakeup;

  // What one row's picture is waiting on. Kept per row, not per social id: a friend listed twice
  // has two rows, and each row's load must stay cancellable on its own.
  struct PictureLoad {
    eng::TimerHandle delay;
    std::shared_ptr<PictureRequests> requests;
    eng::TweenHandle fade;
  };
  std::map<const eng::DisplayObject*, PictureLoad> pictureLoads;

  void build();
  void enter();
  void leave();
  void loginFacebook();
  // Inside a task: fetches the list with the spinner showing `text`.
  void getFriendListRemote(const std::optional<std::string>& text = std::nullopt);
  void buildScrollView(const std::optional<std::string>& tabValue = std::nullopt,
                       std::optional<double> wakeupDelay = std::nullopt);
  void buildScrollViewStage() { createScrollView("stage"); }
  void buildScrollViewLv() { createScrollView("lv"); }
  void buildScrollViewCollection() { createScrollView("collection"); }
  void createScrollView(const std::string& listId);
  std::vector<Json> sortAndRank(const FriendOrder& order) const;
  void showFacebookPicture(const eng::DisplayPtr& row, const Json& fbid, double renderDelay);
  void showError(const Json& result);
  void clearDownloadHandle(const eng::DisplayObject& row);
  void clearAllDownloadHandle();
  void removeAllScrollView();
  // The player card calls it on closing: the list it put to sleep wakes again.
  void wakeList();
  bool onBack();

 private:
  std::shared_ptr<ScrollView>& viewFor(const std::string& listId);
  void renderRow(const eng::DisplayPtr& row, double delay);
  void eraseRow(const eng::DisplayPtr& row);
  void tapRow(const eng::DisplayPtr& row);
  std::string tabValue_ = "stage";
};

// The text of a row's value column for a tab.
std::string friendValueText(const std::string& tab, const Json& row);

void registerFriendListScene();

}  // namespace morvane
