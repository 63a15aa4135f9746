/*
 * Small tools over Json values, texts and numbers that mostly depend on their arguments alone;
 * only dice, which draws from the engine's random source, and formatMoneyEx, which may ask for the
 * active language, look further. Input of an unexpected type generally gives a neutral result
 * instead of an exception. Numbers written as text pass through parseDecimal, which toNumber
 * calls, and the version and money functions build on toNumber. The short money form falls back to
 * the comma form when no unit fits.
 */
#include "lib/helpers.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/core/engine.hpp"
#include "lib/i18n.hpp"

namespace morvane {

// ---------------------------------------------------------------- records

std::size_t count(const Json& v) { return v.is_structured() ? v.size() : 0; }

Json& extend(Json& target, const Json& source) {
  if (target.is_object() && source.is_object()) {
    for (auto it = source.begin(); it != source.end(); ++it) {
      // A key missing from the target is created here as null, which is not structured, so the
      // source value is simply copied in. A null in the source likewise overwrites what the target
      // had.
      Json& slot = target[it.key()];
      if (slot.is_structured() && it.value().is_structured() && slot.type() == it.value().type())
        extend(slot, it.value());
      else
        slot = it.value();
    }
  } else if (target.is_array() && source.is_array()) {
    // The target list is never shortened: [1,2,3] extended with [9] becomes [9,2,3].
    for (std::size_t i = 0; i < source.size(); ++i) {
      if (i >= target.size()) target.push_back(source[i]);
      else if (target[i].is_structured() && source[i].type() == target[i].type()) extend(target[i], source[i]);
      else target[i] = source[i];
    }
  }
  return target;
}

Json& unset(Json& record, const std::vector<std::string>& keys) {
  if (record.is_object())
    for (const auto& k : keys) record.erase(k);
  return record;
}

namespace {
// Only null and false are refused; 0 and the empty text can be searched for.
bool findsNothing(const Json& v) { return v.is_null() || (v.is_boolean() && !v.get<bool>()); }

// Gives a record's key as text but a list position as a number counted from 1, so callers must
// subtract one before indexing the Json list.
template <class Match>
std::optional<Json> firstKey(const Json& record, Match match) {
  if (record.is_object()) {
    for (auto it = record.begin(); it != record.end(); ++it)
      if (match(it.value())) return Json(it.key());
  } else if (record.is_array()) {
    for (std::size_t i = 0; i < record.size(); ++i)
      if (match(record[i])) return Json(i + 1);
  }
  return std::nullopt;
}
}  // namespace

std::optional<Json> indexOf(const Json& record, const Json& value) {
  if (findsNothing(value)) return std::nullopt;
  return firstKey(record, [&](const Json& v) { return v == value; });
}

std::optional<Json> indexOf(const Json& record, const std::string& field, const Json& value) {
  if (field.empty() || findsNothing(value)) return std::nullopt;
  return firstKey(record, [&](const Json& v) {
    // contains must come first, because reading an absent key of a const record with [] is
    // undefined.
    return v.is_object() && v.contains(field) && !v[field].is_null() && v[field] == value;
  });
}

// [2,1,2,null,3] gives [2,1]. Null stays null, and any other value that is not a list gives an
// empty list. Each value is compared with all those kept so far, so the cost grows with the square
// of the length.
Json unique(const Json& list) {
  Json out = Json::array();
  if (!list.is_array()) return list.is_null() ? Json() : out;
  for (const auto& v : list) {
    if (v.is_null()) break;
    bool seen = false;
    for (const auto& o : out) seen = seen || o == v;
    if (!seen) out.push_back(v);
  }
  return out;
}

// ---------------------------------------------------------------- texts

namespace {
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
}  // namespace

std::string trim(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && isSpace(text[b])) ++b;
  while (e > b && isSpace(text[e - 1])) --e;
  return std::string(text.substr(b, e - b));
}

std::string ltrim(std::string_view text, char c) {
  std::size_t b = 0;
  while (b < text.size() && text[b] == c) ++b;
  return std::string(text.substr(b));
}

std::string rtrim(std::string_view text, char c) {
  std::size_t e = text.size();
  while (e > 0 && text[e - 1] == c) --e;
  return std::string(text.substr(0, e));
}

