// Pieces shared by the game's data sets: row statuses, the guarded counters of player-owned rows,
// picture records, tolerant readers of the data files and the usual numbering of rows.
#pragma once

#include "lib/_DS.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace morvane::data {

// Row statuses: the fixed numbers of the game's enumeration (saved and sent, never renumbered).
namespace status {
inline constexpr int disabled = 0;
inline constexpr int invisible = 1;
inline constexpr int locked = 2;
inline constexpr int sale = 3;
inline constexpr int isNew = 4;  // "new"
inline constexpr int normal = 5;
inline constexpr int passed = 6;
inline constexpr int finished = 7;
inline constexpr int levelup = 8;
}  // namespace status

// A status written in a data file by name ("normal") or number; `fallback` when absent.
int statusOf(const Json& value, int fallback = status::disabled);

// A counter that a memory editor cannot find by its value: it is kept masked with a key of its own,
// and every read and write goes through get() and set().
class Guarded {
 public:
  Guarded() { set(0); }
  explicit Guarded(double v) { set(v); }
  Guarded(const Guarded& o) : Guarded(o.get()) {}
  Guarded& operator=(const Guarded& o) {
    set(o.get());
    return *this;
  }
  double get() const { return std::bit_cast<double>(bits_ ^ key_); }
  void set(double v) { bits_ = std::bit_cast<std::uint64_t>(v) ^ key_; }

 private:
  std::uint64_t key_ = (reinterpret_cast<std::uintptr_t>(this) * 0x9E3779B97F4A7C15ULL) | 1;
  std::uint64_t bits_ = 0;
};

// A numeric member that setField may write by name; guarded members go through their guard.
struct NumberField {
  std::string_view name;
  std::variant<int*, double*, Guarded*> member;
};

// Writes `value` into the member named `field`; false when none is named so or `value` is no number.
bool assignNumber(std::string_view field, const Json& value, std::initializer_list<NumberField> members);

// A picture record: `path`, `scale` and the optional fields that some pictures carry.
struct Picture {
  std::string path;
  double scale = 1;
  std::optional<std::array<double, 2>> offset = std::nullopt;
  std::optional<double> alpha = std::nullopt;
  std::optional<double> rotation = std::nullopt;
  std::optional<std::string> color = std::nullopt;
  std::optional<std::string> blendMode = std::nullopt;

  // Lays a row's own fields over these, one by one; other keys and wrong types are ignored.
  void overlay(const Json& own);
  Json toJson() const;
};

// Tolerant readers of data-file records: a missing key or a value of the wrong kind gives the default.
std::string textOf(const Json& record, std::string_view key, std::string def = "");
double numberOf(const Json& record, std::string_view key, double def = 0);
std::optional<std::string> optionalText(const Json& record, std::string_view key);
Json valueOf(const Json& record, std::string_view key);  // null when absent

// Builds one row per record of `init` in order: id = position, code from the record, an entry in
// the code index, then `fill` for the set's own fields. Returns the typed rows in order.
template <class R, class Fill>
std::vector<std::shared_ptr<R>> numberRows(DataSource& set, const Json& init, Fill&& fill) {
  std::vector<std::shared_ptr<R>> rows;
  if (!init.is_array()) return rows;
  for (const Json& record : init) {
    auto row = std::make_shared<R>();
    row->id = static_cast<int>(rows.size()) + 1;
    row->code = textOf(record, "code");
    if (!row->code.empty()) set.index.code[row->code] = row->id;
    fill(*row, record);
    set.data.push_back(row);
    rows.push_back(std::move(row));
  }
  return rows;
}

// The rows of a loaded set as their own type (rows of another type are left out).
template <class R>
std::vector<std::shared_ptr<R>> rowsAs(const Rows& rows) {
  std::vector<std::shared_ptr<R>> typed;
  typed.reserve(rows.size());
  for (const auto& row : rows)
    if (auto r = rowAs<R>(row)) typed.push_back(std::move(r));
  return typed;
}

}  // namespace morvane::data
