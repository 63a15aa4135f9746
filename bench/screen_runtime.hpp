// What a benchmark of screens and dialogs loads on the quiet runtime: silent audio, the storyboard,
// the resource cache, the widget kit and the screen blocker; and a seat holder's record.
#pragma once

#include <memory>
#include <string>

#include "bench/runtime.hpp"
#include "engine/audio/audio.hpp"
#include "lib/_R.hpp"
#include "lib/audioEx.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/kit.hpp"
#include "lib/ui_core.hpp"
#include "src/ext/_SESSION/game_record.hpp"

namespace bench {

inline morvane::Storyboard& loadScreenRuntime() {
  loadQuietRuntime();
  eng::audio::installAudio(std::make_unique<eng::audio::NullBackend>());
  morvane::loadAudioEx();
  morvane::Storyboard& board = morvane::loadStoryboard();
  morvane::loadR();
  morvane::loadUiKit();
  morvane::createScreenBlocker();
  return board;
}

inline std::shared_ptr<morvane::PlayerRecord> seatRecord(const std::string& uid, const std::string& name) {
  auto p = std::make_shared<morvane::PlayerRecord>();
  p->uid = uid;
  p->name = name;
  return p;
}

}  // namespace bench
