// "ui.iapPrice": a price line, drawn once: an optional struck-through undiscounted price ("原價:")
// with its own title in a red glow, then the price's title and money text in a yellow glow,
// centred at `x`.
#pragma once

#include "engine/display/group.hpp"
#include "lib/base.hpp"

namespace morvane {

class IapPrice : public eng::Group {
 public:
  // Options `x`, `title`, `discount` {money, title} and `price` {money, title}, all optional.
  void update(const Json& options);
};

void registerIapPriceModule();

}  // namespace morvane
