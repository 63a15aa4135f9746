// The rule table as the server reads it, and the recorded opponent's answers built from a rule level.
//
// Columns the server gives a meaning to:
//   ai  = [knowMin, knowMax, tickMin, tickMax]: the opponent knows each answer with a chance drawn once
//         per match from knowMin..knowMax percent, and answers a known question at tick tickMin..tickMax;
//   ai2 = [guessTickMin, guessTickMax, guessPct(, growLevels, growPct)]: a question it does not know it
//         guesses wrong at tick guessTickMin..guessTickMax with guessPct percent, else lets the clock run
//         out; on recorded-player rows each user level above the rule level, up to growLevels, adds
//         growPct / 10 points to the knowing chance, so the opponents keep up with the player;
//   player = 1: the opponent is a recorded player (stage levels), else a boss level.
#pragma once

#include "lib/base.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace morvane::server {

// Deterministic random numbers (splitmix64), the same on every platform for one seed.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next();
  int dice(int lo, int hi);  // whole number in [lo, hi], both ends included
 private:
  std::uint64_t state_;
};

std::uint64_t hashText(std::string_view text, std::uint64_t seed = 1469598103934665603ull);

struct RuleRow {
  std::string qlv = "1";
  int round = 4;
  int time = 10;
  std::vector<int> ai{60, 75, 2, 5};
  std::vector<int> ai2{2, 6, 45};
  int bet = 0;
  bool player = false;
};

class RuleTable {
 public:
  // Rows from the client's rule file when it can be read (a list by level, a record keyed by level,
  // or a data set's {"init": list}), else from the built-in rows of the content folder.
  RuleTable(const std::string& clientPath, const std::string& builtInPath);
  const RuleRow& row(long long level) const;  // levels outside the table take the nearest row
  std::size_t size() const { return rows_.size(); }

 private:
  std::vector<RuleRow> rows_;
};

struct ReplayInput {
  int rounds = 4;
  int time = 10;      // seconds per question as the client plays it (time booster included)
  int minTick = 0;    // the time booster's 2 s slow the opponent's answers
  long long ulv = 1;  // the player's level
  long long rlv = 1;  // the rule level
  int easier = 0;     // percentage points taken off the knowing chance (a boss beaten often)
};

// The answers by round, [code, tick]: code 1 correct, 2..4 wrong, 0 none (tick time + 1).
Json ruleRoom(const RuleRow& rule, const ReplayInput& in, Rng& rng);

// A named scenario ("random", "all_timeout", "all_correct", "all_min", "all_wrong", "1_correct" ..
// "4_correct"); none for another name.
std::optional<Json> scenarioRoom(const std::string& scenario, const ReplayInput& in, Rng& rng);

}  // namespace morvane::server
