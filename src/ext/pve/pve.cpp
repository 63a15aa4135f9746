/*
 * Registers the stage-mode plug-ins and holds the helpers they share. Sound and music go through
 * an audio service that may be absent, in which case just the log line remains. The field readers
 * answer with nothing or an empty text for unusable input, so a command handler can drop or
 * default a bad field without an exception.
 */
#include "src/ext/pve/pve.hpp"

#include <cmath>

#include "lib/audioEx.hpp"
#include "lib/helpers.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/ext/match/match_screens.hpp"

namespace morvane::pve {

void installMatchPve();
void installRoomPve();
void installFinPve();

void registerPveModules() {
  installMatchPve();
  installRoomPve();
  installFinPve();
}

namespace {
// `_AUDIO` when it was loaded (runs without sound have none).
std::shared_ptr<AudioService> findAudio() {
  return globals().isDeclared("_AUDIO") ? findGlobal<AudioService>("_AUDIO") : nullptr;
}
}  // namespace

void playSound(const std::string& name) {
  logText("[pve] sound " + name);
  if (auto audio = findAudio()) audio->play("sound", name);
}

bool sendHostToPrizeChooser(match::FinScreen& fin) {
  const GameRecord& g = GAME();
  // A guest, or a host whose prize is already set, gets false before anything on the screen
  // changes.
  if (!g.isHost || !g.prize.empty()) return false;
  playSound("click_3");
  storyboard().showOverlay("dialog.chestList");
  fin.buttons().reset("btnRematch");
  return true;
}

void playMusic(const std::string& name) {
  logText("[pve] music " + name);
  if (name.empty()) return;
  if (auto audio = findAudio()) audio->play("music", name);
}

}  // namespace morvane::pve

namespace morvane::pve {

std::optional<int> intField(const Json& data, const std::string& key) {
  if (!data.is_object()) return std::nullopt;
  const auto it = data.find(key);
  if (it == data.end()) return std::nullopt;
  const auto n = toNumber(*it);
  // The bound of 1e9 keeps the cast within `int`. A text "12" gives 12, while 2.5 is refused
  // rather than rounded.
  if (!n || !std::isfinite(*n) || std::floor(*n) != *n || std::fabs(*n) > 1e9) return std::nullopt;
  return static_cast<int>(*n);
}

std::string textField(const Json& data, const std::string& key) {
  if (!data.is_object()) return {};
  const auto it = data.find(key);
  if (it == data.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number()) return numberToText(it->get<double>());
  return {};
}

}  // namespace morvane::pve