// Empty elements at the end vanish along with the separators: "a", "", "b", "" joined by a comma
// give "a,,b". Separators that end the last element's own text go too, so splitting the result
// need not restore the list.
std::string implode(char separator, const std::vector<std::string>& list) {
  std::string out;
  for (const auto& s : list) out += s + separator;
  return rtrim(out, separator);
}

std::vector<std::string> split(std::string_view text, std::string_view separator) {
  char sep;
  if (separator.size() == 1) sep = separator[0];
  else if (separator.size() == 2 && separator[0] == '%') sep = separator[1];
  else return {};
  // Only the bare "-" turns escapes off; "%-" splits at the same character but honours the
  // backslash.
  return splitAt(text, sep, separator != "-");
}

std::vector<std::string> splitAt(std::string_view text, char sep, bool escapes) {
  // Starting with one piece means an empty text gives one empty piece, not none.
  std::vector<std::string> pieces(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // At ".", the text a\.b.c gives "a.b" and "c". A backslash before any other character stays in
    // the piece.
    if (escapes && text[i] == '\\' && i + 1 < text.size() && text[i + 1] == sep) {
      pieces.back() += sep;
      ++i;
    } else if (text[i] == sep) {
      pieces.emplace_back();
    } else {
      pieces.back() += text[i];
    }
  }
  return pieces;
}

std::string replaceChar(std::string text, long position, std::string_view replacement) {
  if (position < 1 || position > static_cast<long>(text.size())) return text;
  text.replace(static_cast<std::size_t>(position - 1), 1, replacement);
  return text;
}

namespace {
// Calls keep(bytes, codePoint) per UTF-8 sequence; an invalid byte is passed alone with code point -1.
template <class Visit>
void eachCodePoint(std::string_view s, Visit visit) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The leading bits of the first byte give the sequence length; 0 marks a byte that can't start
    // one, such as a stray continuation byte.
    const std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    long cp = len == 1 ? b : len == 2 ? (b & 0x1f) : len == 3 ? (b & 0x0f) : (b & 0x07);
    bool ok = len > 0 && i + len <= s.size();
    // Each following byte adds six bits: E2 82 AC starts at 2, becomes 130, then 8364, which is
    // U+20AC. The length test above keeps this loop inside the text.
    for (std::size_t k = 1; ok && k < len; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      ok = (c >> 6) == 2;
      cp = (cp << 6) | (c & 0x3f);
    }
    if (!ok) {
      visit(s.substr(i, 1), -1L);
      // Moving on by a single byte lets a valid sequence right after a broken one still be
      // recognised.
      ++i;
    } else {
      visit(s.substr(i, len), cp);
      i += len;
    }
  }
}
// The -1 given for an invalid byte lies outside all three ranges, so such bytes are counted and
// removed like emoji.
bool kept(long cp) {
  return (cp >= 0 && cp <= 0x25FF) || (cp >= 0x27C0 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFF);
}
}  // namespace

bool hasEmoji(std::string_view text) {
  bool found = false;
  eachCodePoint(text, [&](std::string_view, long cp) { found = found || !kept(cp); });
  return found;
}

std::string removeEmoji(std::string_view text) {
  std::string out;
  eachCodePoint(text, [&](std::string_view bytes, long cp) {
    if (kept(cp)) out += bytes;
  });
  return out;
}

// The notation is checked by hand before from_chars runs, since that would also accept "inf" and
// "nan". The sign is taken off first because from_chars refuses a plus, and a second sign then
// fails as a non-digit. Digits are counted on both sides of the point, so "5." and ".5" pass but
// "." does not.
std::optional<double> parseDecimal(std::string_view text) {
  const std::string trimmed = trim(text);
  std::string_view s = trimmed;
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // Only plain decimal notation: digits, one point, an exponent; no hex, inf or nan.
  size_t i = 0, digits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    size_t expDigits = 0;
    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j, ++expDigits;
    if (expDigits == 0) return std::nullopt;
    i = j;
  }
  if (i != s.size()) return std::nullopt;
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return negative ? -v : v;
}

std::optional<double> toNumber(const Json& v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) return parseDecimal(v.get_ref<const std::string&>());
  return std::nullopt;
}

