// The race prototype's round clock: the countdown of one sample question. The scene around it (the
// race's question label, answer buttons and round label) is not part of this build.
#pragma once

#include <functional>

namespace morvane {

struct GameRecord;

// What the countdown moves and asks, so that it runs with whatever parts a screen has.
struct RaceCountdownParts {
  std::function<bool()> userAnswered;           // `getAnswer` for "user" has a value
  std::function<bool()> bothAnswered;           // both seats "p1" and "p2" have an answer
  std::function<void(int tick, int left)> tick;  // gauges of both sides to the tick, text to the seconds left
  std::function<void()> unlockButtons;
  std::function<void()> showSpeedLines;
};

// Inside a task: 200 ms lead-in, then for each second of the rule's `time` up to 8 checks 130 ms
// apart; ends as soon as both seats have answered. Writes `roundStartTime`, `timeNow` and
// `timeStartTime` of the match record.
void raceCountdown(GameRecord& game, const RaceCountdownParts& parts);

}  // namespace morvane
