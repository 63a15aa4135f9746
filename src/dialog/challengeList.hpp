// "dialog.challengeList": three daily tasks drawn from the task table, each with its goal,
// progress and prize, under a countdown to the next local midnight. Progress is not tracked (every
// task shows one unit done) and nothing is granted or stored. Reached only by its scene id.
#pragma once

#include <string>
#include <vector>

#include "src/data/challenge.hpp"

namespace morvane::dialog {

struct DailyTask {
  int id = 0;          // row of the task table, 1-based
  int achieve = 1;     // units done
  std::string diff;    // "hard" or "easy"
  int goal = 1;
  std::string desc;    // the row's description with the goal put in
  std::string icon = "img/head/happy.png";
  std::string title = "任務名稱";
};

// Three distinct rows by `dice`: the first "hard", then two "easy". Fewer rows give fewer tasks.
std::vector<DailyTask> drawDailyTasks(const std::vector<data::TaskTemplate>& rows);
// How far the bright half of a task's icon is shifted: 50 − round(achieve / goal × 100).
int progressMaskShift(int achieve, int goal);
// 00:00:00 of the day after the local time `now` (wall-clock seconds).
double nextMidnight(double now);
// "%02d:%02d:%02d" of the whole seconds left.
std::string countdownText(double secondsLeft);

void registerChallengeListDialog();

}  // namespace morvane::dialog
