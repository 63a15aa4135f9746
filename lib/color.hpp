// Colours in every notation the game writes them in, and the named two-colour gradients with their
// directions.
//
// Notations of COLOR: numbers (grey, or r, g, b, a), "#rgb", "#rrggbb", a list {r, g, b, a}, and the
// same as data (Json). A component above 1 is on the 0..255 scale and is divided by 255; 1 or less is
// used as it is. An unknown notation gives nothing.
#pragma once

#include <array>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "lib/base.hpp"

namespace morvane {

struct Color {
  double r = 0, g = 0, b = 0, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
};

using ColorList = std::array<double, 4>;

std::optional<Color> COLOR(double r, std::optional<double> g = {}, std::optional<double> b = {},
                           std::optional<double> a = {});
inline std::optional<Color> COLOR(int grey) { return COLOR(double(grey)); }
std::optional<Color> COLOR(std::string_view text);
inline std::optional<Color> COLOR(const char* text) { return COLOR(std::string_view(text)); }
inline std::optional<Color> COLOR(const std::string& text) { return COLOR(std::string_view(text)); }
std::optional<Color> COLOR(std::initializer_list<double> list);
// Data form: a number, a text or a list (a null element counts as missing).
std::optional<Color> COLOR(const Json& value);

// The same colour as one four-component list, or nothing.
template <class... A>
std::optional<ColorList> COLOR_T(A&&... args) {
  if constexpr (sizeof...(A) == 0) {
    return std::nullopt;
  } else {
    auto c = COLOR(std::forward<A>(args)...);
    if (!c) return std::nullopt;
    return ColorList{c->r, c->g, c->b, c->a};
  }
}
inline std::optional<ColorList> COLOR_T(std::initializer_list<double> list) {
  auto c = COLOR(list);
  if (!c) return std::nullopt;
  return ColorList{c->r, c->g, c->b, c->a};
}

// A pair of colours; `effect` names a fill effect used in place of the linear gradient.
struct Gradient {
  Color start;
  Color end;
  std::optional<std::string> effect;
  friend bool operator==(const Gradient&, const Gradient&) = default;
};

// Start and end point in the object's unit box (x 0 left .. 1 right, y 0 top .. 1 bottom).
struct GradientDir {
  std::array<double, 2> start;
  std::array<double, 2> end;
  friend bool operator==(const GradientDir&, const GradientDir&) = default;
};

// The direction of a code ("tb", "bt", "lr", "rl", "tb_rl", "tb_lr", "bt_rl", "bt_lr"); an unknown
// or missing code gives "tb".
GradientDir getGradientColorDir(std::string_view code = "tb");

// The named gradients: the built-in table, to which addGradientColor adds or replaces entries.
class GradientTable {
 public:
  GradientTable();  // the 39 built-in gradients
  std::optional<Gradient> get(std::string_view name) const;
  void add(const std::string& name, Gradient pair) { table_[name] = std::move(pair); }
  // Both colours in any notation; an unreadable colour is a programming error.
  void add(const std::string& name, const Json& start, const Json& end);
  std::size_t size() const { return table_.size(); }

 private:
  std::map<std::string, Gradient, std::less<>> table_;
};

}  // namespace morvane
