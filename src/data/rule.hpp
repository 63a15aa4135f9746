// The match rules table (`_RULE`): the settings of a stage match for every rule level from 1.
// The session loads it before the player record; the match engine merges rows by level.
#pragma once

#include "lib/base.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace morvane::data {

struct RuleRecord {
  std::string qlv;  // question levels to draw from: "1", "1,2" or "2"
  int round = 0;
  int time = 0;     // seconds per question
  std::vector<int> ai, ai2;  // opponent parameters, carried for the game server and the export
  double bet = 0;   // entry fee in coins
  double expWin = 0;
  double expLose = 0;  // for a draw or a loss
  std::optional<int> player;

  Json toJson() const;
};

// Experience for a draw or a loss when a row gives none: a quarter of a win up to 5, an eighth
// above, rounded up.
double defaultExpLose(double expWin);

class RuleTable {
 public:
  // The table of the data file; throws ProgrammingError("rule 沒有定義") on a gap in the levels.
  static RuleTable load();
  // Rows keyed by level ("1", "2", ...).
  static RuleTable fromJson(const Json& rows);

  // The row of a level (from 1), or null.
  std::shared_ptr<const RuleRecord> level(int rlv) const;
  int size() const { return static_cast<int>(rows_.size()); }
  Json toJson() const;  // keyed by level, as in the data file (the developer export)

 private:
  std::vector<std::shared_ptr<const RuleRecord>> rows_;  // level n is rows_[n - 1]
};

// Loads the module: reads the table afresh and declares it as the global "_RULE"; returns it.
const RuleTable& loadRule();
// `_RULE`; raises while the module is not loaded.
const RuleTable& RULE();

}  // namespace morvane::data
