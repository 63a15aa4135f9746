// Texts that other players wrote (bullet comments, names, chat lines), made safe to measure, cut
// and show: bytes that are not valid UTF-8 become U+FFFD and control characters are dropped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace morvane {

std::string playerText(std::string_view text);
// The first `limit` characters of the cleaned text.
std::string playerText(std::string_view text, std::size_t limit);

}  // namespace morvane
