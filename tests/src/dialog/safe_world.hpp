// The money widgets' runtime with the strongboxes: the "safe" sheet, bitmap font and particles, the
// strongbox feature unlocked, the strongbox screens and the grid's modules registered, and helpers
// that set the player's strongboxes and read the grid.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/image.hpp"
#include "lib/uiEx.hpp"
#include "src/_R.hpp"
#include "src/_USER.hpp"
#include "src/dialog/safes.hpp"
#include "src/ui/safeList.hpp"
#include "tests/src/dialog/economy_world.hpp"

namespace morvane::testing {

// The strongbox art as the start-up loads it: the "safe" and "light" sheets, the "safe" bitmap font
// and the strongbox particles.
inline void preloadSafeArt() {
  const Json full = makeResourceManifest();
  Json particles = Json::object();
  for (const char* t : {"safe_coin_open", "safe_flare_open", "safe_coin_close", "safe_flare_close"})
    particles[t] = full["particle"][t];
  Json manifest = {{"sheet", {{"safe", full["sheet"]["safe"]}, {"light", full["sheet"]["light"]}}},
                   {"bitmapFont", {"safe"}},
                   {"particle", particles}};
  R().preloadAll(manifest);
}

struct SafeWorld : EconomyWorld {
  std::vector<std::shared_ptr<data::SafeRecord>> rows;  // the data set's, by id - 1

  struct Box {
    int status;
    double coin;
  };

  SafeWorld() {
    preloadSafeArt();
    dialog::registerSafeDialogs();
    user.data().flag["tutorSafe"] = 1;
    rows = data::safes(ds);
  }

  // The player's strongboxes: the first rows with these statuses and coins, the rest left out.
  void boxes(const std::vector<Box>& list, double cash, double gems = 0) {
    auto& held = user.data().safeList;
    held.clear();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      rows[i]->status = data::status::disabled;
      rows[i]->coin = rows[i]->size;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
      rows[i]->status = list[i].status;
      rows[i]->coin = list[i].coin;
      held.push_back(rows[i]);
    }
    user.data().setCoin(cash);
    user.data().setGem(gems);
    user.data().attrs.set("bank", Json{{"limit", 30}, {"speed", 120}});
  }
  double cash() const { return user.data().coin(); }
  double gems() const { return user.data().gem(); }
  double deposit() { return toNumber(user.call("getDeposit")).value_or(-1); }
  double bankLimit() const { return user.data().attrs.get("bank").value("limit", -1.0); }

  // A grid on the plain main scene, as a strongbox screen holds it.
  std::shared_ptr<SafeGrid> grid() {
    auto g = std::dynamic_pointer_cast<SafeGrid>(
        UI({.options = {{"path", "ui.safeList"}}, .typed = SafeGridOptions{.scene = main, .box = {.y = 20}}, .parent = main.get()}));
    settle(2);
    return g;
  }
  std::string tilePath(int id) const { return "groupSafe" + std::to_string(id); }
  bool tapTile(int id) { return driver.tap(tilePath(id)); }
  // A release on the tile without a frame between.
  void releaseTile(int id) {
    const eng::Bounds b = driver.get(tilePath(id) + ".touch")->contentBounds();
    driver.touch(eng::TouchPhase::Began, b.centre().x, b.centre().y);
    driver.touch(eng::TouchPhase::Ended, b.centre().x, b.centre().y);
  }
  int count(const std::string& sound) const {
    const auto all = sounds();
    return static_cast<int>(std::count(all.begin(), all.end(), sound));
  }
  // The pictures in the group whose file names hold `part`.
  static int picturesNamed(const eng::Group& g, const std::string& part) {
    int n = 0;
    for (const auto& c : g.children()) {
      if (auto img = std::dynamic_pointer_cast<eng::Image>(c); img && img->file().find(part) != std::string::npos) ++n;
      if (auto sub = std::dynamic_pointer_cast<eng::Group>(c)) n += picturesNamed(*sub, part);
    }
    return n;
  }
};

}  // namespace morvane::testing
