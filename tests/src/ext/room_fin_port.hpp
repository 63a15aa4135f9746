// The results ports of a room match played by cluster clients. RoomFinPort keeps no statistics,
// flags or achievements and clears the room prize through the client's own `_NET`; a fixture adds how
// its chests are drawn and given back. RecordedUserPort is the player record's own port.
#pragma once

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "lib/_NET.hpp"
#include "src/_USER.hpp"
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

// The player record's own results port (the one the game settles with), noting each outcome call.
struct RecordedUserPort : FinPort {
  std::unique_ptr<FinPort> real = userFinPort(USER(), nullptr);
  std::vector<std::string> outcomes;

  void setFlag(const std::string& n, double v) override { real->setFlag(n, v); }
  double stat(const std::string& n) override { return real->stat(n); }
  void setStat(const std::string& n, double v) override { real->setStat(n, v); }
  double achievement(const std::string& n) override { return real->achievement(n); }
  void setAchievement(const std::string& n, double v) override { real->setAchievement(n, v); }
  void unlockAchievement(const std::string& n) override { real->unlockAchievement(n); }
  void outcome(const std::string& name) override {
    outcomes.push_back(name);
    real->outcome(name);
  }
  bool returnReservedPrize() override { return real->returnReservedPrize(); }
  void forgetPrize() override { real->forgetPrize(); }
  void clearRoomPrize() override { real->clearRoomPrize(); }
  void saveRecord() override { real->saveRecord(); }
};

// What a match can change in a player record: coins, gems and the amount of every item held.
struct Belongings {
  double coin = 0, gem = 0;
  std::map<std::string, double> items;  // by code, the ones held
  bool operator==(const Belongings&) const = default;

  static Belongings of(const UserRecord& r) {
    Belongings b{r.coin(), r.gem(), {}};
    for (const auto& item : r.itemList)
      if (item->amount.get() != 0) b.items[item->code] = item->amount.get();
    return b;
  }
  // These belongings with the drops of a draw added (drop records: `type`, `code`, `amount`).
  Belongings plus(const Json& drops) const {
    Belongings b = *this;
    for (const Json& d : drops) {
      const std::string type = d.value("type", ""), code = d.value("code", "");
      const double amount = d.value("amount", Json(0)).is_number() ? d["amount"].get<double>() : 0;
      if (type == "coin") b.coin += amount;
      else if (type == "gem") b.gem += amount;
      else if (type == "item") b.items[code] += amount;
    }
    return b;
  }
};

inline std::ostream& operator<<(std::ostream& os, const Belongings& b) {
  os << "coin " << b.coin << " gem " << b.gem;
  for (const auto& [code, n] : b.items) os << " " << code << "=" << n;
  return os;
}

}  // namespace morvane::testing
