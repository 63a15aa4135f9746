// `_GAME` for the room widgets, which are also shown outside a match.
#pragma once

#include <memory>

#include "lib/vantleEx.hpp"
#include "src/ext/_SESSION/game_record.hpp"

namespace morvane {

// `_GAME` when it holds a match record, else null, without raising.
inline std::shared_ptr<GameRecord> peekGame() {
  const std::any* v = globals().peek("_GAME");
  const auto* p = v ? std::any_cast<std::shared_ptr<GameRecord>>(v) : nullptr;
  return p ? *p : nullptr;
}

}  // namespace morvane
