// Tolerant readers of data-file fields and the file-backed row table shared by the data sets here:
// a field of the wrong type counts as absent, so a damaged file gives defaults, never a crash.
#pragma once

#include "lib/_DS.hpp"

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::table {

inline std::optional<std::string> text(const Json& record, const char* key) {
  auto it = record.find(key);
  if (it == record.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

inline std::optional<double> number(const Json& record, const char* key) {
  auto it = record.find(key);
  if (it == record.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

// A whole number within int range; anything else counts as absent.
inline std::optional<int> integer(const Json& value) {
  if (!value.is_number()) return std::nullopt;
  const double v = value.get<double>();
  if (!(v >= -2147483648.0 && v <= 2147483647.0) || std::floor(v) != v) return std::nullopt;
  return static_cast<int>(v);
}

inline std::optional<int> integer(const Json& record, const char* key) {
  auto it = record.find(key);
  return it == record.end() ? std::nullopt : integer(*it);
}

// A data set whose rows come from a data file and are built one by one: each row gets its position
// as `id` (from 1) and its code in the `code` index.
class FileRows : public DataSource {
 public:
  using Build = std::function<RowPtr(const Json& record)>;

  FileRows(std::string_view file, std::vector<std::string> globals, Build build)
      : build_(std::move(build)) {
    global = std::move(globals);
    init = readDataFile(file);
  }

  void onLoad(DS&, Json rows, DataIndex idx) override {
    data.clear();
    idx.code.clear();
    if (rows.is_array()) {
      for (std::size_t i = 0; i < rows.size(); ++i) {
        const int position = static_cast<int>(i) + 1;
        RowPtr row = build_(rows[i].is_object() ? rows[i] : Json::object());
        row->id = position;
        idx.code[row->code] = position;
        data.push_back(std::move(row));
      }
    }
    index = std::move(idx);
  }

 private:
  Build build_;
};

}  // namespace morvane::table

namespace morvane {

// A placement offset, written as a pair [x, y] (or a record {x, y}).
struct LayoutOffset {
  double x = 0;
  double y = 0;
  bool operator==(const LayoutOffset&) const = default;

  // Reads [x, y] or {x, y}; a missing or non-numeric part keeps the fallback's.
  static LayoutOffset from(const Json& value) { return from(value, LayoutOffset{0, 0}); }
  static LayoutOffset from(const Json& value, LayoutOffset fallback) {
    auto part = [&](const char* key, std::size_t at, double def) {
      const Json* v = nullptr;
      if (value.is_array() && value.size() > at) v = &value[at];
      else if (value.is_object() && value.contains(key)) v = &value[key];
      return v && v->is_number() ? v->get<double>() : def;
    };
    return {part("x", 0, fallback.x), part("y", 1, fallback.y)};
  }
  Json toJson() const { return Json::array({x, y}); }
};

}  // namespace morvane
