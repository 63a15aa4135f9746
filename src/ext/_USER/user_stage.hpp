// The `user_stage` module of `_USER`: the stage and quest statuses (`getStageStatus`).
#pragma once

namespace morvane {

class User;

// Adds the module's operation:
//   getStageStatus () -> [current stage, current quest, unlock stage, unlock quest], rows or nothing.
// It derives every stage's and quest's status from the quests' win counts: the current quest is the
// first one below its goal (passed ones are clamped to it); stages before the current one are
// finished, the two after it locked and added to the player's stages, the rest disabled. While the
// current quest has no win and is not normal yet, its unlock is still to be shown: the quest beaten
// before it (and the stage completed before it) are passed and form the unlock pair. The record's
// `stat.stage` and `stat.quest` become the current stage's id and the number of quests up to the
// current one.
void installUserStage(User& user);

}  // namespace morvane
