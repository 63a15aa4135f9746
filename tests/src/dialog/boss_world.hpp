// The boss challenge screen and its two offers over the stage campaign: the real "dialog.showBoss",
// "dialog.recommandBooster" and "dialog.useTicket", with recording scenes for the matchmaking
// overlay, the shortage dialog and the booster purchase (built elsewhere), and the real gem shop.
#pragma once

#include <fstream>

#include "src/dialog/boosterOffer.hpp"
#include "src/dialog/showBoss.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "tests/src/stageList/campaign_world.hpp"

namespace morvane::testing {

struct BossWorld : CampaignWorld {
  BossWorld() {
    dialog::registerBossScreen();
    dialog::registerBoosterOffers();
    for (const char* s : {"start", "blip", "click_2", "click_3"}) dialog::declareSound(s);
    // The pieces of music the screen plays, known by name as the start-up makes them known.
    for (const char* m : {"main", "relax_1", "live_1", "play_boss_2", "tech_1", "sport_1"})
      AUDIO().setPath("music", m, std::string("audio/") + m + ".mp3");
  }

  // The match record for a city's boss (from 1), as the stage list and the map make it, then the
  // boss screen over the main scene, entered.
  std::shared_ptr<dialog::BossScreen> openBoss(const std::string& city, int questId, Json extra = Json::object()) {
    const StagePtr s = stage(city);
    GameOptions o;
    o.mode = "pve";
    o.stage = s;
    for (const auto& q : s->quest)
      if (q->id == questId) o.quest = q;
    SESSION().match().initGame(o);
    Json data{{"stage", city}, {"quest", questId}};
    for (auto& [k, v] : extra.items()) data[k] = v;
    show("dialog.showBoss", data);
    return boss();
  }
  std::shared_ptr<dialog::BossScreen> boss() {
    return std::dynamic_pointer_cast<dialog::BossScreen>(scene("dialog.showBoss"));
  }
  std::shared_ptr<dialog::BoosterOffer> offer(const std::string& name) {
    return std::dynamic_pointer_cast<dialog::BoosterOffer>(scene(name));
  }
  void hold(const std::string& code, double n) { user.call("set", Json::array({"item#" + code + "=" + numberToText(n)})); }
  double held(const std::string& code) { return toNumber(user.call("get", Json::array({"item", code}))).value_or(0); }
  // Every booster's introduction done.
  void unlockBoosters() {
    for (const char* f : {"tutorBoosterAns", "tutorBoosterScore", "tutorBoosterTime"}) user.data().flag[f] = 1;
  }
  void setLevel(double lv) { user.data().setLv(lv); }
  double gems() { return toNumber(user.call("get", Json::array({"gem"}))).value_or(-1); }
  // Three (or `n`) losses in a row against a city's boss.
  void lossesAgainst(const std::string& city, int questId, int n) {
    user.data().attrs.set("bossLog", Json::array({stage(city)->id, questId, 0, 3, n, n, 0, 0}));
  }
  double loseCounter() { return toNumber(user.call("getBossLog").value("lose", Json())).value_or(-1); }
  int count(const std::string& name) const {
    int n = 0;
    for (const auto& o : opened) n += o.name == name;
    return n;
  }
};

}  // namespace morvane::testing
