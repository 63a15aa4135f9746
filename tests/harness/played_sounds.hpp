// The sounds the null audio back end was asked to play, by name: each play is named after the clip
// loaded last before it, so a sound must be loaded when it is first played (known by path only).
#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio.hpp"

namespace morvane::testing {

inline std::vector<std::string> playedSounds(const eng::audio::NullBackend& audio) {
  std::vector<std::string> out;
  std::string loaded;
  for (const auto& c : audio.calls()) {
    if (c.op == "load") loaded = c.path.substr(c.path.rfind('/') + 1);
    if (c.op == "play") out.push_back(loaded.substr(0, loaded.rfind('.')));
  }
  return out;
}

}  // namespace morvane::testing
