// The `user_game` module of `_USER`: applies match outcomes to the player record and keeps the stage progress operations.
#pragma once

namespace morvane {

class User;

// Adds the module's operations:
//   getFirstActiveQuest (stage: a row, code or id) -> the stage's first quest below its goal, or nothing
//   getFirstActiveStage () -> the last stage before the first one that is locked, disabled or
//     invisible, or nothing when the first one is
//   unlockQuest (stage, quest), both defaulting to the current match's -> nothing; applies a beaten
//     quest's unlock list and marks a stage whose quests are all beaten as passed
void installUserGame(User& user);

}  // namespace morvane
