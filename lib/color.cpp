/*
 * Reads colours from numbers, texts, lists and Json into components, and keeps a table of named
 * gradients built from them. The Json form of COLOR picks the reader by the value's type; lists go
 * through fromList, which fills in missing elements. GradientTable parses its entries with that
 * same form when they are added, so a lookup returns finished colours.
 */
#include "lib/color.hpp"

#include <vector>

namespace morvane {

namespace {

// Exactly 1 counts as full, not as 1/255: 255 and 1 both give 1, while 2 gives 2/255.
double unit(double v) { return v > 1 ? v / 255 : v; }

std::optional<int> hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

// Either digit being invalid voids the pair. "38" gives 3 * 16 + 8 = 56, so 56 / 255, about 0.22.
std::optional<double> hexPair(char hi, char lo) {
  auto h = hexDigit(hi), l = hexDigit(lo);
  if (!h || !l) return std::nullopt;
  return (*h * 16 + *l) / 255.0;
}

// {r, g, b, a} with missing elements: red 255, green and blue the red value, alpha 1.
Color fromList(const std::vector<std::optional<double>>& v) {
  // An index past the end and an empty element both count as missing, so {} gives opaque white and
  // {0} opaque black.
  auto at = [&](std::size_t i) { return i < v.size() ? v[i] : std::nullopt; };
  const double r = at(0).value_or(255);
  return {unit(r), unit(at(1).value_or(r)), unit(at(2).value_or(r)), unit(at(3).value_or(1))};
}

}  // namespace

std::optional<Color> COLOR(double r, std::optional<double> g, std::optional<double> b,
                           std::optional<double> a) {
  // Each component is scaled on its own, so (255, 1, 0) gives 1, 1, 0. Green and blue inherit the
  // red value as it was passed in.
  return Color{unit(r), unit(g.value_or(r)), unit(b.value_or(r)), unit(a.value_or(1))};
}

std::optional<Color> COLOR(std::string_view text) {
  if (text.size() == 4) {
    std::optional<double> c[3];
    // Each digit is doubled: "#f80" reads as ff, 88, 00, which gives 1, 136/255 and 0.
    for (int i = 0; i < 3; ++i) c[i] = hexPair(text[1 + i], text[1 + i]);
    if (!c[0] || !c[1] || !c[2]) return std::nullopt;
    return Color{*c[0], *c[1], *c[2], 1};
  }
  // "#rrggbb"; what follows the seventh character is ignored.
  if (text.size() < 7) return std::nullopt;
  std::optional<double> c[3];
  // The pairs start at indexes 1, 3 and 5, so the last character read is at index 6; the length
  // check above guarantees it.
  for (int i = 0; i < 3; ++i) c[i] = hexPair(text[1 + 2 * i], text[2 + 2 * i]);
  if (!c[0] || !c[1] || !c[2]) return std::nullopt;
  return Color{*c[0], *c[1], *c[2], 1};
}

std::optional<Color> COLOR(std::initializer_list<double> list) {
  return fromList(std::vector<std::optional<double>>(list.begin(), list.end()));
}

std::optional<Color> COLOR(const Json& value) {
  if (value.is_number()) return COLOR(value.get<double>());
  if (value.is_string()) return COLOR(value.get_ref<const std::string&>());
  if (!value.is_array()) return std::nullopt;
  std::vector<std::optional<double>> v;
  for (const Json& e : value) {
    // A null keeps its place as an empty element, so later ones stay in position: [255, null, 0]
    // gives red 1, green 1 (taken from red) and blue 0. Any other element that is not a number
    // voids the whole list.
    if (e.is_null()) v.emplace_back();
    else if (e.is_number()) v.emplace_back(e.get<double>());
    else return std::nullopt;
  }
  return fromList(v);
}

GradientDir getGradientColorDir(std::string_view code) {
  static const std::pair<std::string_view, GradientDir> kDirs[] = {
      {"tb", {{0, 0}, {0, 1}}},    {"bt", {{0, 1}, {0, 0}}},    {"lr", {{0, 0}, {1, 0}}},
      {"rl", {{1, 0}, {0, 0}}},    {"tb_rl", {{1, 0}, {0, 1}}}, {"tb_lr", {{0, 0}, {1, 1}}},
      {"bt_rl", {{0, 1}, {1, 0}}}, {"bt_lr", {{1, 1}, {0, 0}}},
  };
  for (const auto& [name, dir] : kDirs)
    if (name == code) return dir;
  // The fallback is the first entry, so "tb" must stay at the head of kDirs.
  return kDirs[0].second;
}

namespace {

// Holds the colours unparsed, so that one table can mix lists and texts; they are read when the
// pair is added.
struct NamedPair {
  const char* name;
  Json start;
  Json end;
};

// Colours as written in the design: 0..1 component lists or "#rrggbb" texts.
std::vector<NamedPair> builtInGradients() {
  return {
      {"blue_1", {0.15, 0.51, 0.71}, {0.15, 0.39, 0.55}},
      {"blue_2", "#38A9B1", "#2F7597"},
      {"blue_3", "#2b5876", "#4e4376"},
      {"blue_4", "#43cea2", "#185a9d"},
      {"blue_5", "#16222A", "#3A6073"},
      {"blue_6", "#2980b9", "#2c3e50"},
      {"blue_7", "#348AC7", "#7474BF"},
      {"blue_8", "#0A9FA4", "#086C88"},
      {"red_1", {0.8, 0, 0.2}, {0.2, 0.2, 0.2}},
      {"red_2", "#cb2d3e", "#ef473a"},
      {"red_3", "#C04848", "#480048"},
      {"red_4", "#FF0B60", "#AF0242"},
      {"red_5", "#ff9068", "#AF0242"},
      {"red_6", "#fc6767", "#ec008c"},
      {"red_7", "#C72B38", "#B01D3D"},
      {"orange_1", "#F9D423", "#FF4E50"},
      {"orange_2", "#FF6B6B", "#556270"},
      {"orange_3", "#D38312", "#A83279"},
      {"orange_4", "#ff9068", "#ff4b1f"},
      {"green_1", {0.25, 0.776, 0.62}, {0.1, 0.35, 0.612}},
      {"green_2", "#283c86", "#45a247"},
      {"green_3", "#38ef7d", "#11998e"},
      {"purple_1", "#1D2671", "#C33764"},
      {"purple_2", "#c0392b", "#8e44ad"},
      {"purple_3", "#fdb99b", "#A770EF"},
      {"skies", "#4B79A1", "#283E51"},
      {"ash", "#606c88", "#3f4c6b"},
      {"fin", "#514A9D", "#24C6DC"},
      {"yellow_1", "#f46b45", "#eea849"},
      {"yellow_2", "#7B3533", "#CA721B"},
      {"yellow_3", "#BA8B02", "#181818"},
      {"yellow_4", "#e65c00", "#F9D423"},
      {"yellow_5", "#FFE47A", "#ffa751"},
      {"white_1", "#D7DDE8", "#757F9A"},
      {"gray_1", "#859398", "#283048"},
      {"gray_2", "#485563", "#29323c"},
      {"black_1", "#414345", "#232526"},
      {"blue_red_1", "#3494E6", "#EC6EAD"},
      {"blue_red_2", "#acb6e5", "#86fde8"},
  };
}

}  // namespace

GradientTable::GradientTable() {
  // Built-in entries take the same checked path as later ones, so an unreadable colour here would
  // throw while the table is being constructed.
  for (const auto& g : builtInGradients()) add(g.name, g.start, g.end);
}

std::optional<Gradient> GradientTable::get(std::string_view name) const {
  // The map's transparent comparator (std::less<>) lets a string_view be looked up without
  // building a std::string.
  auto it = table_.find(name);
  if (it == table_.end()) return std::nullopt;
  return it->second;
}

void GradientTable::add(const std::string& name, const Json& start, const Json& end) {
  auto s = COLOR(start), e = COLOR(end);
  // Both colours are read and checked before the table is touched, so a throw leaves an existing
  // entry of that name as it was.
  if (!s || !e) throw ProgrammingError("color", "addGradientColor: unreadable colour for " + name);
  // The pair replaces the whole entry, so an effect set earlier under this name is dropped.
  add(name, Gradient{*s, *e, std::nullopt});
}

}  // namespace morvane
