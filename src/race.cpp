#include "src/race.hpp"

#include "engine/core/engine.hpp"
#include "lib/cowork.hpp"
#include "lib/timing.hpp"
#include "lib/vantleEx.hpp"
#include "src/ext/_SESSION/game_record.hpp"

namespace morvane {

namespace {

constexpr int kChecksPerSecond = 8;
constexpr double kCheckMs = 130, kLeadInMs = 200;

// Waits until the frame clock reaches `at`: the checks keep to their own times, so frame rounding
// never adds up over a round.
void waitUntil(double at) {
  WAIT(std::function<bool()>([at] { return eng::engine().nowMs() < at; }));
}

}  // namespace

void raceCountdown(GameRecord& g, const RaceCountdownParts& parts) {
  ps("紀錄倒數開始時間");
  const double start = eng::engine().nowMs(), unit = 1 / speedFactor();
  g.roundStartTime = start;
  if (g.isPlayer && parts.unlockButtons) parts.unlockButtons();
  waitUntil(start + kLeadInMs * unit);
  for (int i = 1; i <= g.rule.time; ++i) {
    const double second = start + (kLeadInMs + (i - 1) * kChecksPerSecond * kCheckMs) * unit;
    g.timeNow = i;
    g.timeStartTime = eng::engine().nowMs();
    const int left = g.rule.time - i;
    if (parts.tick) parts.tick(i, left);
    if (parts.userAnswered && !parts.userAnswered() && left <= 2 && parts.showSpeedLines) parts.showSpeedLines();
    for (int k = 0; k < kChecksPerSecond; ++k) {
      if (parts.bothAnswered && parts.bothAnswered()) {
        ps("雙方回答，進入回合結束");
        return;
      }
      waitUntil(second + (k + 1) * kCheckMs * unit);
    }
  }
  ps("回合結束");
}

}  // namespace morvane
