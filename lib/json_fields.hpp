// Reading fields of data-form option records (UI descriptions): a number may arrive as a numeric text.
#pragma once

#include <optional>

#include "lib/base.hpp"
#include "lib/helpers.hpp"

namespace morvane {

// The record's number under `key`, or nothing when absent or not a number.
inline std::optional<double> numberAt(const Json& record, const char* key) {
  auto it = record.find(key);
  return it == record.end() ? std::nullopt : toNumber(*it);
}

}  // namespace morvane
