// "simulator": fast-forwards the economy and the stage campaign on the real player record. It
// resets the record, plays simulated won stage matches with bank collections, chest openings,
// skill level-ups and avatar purchases until the target, writes a statistics log, saves and
// uploads the record and restarts on the home screen.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "lib/base.hpp"

namespace morvane {

class User;
class DS;

struct SimOptions {
  std::optional<double> win;   // target of won matches
  std::optional<double> time;  // limit in simulated minutes
};

// The wins needed to reach the first quest whose rule level is `rlv` (the goals of every quest
// before it, walking the campaign in order), plus n.
double simulatorTarget(DS& ds, int rlv, double n);

// The counters and the loop of one run over a player record; nothing here waits or saves.
class EconomySim {
 public:
  explicit EconomySim(User& user);

  bool autoAvatar = false, autoSkill = false, autoChest = false;
  double elapsed = 0, bank = 0, matches = 0, wins = 0;
  std::map<std::string, int> dropsByType;
  std::array<int, 6> dropsByRarity{};  // by rarity 1 to 5 (0 unused)
  int gap = 0;
  std::vector<int> gaps;
  std::string logText;
  // A whole number from lo to hi, both included (the bank's coin toss and the combo).
  std::function<int(int lo, int hi)> random;

  // Every log line goes to the console and the log text.
  void log(const std::string& line);
  // The record reset (its uid and fbid kept) and every counter zero.
  void reset();
  // Steps until the limit; the test comes before each step.
  void loop(const SimOptions& options);
  void step();
  // The summary line and the first active stage and quest.
  void summary();
  void markTutorials();
  void statistics();
  void applyDrops(const Json& drops);

 private:
  void match(const std::string& stageCode, const std::optional<int>& questId, int rlv);
  User& user_;
};

// Registers "src.simulator".
void registerSimulatorScene();

}  // namespace morvane
