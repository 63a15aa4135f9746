// A runtime with the data sets, the rule table, a default player record (uid "u1") and the match
// engine on a session's `game` and `series`.
#pragma once

#include "src/data/rule.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "tests/src/ext/user_fixture.hpp"

namespace morvane::testing {

struct MatchWorld : UserWorld {
  std::shared_ptr<GameRecord> game;
  Json series = Json{{"total", 3}};
  std::unique_ptr<SessionGame> engine;

  MatchWorld() {
    data::loadRule();
    user.reset();
    user.set("uid", "u1");
    engine = installMatchEngine(ds, game, series);
  }

  GameRecord& g() { return *game; }

  // A stage match in kyoto against its first quest's boss (4 rounds of 10 s).
  void kyotoBoss() {
    GameOptions o;
    o.mode = "pve";
    o.stage = std::string("kyoto");
    o.quest = 1;
    engine->initGame(o);
  }

  // Seats a plain player (no skill, buff or booster).
  void seat(const std::string& uid, bool pa) {
    SeatOptions o;
    o.uid = uid;
    o.name = "n-" + uid;
    o.isPlayer = true;
    (pa ? o.pa : o.pb) = true;
    engine->setPlayer(o);
  }
};

// An answer list from (code, tick) pairs; a code of -1 leaves the round empty.
inline AnswerList answers(std::initializer_list<std::pair<int, int>> entries) {
  AnswerList list;
  for (const auto& [code, tick] : entries)
    list.push_back(code < 0 ? std::nullopt : std::optional<AnswerEntry>(AnswerEntry{code, tick}));
  return list;
}

}  // namespace morvane::testing
