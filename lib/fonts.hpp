// Font families and the base font size of labels. Sizes may be relative to the base: "+2", "-1".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lib/base.hpp"

namespace morvane {

struct FontFamilies {
  std::string normal = "systemFont";
  std::string bold = "systemFontBold";
};

class Fonts {
 public:
  explicit Fonts(bool wideScreen = false) : baseSize_(wideScreen ? 13 : 15) {}

  void setFont(FontFamilies families) { families_ = std::move(families); }
  const FontFamilies& families() const { return families_; }
  // "normal" or "bold" gives that family; any other name is itself a font name.
  std::string getFont(std::string_view name = "normal") const;

  double getFontSize() const { return baseSize_; }
  double getFontSize(double size) const { return size; }
  // The base size plus the number the text holds; a text without a number is a programming error.
  double getFontSize(std::string_view relative) const;
  double getFontSize(const char* relative) const { return getFontSize(std::string_view(relative)); }
  // Data form: null, a number or a relative text.
  double getFontSize(const Json& size) const;

  void setFontSize(std::optional<double> size = std::nullopt) { baseSize_ = size.value_or(15); }

 private:
  FontFamilies families_;
  double baseSize_;
};

}  // namespace morvane
