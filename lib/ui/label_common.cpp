/*
 * Resolves a label's text options into what the engine's text object takes: alignment, font, size
 * and fill colour. fontSizeOption reads the data record, and its result is the kind of value
 * sizeOf accepts.
 */
#include "lib/ui/label_common.hpp"

#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

eng::TextAlign textAlign(const std::string& name) {
  if (name == "left") return eng::TextAlign::Left;
  if (name == "right") return eng::TextAlign::Right;
  return eng::TextAlign::Center;
}

namespace label_common {

std::string fontOf(const std::optional<std::string>& font) { return font ? getFont(*font) : getFont(); }
double sizeOf(const Json& size) { return uiCore().fonts.getFontSize(size); }

void dropSizes(SetOptions& s) { s.width = s.height = s.wh = s.w = s.h = std::nullopt; }

std::shared_ptr<eng::Text> plainText(const std::string& text, const std::string& font, double size, double wrap,
                                     eng::TextAlign align) {
  return std::make_shared<eng::Text>(
      eng::TextStyle{.text = text, .font = font, .size = size, .wrapWidth = wrap, .align = align});
}

void applyColor(eng::DisplayObject& o, const ColorValue& color) {
  if (auto c = engColorOf(color)) o.setFillColor(*c);
}

Json fontSizeOption(const Json& d, const char* fallback) {
  if (d.is_object())
    if (auto it = d.find("fontSize"); it != d.end() && (it->is_number() || it->is_string())) {
      // A leading sign marks a size relative to the base, so that text must stay text: "18"
      // becomes the number 18, while "+4" is returned as it is. A text that toNumber cannot read
      // is passed on unchanged too.
      if (it->is_string())
        if (auto n = toNumber(*it); n && !it->get<std::string>().empty() && it->get<std::string>()[0] != '+' &&
                                    it->get<std::string>()[0] != '-')
          return *n;
      return *it;
    }
  return fallback;
}

}  // namespace label_common

}  // namespace morvane
