// The bullet-comment phrases offered in live rooms and duels: a nested record keyed by role
// ("player", "host", "audience"), state ("lobby", "room", "fin"), then tag ("mid", "left", "right")
// or standing ("win", "draw", "lose"), down to lists of six phrases, each [text] or [text, bubble].
// A plain module, not a data set: its reader loads it and walks the record by keys.
#pragma once

#include "lib/base.hpp"

namespace morvane {

class Barr {
 public:
  Barr();  // reads "src/data/barr.json"
  const Json& table() const { return table_; }

 private:
  Json table_;
};

}  // namespace morvane
