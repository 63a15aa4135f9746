// The stage-mode plug-ins of the match screens: `src.ext.pve.match_pve` (matchmaking),
// `src.ext.pve.room_pve` (rounds) and `src.ext.pve.fin_pve` (results), and what they share.
#pragma once

#include <string>

namespace morvane::match {
class FinScreen;
}

namespace morvane::pve {

// Makes the three plug-ins loadable by their paths (harmless again).
void registerPveModules();

// Plays a sound or music through `_AUDIO` when it is loaded; music is not rewound. Notes the call in
// the debug log either way ("[pve] sound user_correct").
void playSound(const std::string& name);
void playMusic(const std::string& name);

// The results' rematch asked by a room host with no prize set (duel and live): "click_3" again, the
// prize chooser, the rematch button pressable again, and true: nothing is published. False otherwise.
bool sendHostToPrizeChooser(match::FinScreen& fin);

}  // namespace morvane::pve

#include <optional>

#include "lib/base.hpp"

namespace morvane::pve {

// A whole number field of a command (a numeric text counts), or nothing.
std::optional<int> intField(const Json& data, const std::string& key);
// A text field of a command (a number in the game's decimal form), or "".
std::string textField(const Json& data, const std::string& key);

}  // namespace morvane::pve
