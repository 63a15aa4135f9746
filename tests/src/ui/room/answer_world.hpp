// A runtime for the answer area of the match scene: the widget world (local server, scene "t.ui",
// shipped art), the manifest's sheets, the bitmap font "flat" and the particle types the area fires,
// the particle library's updates, a match record under "_GAME", the command queue and `_NET`, and a
// test-side group `scoreBarP1` of the gauge's drawn size (48 % of the screen height, its bottom 30
// above the screen's bottom) standing for the real gauge. Time moves in 1 ms frames.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/particles/particles.hpp"
#include "lib/_CMD.hpp"
#include "lib/_NET.hpp"
#include "lib/ui/_GROUP.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/ui_core.hpp"
#include "src/_R.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/ui/room/answerArea.hpp"
#include "src/ui/room/buttons.hpp"
#include "src/ui/room/clock.hpp"
#include "src/ui/room/labelQuestion.hpp"
#include "src/ui/room/labelRound.hpp"
#include "tests/harness/played_sounds.hpp"
#include "tests/src/ui/widget_world.hpp"

namespace morvane::testing {

struct AnswerWorld {
  WidgetWorld w;
  std::shared_ptr<GameRecord> game = std::make_shared<GameRecord>();
  eng::DisplayPtr gauge;

  AnswerWorld() {
    const Json full = makeResourceManifest();
    Json particles = Json::object();
    for (const char* t : {"answer_flare", "answer_line", "answer_electric", "clock_smok", "clock_beam", "rune_smoke_fg",
                          "sp_energy", "sp_flare", "sp_halo"})
      particles[t] = full["particle"][t];
    Json manifest = {{"sheet", full["sheet"]}, {"bitmapFont", {"flat"}}, {"particle", particles}};
    w.r.preloadAll(manifest);
    eng::Fx::startUpdates();
    loadCmd();
    loadNet();
    game->mode = "pve";
    game->isPlayer = true;
    game->p1 = std::make_shared<PlayerRecord>();
    game->p1->uid = "5";
    game->p1->name = "小明";
    game->p2 = std::make_shared<PlayerRecord>();
    game->p2->uid = "r1";
    game->p2->name = "阿傑";
    game->rule.round = 5;
    game->rule.time = 10;
    game->roundNow = 1;
    declareGlobal("_GAME", game);
    registerRoomAnswerModules();
    const double h = H() * 0.48;
    gauge = GROUP({.set = {.x = LEFT(20), .y = BOTTOM(30) - h / 2, .id = "scoreBarP1", .parent = w.scene.get()}});
    RECT({.set = {.width = 12, .height = h, .fillColor = {0.3, 0.3, 0.3}, .parent = static_cast<eng::Group*>(gauge.get())}});
  }

  template <class Widget>
  std::shared_ptr<Widget> make(const std::string& path) {
    return w.make<Widget>(path);
  }
  static inline const char* const kSetSounds[] = {"hit", "user_correct", "user_wrong", "rival_correct", "rival_wrong", "impact"};
  // The set; the sounds it preloaded are let go again, so each play loads its file and the audio
  // record names it.
  std::shared_ptr<AnswerButtons> buttons() {
    auto set = make<AnswerButtons>("ui.room.buttons");
    for (const char* s : kSetSounds) {
      AUDIO().release(s);
      AUDIO().setPath("sound", s, std::string("audio/") + s + ".mp3");
    }
    return set;
  }

  // Time in 1 ms frames.
  void ms(double n) {
    for (int i = 0; i < static_cast<int>(n); ++i) w.sb.rt.engine.step(1);
  }
  std::vector<std::string> sounds() const { return playedSounds(*w.audio); }
  bool soundPlayed(const std::string& name) const {
    for (const std::string& s : sounds())
      if (s == name) return true;
    return false;
  }
};

}  // namespace morvane::testing
