// Task templates (`src/data/challenge`): the 17 kinds of daily task the task list can set, each
// with a description format ("%s" for the goal) and a goal at two difficulties.
#pragma once

#include "lib/base.hpp"

#include <string>
#include <vector>

namespace morvane::data {

struct TaskTemplate {
  std::string title;  // empty in every row
  std::string desc;   // format; "%s" stands for the goal
  int hard = 2;
  int easy = 1;
  std::string s;
};

// The templates in order (position 1 is [0]).
std::vector<TaskTemplate> loadChallenges();
std::vector<TaskTemplate> challengesFromJson(const Json& rows);

}  // namespace morvane::data
