// A pair of numbers written in a data file as [x, y], such as an offset.
#pragma once

#include "lib/base.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace morvane::data {

// The pair under the key, or none when it is absent or not two numbers.
inline std::optional<std::array<double, 2>> pairOf(const Json& record, std::string_view key) {
  auto it = record.is_object() ? record.find(key) : record.end();
  if (it == record.end() || !it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number())
    return std::nullopt;
  return std::array{(*it)[0].get<double>(), (*it)[1].get<double>()};
}

}  // namespace morvane::data