// Parts compare as numbers, so "1.10" is above "1.9". Missing or unreadable parts count as 0,
// making "1.2" equal to "1.2.0", and a fourth part is ignored.
int compareVersion(const Json& a, const Json& b) {
  if (a.is_null() && b.is_null()) return 0;
  if (a.is_null()) return -1;
  if (b.is_null()) return 1;
  auto parts = [](const Json& v) {
    const std::string text = trim(v.is_string() ? v.get<std::string>() : v.is_number() ? numberToText(v.get<double>()) : "");
    const auto pieces = split(text, "%.");
    std::vector<double> out(3, 0);
    for (std::size_t i = 0; i < 3 && i < pieces.size(); ++i) out[i] = toNumber(Json(pieces[i])).value_or(0);
    return out;
  };
  const auto pa = parts(a), pb = parts(b);
  for (std::size_t i = 0; i < 3; ++i)
    if (pa[i] != pb[i]) return pa[i] > pb[i] ? 1 : -1;
  return 0;
}

std::string formatMoney(double n) {
  if (!std::isfinite(n)) n = 0;
  // The largest double has 309 digits before the point, so the buffer holds any finite value.
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.0f", n);
  std::string digits = buf, sign;
  if (!digits.empty() && digits[0] == '-') {
    sign = "-";
    digits.erase(0, 1);
  }
  std::string out;
  const std::size_t len = digits.size();
  for (std::size_t i = 0; i < len; ++i) {
    // The sign is already off, so only digits are counted: 1234567 has seven, and commas go in
    // before indexes 1 and 4, giving 1,234,567.
    if (i > 0 && (len - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return sign + out;
}

std::string formatMoney(const Json& n) { return formatMoney(toNumber(n).value_or(0)); }

std::string formatMoneyEx(double n, std::optional<std::string> language) {
  if (!std::isfinite(n)) n = 0;
  struct Unit {
    double size;
    const char* name;
  };
  // Both tables must run from the largest unit down, because pick takes the first unit that is not
  // above the amount.
  static constexpr Unit kChinese[] = {{1e16, "京"}, {1e12, "兆"}, {1e8, "億"}, {1e7, "千萬"}, {1e6, "百萬"}, {1e4, "萬"}};
  static constexpr Unit kOther[] = {{1e15, "P"}, {1e12, "T"}, {1e9, "B"}, {1e6, "M"}};
  const std::string lang = language ? *language : activeLanguage().value_or("");
  const std::string sign = n < 0 ? "-" : "";
  const double v = std::fabs(n);
  auto pick = [&](const auto& units) -> std::optional<std::string> {
    for (const Unit& u : units) {
      if (u.size > v) continue;
      char buf[400];  // room for the largest double's digits
      // A decimal is shown only when the remainder is at least a twentieth of the unit: 1,500,000
      // gives "1.5M", while 1,040,000 leaves 40,000, under the 50,000 limit, and gives "1M".
      if (std::fmod(v, u.size) >= u.size / 20)
        std::snprintf(buf, sizeof buf, "%.1f", v / u.size);
      else
        std::snprintf(buf, sizeof buf, "%.0f", std::floor(v / u.size));
      std::string text = sign + buf + u.name;
      // Rounding can still produce a zero decimal: 1,960,000 prints as "2.0" and becomes "2M".
      for (auto at = text.find(".0"); at != std::string::npos; at = text.find(".0")) text.erase(at, 2);
      return text;
    }
    return std::nullopt;
  };
  auto text = lang == "zh_tw" ? pick(kChinese) : pick(kOther);
  return text ? *text : formatMoney(n);
}

std::string formatMoneyEx(const Json& n, std::optional<std::string> language) {
  return formatMoneyEx(toNumber(n).value_or(0), std::move(language));
}

// ---------------------------------------------------------------- numbers

double round(double x) { return std::floor(x + 0.5); }

std::int64_t dice(std::int64_t lower, std::int64_t upper, std::optional<std::int64_t> excluded) {
  // Equal bounds return before the excluded value is looked at; otherwise excluding the only
  // possible value would make the loop below run forever.
  if (lower == upper) return lower;
  auto& rng = eng::engine().rng();
  std::int64_t v = rng.uniformInt(lower, upper);
  while (excluded && v == *excluded) v = rng.uniformInt(lower, upper);
  return v;
}

bool isVantleObject(const Json& v) { return !v.is_structured(); }

// False, an empty list and an empty record all reach the last line and give true.
bool empty(const Json& v) {
  if (v.is_null()) return false;
  if (v.is_number()) return v.get<double>() != 0;
  if (v.is_string()) return !v.get<std::string>().empty();
  return true;
}

}  // namespace morvane
