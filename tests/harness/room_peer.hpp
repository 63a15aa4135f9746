// One room client of a test and everything it was handed, in order.
#pragma once

#include <memory>
#include <vector>

#include "engine/rooms/client.hpp"

namespace morvane::test {

struct RoomPeer {
  std::unique_ptr<eng::rooms::Client> client;
  std::vector<eng::rooms::Json> got;

  std::vector<eng::rooms::Json> changes() const {
    std::vector<eng::rooms::Json> out;
    for (const auto& m : got)
      if (m["op"] == "propertyChange") out.push_back(m);
    return out;
  }
};

}  // namespace morvane::test
