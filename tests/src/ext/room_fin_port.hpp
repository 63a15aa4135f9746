// The results port of a room match played by cluster clients: no statistics, flags or achievements
// are kept, and the room prize is cleared through the client's own `_NET`. A fixture adds how its
// chests are drawn and given back.
#pragma once

#include <string>

#include "lib/_NET.hpp"
#include "src/ext/_SESSION/session_game.hpp"

namespace morvane::testing {

struct RoomFinPort : FinPort {
  void setFlag(const std::string&, double) override {}
  double stat(const std::string&) override { return 0; }
  void setStat(const std::string&, double) override {}
  double achievement(const std::string&) override { return 0; }
  void setAchievement(const std::string&, double) override {}
  void unlockAchievement(const std::string&) override {}
  void clearRoomPrize() override { NET().setRoomInfo(Json{{"prize", ""}}); }
};

}  // namespace morvane::testing
