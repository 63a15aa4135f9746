// The bullet-comment phrases offered in live rooms and duels: a nested record keyed by role
// ("player", "host", "audience"), state ("lobby", "room", "fin"), then tag ("mid", "left", "right")
// or standing ("win", "draw", "lose"), down to lists of six phrases, each [text] or [text, bubble].
// A plain module, not a data set: its reader loads it and walks the record by keys.
#pragma once

#include "lib/base.hpp"

#include <string>

namespace morvane::data {

// Who asks for phrases, and where: the panel's view of the user and the match.
struct BarrAsk {
  bool isPlayer = false;  // the user plays in the match
  bool isHost = false;    // the user hosts a live room
  bool isDuel = false;    // a duel rather than a live room
  std::string state{};      // "lobby", "room" or "fin"
  std::string tag{};        // "mid", "left" or "right"
  std::string standing{};   // the user's own standing: "win", "draw" or "lose"
  std::string paStanding{}, pbStanding{};  // the seated players' standings, for host and audience
};

class Barr {
 public:
  Barr();  // reads "src/data/barr.json"
  explicit Barr(Json table) : table_(std::move(table)) {}

  const Json& table() const { return table_; }
  // The list of phrases the panel offers for the ask, or null when the table has none there.
  const Json* list(const BarrAsk& ask) const;

 private:
  Json table_;
};

}  // namespace morvane::data
