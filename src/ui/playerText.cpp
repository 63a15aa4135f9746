/*
 * Decodes a text into code points, filters them and encodes the rest again.
 */
#include "src/ui/playerText.hpp"

#include <vector>

#include "engine/text/utf8.hpp"

namespace morvane {

namespace {

bool isControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

}  // namespace

std::string playerText(std::string_view text, std::size_t limit) {
  std::vector<char32_t> kept;
  for (char32_t cp : eng::utf8::codepoints(text)) {
    // Only kept characters count: "a", a tab, "bc" with limit 2 gives "ab".
    if (kept.size() == limit) break;
    if (!isControl(cp)) kept.push_back(cp);
  }
  return eng::utf8::encode(kept);
}

std::string playerText(std::string_view text) { return playerText(text, std::string::npos); }

}  // namespace morvane
