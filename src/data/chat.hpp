// The quick-chat phrases a player sends during a match: three lists of eight lines, `win` (boasts),
// `draw` (lines for an even match) and `lose` (lines of a losing player). A plain module, not a data
// set; how many lines a player may use grows with the quick-chat level.
#pragma once

#include "lib/base.hpp"

#include <optional>
#include <string>
#include <vector>

namespace morvane::data {

class Chat {
 public:
  Chat();  // reads "src/data/chat.json"
  explicit Chat(Json init);

  const Json& init() const { return init_; }
  // The first level + 2 lines of `win`, then as many of `draw`, then of `lose` (a shorter list gives
  // all it has); no level counts as 1.
  std::vector<std::string> getList(std::optional<int> chatlv = std::nullopt) const;

 private:
  Json init_;
};

}  // namespace morvane::data
