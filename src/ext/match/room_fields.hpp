// The checks that values from a room pass before the room layer uses them: numbers that become
// ints, texts of a bounded size, codes, and the fields of room messages.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>

#include "lib/base.hpp"

namespace morvane::match::fields {

constexpr std::size_t kUidBytes = 32;
constexpr long long kNameChars = 32;
// Sizes a room's records keep to (in bytes); a question record is a few hundred.
constexpr std::size_t kQuestionTextBytes = 2048, kOptionBytes = 512, kCategoryBytes = 128, kIdBytes = 64;
constexpr std::size_t kQuestionBytes = 8 * 1024;
constexpr long long kMessageChars = 30;  // a barrage line, as the sender cuts it
constexpr long long kChatChars = 64;

// A whole number (within 1e15), or none.
std::optional<long long> whole(const Json& v);
// A whole number in [lo, hi] (within int), or none: what becomes an int is checked before the cast.
std::optional<int> wholeIn(const Json& v, long long lo, long long hi = std::numeric_limits<int>::max());
// A text of at most `bytes` bytes, or none.
std::optional<std::string> textUpTo(const Json& v, std::size_t bytes);
// [A-Za-z0-9_-], 1 to 64 characters.
bool bareCode(const std::string& s);
// A file name of [A-Za-z0-9_.-] without "..", 1 to 128 characters.
bool bareFileName(const std::string& s);
bool digits(const std::string& s);
std::string withoutControls(const std::string& s);

// A message's fields as the screens read them: texts of the right type, cut to size; a field of
// the wrong type is left out. Without its text a "barr" or "chat" is nothing, a "kick" without
// `who` too.
std::optional<Json> cleanMessage(const std::string& action, Json m);

}  // namespace morvane::match::fields
