// "dialog.showPlayer": another player's card, shown with a row of the friends' list ({uid, name,
// nick, fbid, avatar, play, win, stage, collection}; a missing or non-numeric count is 0).
#pragma once

#include <array>

#include "lib/_SERVER.hpp"

namespace morvane::dialog {

// `win` × 100 / `play`, 0 without plays.
double playerWinRate(double play, double win);
// correct − wrong of each of the six categories of the fetched card, at least 1; a card with fewer
// than six pairs gives 1 for each missing one.
std::array<double, 6> playerAbility(const PlayerProfile& profile);

// Registers "src.dialog.showPlayer".
void registerShowPlayerDialog();

}  // namespace morvane::dialog
