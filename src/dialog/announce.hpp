// The screens that close a stage match before its prizes are shown: "dialog.beatBoss" (a boss
// beaten for good, with its parting line and what the win unlocked) and "dialog.levelup" (a new
// player level and that level's prize). Both only announce: the player record granted everything
// when it applied the match outcome. Both are overlays that remove themselves once hidden.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "lib/base.hpp"
#include "lib/storyboardEx.hpp"
#include "src/data/avatar.hpp"

namespace morvane::dialog {

// The options of "dialog.levelup" (`SceneParams.options`); `lv` and `prize` may also come as keys of
// `SceneParams.data`.
struct LevelUpOptions {
  std::optional<double> lv = {};    // the player's level
  std::optional<Json> prize = {};   // {desc, gift}; getLevelUpPrize of `_USER` for `lv`
  std::function<void(Scene&)> onYes = {};  // a tap or the back key; without it the screen hides
};

// The beaten boss of an `avatar` option (a code or a row record with `code`); "miko" when it names
// no row.
std::shared_ptr<data::AvatarRecord> beatenBoss(const Json& avatar);
// What the win unlocked: "新造型已解鎖", or "獲得: %s" with the name of the prize's first entry.
std::string beatBossRewardLine(const data::AvatarRecord& boss);

ScenePtr makeBeatBoss();
ScenePtr makeLevelUp();
void registerBeatBossDialog();
void registerLevelUpDialog();

}  // namespace morvane::dialog
