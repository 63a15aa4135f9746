// What a typed name (the nickname, the live-room password) may hold: at most 12 display columns
// after trimming, no emoji and no control or format character. A wide character counts two
// columns, every other character (zero-width ones included) at least one, so a name cannot hide
// any length in invisible characters.
#pragma once

#include <string>
#include <string_view>

namespace morvane::dialog {

inline constexpr int kNameColumns = 12;

enum class EntryCheck { ok, refused, tooLong };

// Columns of a text: each character's display width, at least 1.
int entryColumns(std::string_view text);
// Control characters (C0, DEL, C1) and the format characters of the basic plane (zero-width
// marks, direction marks and overrides, invisible operators, the byte-order mark ...).
bool isRefusedChar(char32_t cp);
// A text holding an emoji (`hasEmoji`) or a refused character is refused; else over `columns`
// is too long.
EntryCheck checkEntry(std::string_view text, int columns = kNameColumns);
// The native alert's message for a refusal: "不支援表情符號" or "超過長度限制"; "" for ok.
std::string entryMessage(EntryCheck check);
// The hint under a field: "%d個中文或%d個英文，不支援表情符號" with half the limit and the limit.
std::string entryHint(int columns = kNameColumns);

}  // namespace morvane::dialog
