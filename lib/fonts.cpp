/*
 * Turns the font names and sizes that labels give into a family name and a point size, measured
 * against the stored base size.
 */
#include "lib/fonts.hpp"

#include <charconv>

namespace morvane {

std::string Fonts::getFont(std::string_view name) const {
  if (name == "normal") return families_.normal;
  if (name == "bold") return families_.bold;
  return std::string(name);
}

double Fonts::getFontSize(std::string_view relative) const {
  std::string_view digits = relative;
  // from_chars refuses a leading plus, so it goes first; with base 15, "+2" gives 17 and "-1"
  // gives 14.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  double delta = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), delta);
  if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty())
    throw ProgrammingError("font", "getFontSize: not a size: " + std::string(relative));
  return baseSize_ + delta;
}

double Fonts::getFontSize(const Json& size) const {
  if (size.is_null()) return getFontSize();
  // A number is absolute: 12 gives 12, while the text "12" adds to the base.
  if (size.is_number()) return size.get<double>();
  if (size.is_string()) return getFontSize(std::string_view(size.get_ref<const std::string&>()));
  throw ProgrammingError("font", "getFontSize: not a size: " + size.dump());
}

}  // namespace morvane
