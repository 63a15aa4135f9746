/*
 * Timing and start checks for a round, plus a per-engine claim record whose count each Hold raises
 * for exactly as long as it lives.
 */
#include "src/ext/match/round_rules.hpp"

#include "lib/cowork.hpp"

namespace morvane::match {

void countdown(int seconds, const std::function<void(int)>& onTick, const std::function<bool()>& done) {
  for (int i = 1; i <= seconds; ++i) {
    onTick(i);
    for (int k = 0; k < 8; ++k) {
      if (done()) return;
      WAIT(125);
    }
  }
}

// With `stepNo` 7, a game start numbered 8 counts and one numbered 7 does not; a missing or
// non-numeric field gives false.
bool startLanded(const Json& table, int stepNo) {
  if (!table.is_object()) return false;
  const auto action = table.find("stepAction");
  const auto no = table.find("stepNo");
  return action != table.end() && *action == "game_start" && no != table.end() && no->is_number() &&
         no->get<double>() > stepNo;
}

PledgeClaims& pledgeClaims() { return eng::engine().service<PledgeClaims>(); }

PledgeClaims::Hold::Hold() { ++pledgeClaims().inFlight; }
PledgeClaims::Hold::~Hold() { --pledgeClaims().inFlight; }

}  // namespace morvane::match
