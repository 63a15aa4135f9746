// "dialog.chestList": the room prize chooser. The user puts up the free lucky bag (one every
// `speed` seconds of `freePrize`, up to `limit`) or one of its own bags `chest_1` … `chest_6`; the
// choice is pledged through the room service's lock and then shown by the scene underneath (the
// lobby, the box or the results). Rows carry the ids `chest_free`, `chest_1` … `chest_6`, `shop` and
// `cancel`, so driver paths read "dialog.chestList.chest_free".
#pragma once

#include <string>

#include "lib/base.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/worker.hpp"

namespace morvane::dialog {

// Whether the free bag is out of reach: no social-network id ("" or "0" count as none) below level 3.
bool isFreeChestLock(const Json& fbid, double level);
// The free card's countdown "HH:MM:SS": the job's remaining seconds modulo `speed`. A job that is
// not full and shows a zero remainder has a whole step to go, so it reads `speed`.
std::string freePrizeCountdown(const TimedJob& job, double speed, double limit);

ScenePtr makeChestList();
// Registers "src.dialog.chestList".
void registerChestList();

}  // namespace morvane::dialog
