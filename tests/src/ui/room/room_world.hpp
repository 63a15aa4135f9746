// The widget runtime with the match screen's side and background widgets registered, a match
// record under `_GAME`, the particle library stepping with the frames and the quick chat's
// stand-in overlay.
#pragma once

#include <functional>
#include <memory>
#include <vector>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/particles/particles.hpp"
#include "lib/vantleEx.hpp"
#include "src/_R.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/ui/room/bg.hpp"
#include "src/ui/room/sides.hpp"
#include "tests/harness/match_standins.hpp"
#include "tests/src/ui/widget_world.hpp"

namespace morvane::testing {

struct RoomWorld : WidgetWorld {
  std::shared_ptr<GameRecord> game = std::make_shared<GameRecord>();

  RoomWorld() {
    registerRoomSideModules();
    registerRoomBackgroundModules();
    registerStandInOverlay("dialog.chat");
    // The speed lines' particle type comes from the resource manifest.
    Json particles{{"particle", {{"speed_line", makeResourceManifest()["particle"]["speed_line"]}}}};
    r.preloadAll(particles);
    game->mode = "pvf";
    game->isPlayer = true;
    declareGlobal("_GAME", game);
    eng::Fx::startUpdates();
  }
  ~RoomWorld() { eng::Fx::stopUpdates(); }

  void advance(double ms) { sb.driver.advance(ms); }
  void seed(std::uint64_t n) { eng::engine().rng().seed(n); }
  // The values `read` turns at (and the last one), frame by frame over `ms`: a shake's targets.
  std::vector<double> turns(const std::function<double()>& read, double ms) {
    std::vector<double> seen{read()};
    for (double t = 0; t < ms; t += eng::kFrameMs) {
      sb.rt.engine.step(eng::kFrameMs);
      if (read() != seen.back()) seen.push_back(read());
    }
    std::vector<double> out;
    for (std::size_t i = 1; i + 1 < seen.size(); ++i)
      if ((seen[i] - seen[i - 1]) * (seen[i + 1] - seen[i]) < 0) out.push_back(seen[i]);
    out.push_back(seen.back());
    return out;
  }
  // How often the quick chat was opened.
  std::size_t chatsOpened() const { return standInLog().of("dialog.chat", "show").size(); }
};

}  // namespace morvane::testing
