// The race prototype "race": one sample question on the race screen's parts with a ten-second
// clock, run by the command queue, and its countdown.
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

// Registers the scene "src.race": removed when left; its command queue runs from the end of its
// entry until it is left or removed.
void registerRaceScene();

}  // namespace morvane
