#include "src/data/data_rows.hpp"

#include <cmath>
#include <limits>

namespace morvane::data {

int statusOf(const Json& value, int fallback) {
  static constexpr std::pair<std::string_view, int> kNames[] = {
      {"disabled", status::disabled}, {"invisible", status::invisible}, {"locked", status::locked},
      {"sale", status::sale},         {"new", status::isNew},           {"normal", status::normal},
      {"passed", status::passed},     {"finished", status::finished},   {"levelup", status::levelup},
  };
  if (value.is_number_integer()) return value.get<int>();
  if (value.is_string()) {
    for (auto [name, v] : kNames)
      if (value.get_ref<const std::string&>() == name) return v;
    throw ProgrammingError("_DS", "未知的狀態: " + value.get<std::string>());
  }
  return fallback;
}

bool assignNumber(std::string_view field, const Json& value, std::initializer_list<NumberField> members) {
  if (!value.is_number()) return false;
  for (const auto& m : members) {
    if (m.name != field) continue;
    if (auto* i = std::get_if<int*>(&m.member)) {
      // A counter or status from a saved record: only a whole number of int range fits.
      const double v = value.get<double>();
      if (!(std::floor(v) == v && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()))
        return false;
      **i = static_cast<int>(v);
    }
    else if (auto* d = std::get_if<double*>(&m.member)) **d = value.get<double>();
    else std::get<Guarded*>(m.member)->set(value.get<double>());
    return true;
  }
  return false;
}

std::string textOf(const Json& record, std::string_view key, std::string def) {
  auto it = record.is_object() ? record.find(key) : record.end();
  return it != record.end() && it->is_string() ? it->get<std::string>() : def;
}

double numberOf(const Json& record, std::string_view key, double def) {
  auto it = record.is_object() ? record.find(key) : record.end();
  return it != record.end() && it->is_number() ? it->get<double>() : def;
}

std::optional<std::string> optionalText(const Json& record, std::string_view key) {
  auto it = record.is_object() ? record.find(key) : record.end();
  if (it != record.end() && it->is_string()) return it->get<std::string>();
  return std::nullopt;
}

Json valueOf(const Json& record, std::string_view key) {
  auto it = record.is_object() ? record.find(key) : record.end();
  return it != record.end() ? *it : Json();
}

void Picture::overlay(const Json& own) {
  if (!own.is_object()) return;
  path = textOf(own, "path", path);
  scale = numberOf(own, "scale", scale);
  if (auto it = own.find("offset"); it != own.end() && it->is_array() && it->size() == 2 &&
                                    (*it)[0].is_number() && (*it)[1].is_number())
    offset = std::array<double, 2>{(*it)[0].get<double>(), (*it)[1].get<double>()};
  if (own.contains("alpha")) alpha = numberOf(own, "alpha", alpha.value_or(1));
  if (own.contains("rotation")) rotation = numberOf(own, "rotation", rotation.value_or(0));
  if (auto c = optionalText(own, "color")) color = c;
  if (auto b = optionalText(own, "blendMode")) blendMode = b;
}

Json Picture::toJson() const {
  Json j{{"path", path}, {"scale", scale}};
  if (offset) j["offset"] = Json::array({(*offset)[0], (*offset)[1]});
  if (alpha) j["alpha"] = *alpha;
  if (rotation) j["rotation"] = *rotation;
  if (color) j["color"] = *color;
  if (blendMode) j["blendMode"] = *blendMode;
  return j;
}

}  // namespace morvane::data
