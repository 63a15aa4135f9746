// Record, text and number helpers of the helper layer, over Json records (a Json copy is `clone`,
// == is `equals`).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "lib/base.hpp"

namespace eng {
class DisplayObject;
}

namespace morvane {

// ---- records

// The number of keys of a record or a list; 0 for any other value.
std::size_t count(const Json& v);
// Merges `source` into `target` in place: records (and lists, position by position) are merged
// recursively, every other value replaces. Nothing happens unless both are records or lists.
Json& extend(Json& target, const Json& source);
// Removes each listed key; a value that is not a record is left as it is.
Json& unset(Json& record, const std::vector<std::string>& keys);
// The key of the first entry equal to `value` (a name, or a 1-based list position), or nothing.
// A `value` of nothing or false finds nothing.
std::optional<Json> indexOf(const Json& record, const Json& value);
// The key of the first entry that is a record whose field `field` is set and equals `value`.
std::optional<Json> indexOf(const Json& record, const std::string& field, const Json& value);
// The first occurrence of each value in order, stopping at the first gap (nothing).
Json unique(const Json& list);

// ---- texts

std::string trim(std::string_view text);  // white space at both ends
std::string ltrim(std::string_view text, char c = ' ');
std::string rtrim(std::string_view text, char c = ' ');
// Each element followed by the separator, then every trailing separator removed.
std::string implode(char separator, const std::vector<std::string>& list);
// Pieces between unescaped separators: n separators give n + 1 pieces. The separator is one
// character, plain or escaped with "%" ("%.", "%-"); a backslash escapes it in the text (except
// for the bare "-"). A missing or bad separator gives no pieces.
std::vector<std::string> split(std::string_view text, std::string_view separator);
// Splits at one separator character, keeping empty pieces; with `escapes`, a backslash before the
// separator makes it part of the piece (without the backslash).
std::vector<std::string> splitAt(std::string_view text, char sep, bool escapes = true);
// The byte at `position` (from 1) replaced by `replacement`; unchanged outside 1..length.
std::string replaceChar(std::string text, long position, std::string_view replacement);
// Code points outside U+0000-U+25FF, U+27C0-U+D7FF and U+E000-U+FFFF count as emoji (so do bytes
// that are not valid UTF-8).
bool hasEmoji(std::string_view text);
std::string removeEmoji(std::string_view text);
// 1, 0 or -1 over the first three "."-separated parts (texts or numbers; nothing is smallest).
int compareVersion(const Json& a, const Json& b);
// The whole number with thousands commas; anything not numeric is 0.
std::string formatMoney(double n);
std::string formatMoney(const Json& n);
// The short money text with the language's units (the current text language when none is given).
std::string formatMoneyEx(double n, std::optional<std::string> language = std::nullopt);
std::string formatMoneyEx(const Json& n, std::optional<std::string> language = std::nullopt);
// The readers of numbers written as text. Both take only finite plain decimals (optional sign,
// fraction and exponent, blanks around them ignored): no hex, "inf", "nan", or a value too large
// for a double. Everything read from outside (saved files, server replies, room properties,
// resource texts) goes through them:
// - parseDecimal for a piece of text (a field cut out of a resource text, a typed value);
// - toNumber for a Json value that may be a number or a numeric text (tolerant field readers).
std::optional<double> parseDecimal(std::string_view text);
// A Json number as it is; a text through parseDecimal; nothing for anything else.
std::optional<double> toNumber(const Json& v);

// ---- numbers and values

double round(double x);  // halves upwards: floor(x + 0.5)
// A whole number from `lower` to `upper` (either order, both included) on the engine's random
// source, drawn again while it equals `excluded`; equal bounds give that bound.
std::int64_t dice(std::int64_t lower, std::int64_t upper, std::optional<std::int64_t> excluded = std::nullopt);
// False for nothing, 0 and ""; true for every other value.
bool empty(const Json& v);
// Tells display objects from descriptions: true for every value that is not a record and for a
// display object (always handled by reference), false for a plain record (an object or a list).
bool isVantleObject(const Json& v);
template <class D>
  requires std::is_base_of_v<eng::DisplayObject, D>
bool isVantleObject(const D&) {
  return true;
}

}  // namespace morvane
