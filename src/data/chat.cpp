#include "src/data/chat.hpp"

#include "lib/_DS.hpp"

#include <algorithm>

namespace morvane::data {

Chat::Chat() : Chat(readDataFile("src/data/chat.json")) {}

Chat::Chat(Json init) : init_(std::move(init)) {}

std::vector<std::string> Chat::getList(std::optional<int> chatlv) const {
  const long long n = static_cast<long long>(chatlv.value_or(1)) + 2;
  std::vector<std::string> phrases;
  for (const char* list : {"win", "draw", "lose"}) {
    if (!init_.is_object() || !init_.contains(list) || !init_[list].is_array()) continue;
    const Json& lines = init_[list];
    const auto count = static_cast<std::size_t>(std::clamp<long long>(n, 0, static_cast<long long>(lines.size())));
    for (std::size_t i = 0; i < count; ++i)
      if (lines[i].is_string()) phrases.push_back(lines[i].get<std::string>());
  }
  return phrases;
}

}  // namespace morvane::data
