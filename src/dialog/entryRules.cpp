/*
 * Judges typed text in a fixed order, emoji first, then refused characters, then width, so text
 * that is too wide and also holds an emoji comes out as refused. The verdict goes to entryMessage
 * for its wording. Nothing here trims, so surrounding spaces count toward the width.
 */
#include "src/dialog/entryRules.hpp"

#include <algorithm>

#include "engine/text/utf8.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"

namespace morvane::dialog {

int entryColumns(std::string_view text) {
  int columns = 0;
  for (const char32_t cp : eng::utf8::codepoints(text)) columns += std::max(1, eng::utf8::charWidth(cp, false));
  return columns;
}

bool isRefusedChar(char32_t cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return true;  // C0, DEL and C1 controls
  // Format characters (Unicode Cf) of the basic plane; those above it already count as emoji.
  static constexpr char32_t kFormat[][2] = {
      {0x00AD, 0x00AD}, {0x0600, 0x0605}, {0x061C, 0x061C}, {0x06DD, 0x06DD}, {0x070F, 0x070F},
      {0x0890, 0x0891}, {0x08E2, 0x08E2}, {0x180E, 0x180E}, {0x200B, 0x200F}, {0x202A, 0x202E},
      {0x2060, 0x206F}, {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB}};
  for (const auto& range : kFormat)
    if (cp >= range[0] && cp <= range[1]) return true;
  return false;
}

EntryCheck checkEntry(std::string_view text, int columns) {
  if (hasEmoji(text)) return EntryCheck::refused;
  for (const char32_t cp : eng::utf8::codepoints(text))
    if (isRefusedChar(cp)) return EntryCheck::refused;
  // The limit itself passes: with 12, six wide characters fit, and one further letter, making 13,
  // is tooLong.
  return entryColumns(text) > columns ? EntryCheck::tooLong : EntryCheck::ok;
}

std::string entryMessage(EntryCheck check) {
  switch (check) {
    case EntryCheck::refused: return _("不支援表情符號");
    case EntryCheck::tooLong: return _("超過長度限制");
    case EntryCheck::ok: break;
  }
  return "";
}

// Integer division: 12 columns announce 6 Chinese or 12 English characters, and an odd limit
// rounds down.
std::string entryHint(int columns) { return _F("%d個中文或%d個英文，不支援表情符號", columns / 2, columns); }

}  // namespace morvane::dialog
