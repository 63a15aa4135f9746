// What the kit's text widgets share: the alignment by name, the font and size of their options, and
// the colour and size handling of their texts.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/display/text.hpp"
#include "lib/display.hpp"
#include "lib/ui/kit.hpp"

namespace morvane {

// "left", "right"; anything else is centred.
eng::TextAlign textAlign(const std::string& name);

namespace label_common {

std::string fontOf(const std::optional<std::string>& font);  // the normal family without one
double sizeOf(const Json& size);  // a number as it is, a text relative to the base size ("+4")
// A label's height follows its text: the sizes of `set` have no effect.
void dropSizes(SetOptions& s);
std::shared_ptr<eng::Text> plainText(const std::string& text, const std::string& font, double size, double wrap,
                                     eng::TextAlign align);
void applyColor(eng::DisplayObject& o, const ColorValue& color);  // ignored when absent
// The data form's font size: a number, a numeric text as a number, a relative text as it is.
Json fontSizeOption(const Json& d, const char* fallback);

}  // namespace label_common

}  // namespace morvane
