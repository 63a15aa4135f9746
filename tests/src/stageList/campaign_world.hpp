// The stage campaign screens under test: the player record and session, the rule table, the real
// stage list with its map and the unlock splash, a plain home scene, and recording scenes for the
// screens the campaign opens that belong elsewhere (the matchmaking overlay, the boss screen, the
// shortage dialog, the booster purchase, the rating prompt). `upload` is counted: the record's
// server calls are another suite's.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/cowork.hpp"
#include "src/data/rule.hpp"
#include "src/dialog/news.hpp"
#include "src/dialog/panel.hpp"
#include "src/dialog/unlock.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/ext/_USER/user_resource.hpp"
#include "src/stageList.hpp"
#include "src/ui/stageList/stageBanner.hpp"
#include "src/ui/stageList/stageMap.hpp"
#include "tests/src/dialog/economy_world.hpp"
#include "tests/src/ui/widget_world.hpp"

namespace morvane::testing {

struct CampaignWorld : EconomyWorld {
  struct Opened {
    std::string name;
    Json data;
  };
  std::vector<Opened> opened;  // the recording scenes, as each was entered
  int uploads = 0, saves = 0;

  CampaignWorld() {
    data::loadRule();
    for (const char* name : {"dialog.match", "dialog.showBoss", "dialog.resourceNotEnough", "dialog.buyBooster",
                             "dialog.rating.rating_1"})
      record(name);
    registerSceneModule("src.home", [] { return storyboard().newScene(); });
    registerStageListModules();
    dialog::registerUnlockDialog();
    dialog::registerNewsDialogs();
    for (const char* s : {"click_2", "click_3", "rival_wrong", "levelup", "collect", "drop"}) dialog::declareSound(s);
    user.define("upload", [this](User&, const Json&) {
      ++uploads;
      return Json();
    });
    user.data().attrs.set("coin", 100000);
  }

  void record(const std::string& name) {
    registerSceneModule("src." + name, [this, name] {
      ScenePtr scene = storyboard().newScene();
      scene->isAutoRemove = true;
      scene->on("beforeEnter", [this, name](Scene&, const SceneParams& p) { opened.push_back({name, p.data}); });
      return scene;
    });
  }
  std::vector<std::string> openedNames() const {
    std::vector<std::string> names;
    for (const auto& o : opened) names.push_back(o.name);
    return names;
  }

  StagePtr stage(const std::string& code) { return rowAs<data::StageRecord>(ds.find("stage", code)); }
  // Every quest of the stages before `code` beaten, and `wins` of its first quest: the campaign
  // stands at that city.
  void reach(const std::string& code, int wins = 0) {
    for (const auto& s : data::stages(ds)) {
      if (s->code == code) {
        if (!s->quest.empty()) s->quest.front()->win = wins;
        break;
      }
      for (const auto& q : s->quest) q->win = q->goal;
    }
    user.call("getStageStatus");
  }
  std::shared_ptr<StageListScene> list() {
    return std::dynamic_pointer_cast<StageListScene>(storyboard().getScene("stageList"));
  }
  std::shared_ptr<StageListScene> open(Json data = nullptr) {
    storyboard().gotoScene("stageList", {}, {.data = std::move(data)});
    settle(60);
    return list();
  }
  // A tap at the centre of an object; the list delivers the row's tap 150 ms after the release.
  bool tapAt(const eng::DisplayPtr& o) {
    if (!o) return false;
    const eng::Bounds b = o->contentBounds();
    const bool took = driver.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    driver.advance(300);
    return took;
  }
  GameRecord* game() { return currentGame(); }
};

}  // namespace morvane::testing
