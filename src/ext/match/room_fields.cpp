/*
 * Narrows loosely typed Json values to checked C++ values, giving an empty optional or false when
 * a value does not fit. Small converters and predicates come first, and cleanMessage builds on
 * them: it works on its own copy of a message, repairs or erases optional fields, and gives
 * nothing when a field the action depends on is unusable. No state is kept between calls.
 */
#include "src/ext/match/room_fields.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/text/utf8.hpp"

namespace morvane::match::fields {

std::optional<long long> whole(const Json& v) {
  if (!v.is_number()) return std::nullopt;
  const double d = v.get<double>();
  // The bound of 1e15 lies below 2^53, where a double still holds whole numbers exactly, so the
  // cast loses nothing: 3.0 gives 3, while 3.5, NaN and 2e15 give none.
  if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 1e15) return std::nullopt;
  return static_cast<long long>(d);
}

std::optional<int> wholeIn(const Json& v, long long lo, long long hi) {
  const auto n = whole(v);
  if (!n || *n < lo || *n > hi) return std::nullopt;
  return static_cast<int>(*n);
}

std::optional<std::string> textUpTo(const Json& v, std::size_t bytes) {
  if (!v.is_string() || v.get_ref<const std::string&>().size() > bytes) return std::nullopt;
  return v.get<std::string>();
}

bool bareCode(const std::string& s) {
  return !s.empty() && s.size() <= 64 && std::all_of(s.begin(), s.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '-';
  });
}

bool bareFileName(const std::string& s) {
  return !s.empty() && s.size() <= 128 && s != "." && s.find("..") == std::string::npos &&
         std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-' || c == '.'; });
}

bool digits(const std::string& s) {
  // An empty string passes, which lets an empty fbid through.
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

std::string withoutControls(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (unsigned char c : s)
    if (c >= 0x20 && c != 0x7f) out.push_back(static_cast<char>(c));
  return out;
}

std::optional<Json> cleanMessage(const std::string& action, Json m) {
  const auto cut = [&](const char* field, long long chars) {
    if (!m.contains(field)) return true;
    // The comma expression erases the field and yields false; the "msg" check acts on that result,
    // the "name" call ignores it.
    if (!m[field].is_string()) return m.erase(field), false;
    m[field] = eng::utf8::sub(withoutControls(m[field].get<std::string>()), 1, chars);
    return true;
  };
  if (action == "barr" || action == "chat") {
    if (!m.contains("msg") || !cut("msg", action == "barr" ? kMessageChars : kChatChars)) return std::nullopt;
  }
  if (action == "kick") {
    const std::optional<std::string> who = textUpTo(m.value("who", Json()), kUidBytes);
    if (!who || who->empty()) return std::nullopt;
  }
  cut("name", kNameChars);
  if (m.contains("bubble")) {
    const Json& bubble = m["bubble"];
    const std::string* style = bubble.is_string() ? &bubble.get_ref<const std::string&>() : nullptr;
    if (!style || (*style != "radio" && *style != "burst")) m.erase("bubble");
  }
  if (m.contains("fbid")) {
    // A number is rewritten as digits, 42 to "42"; a negative or fractional one stays a number,
    // fails textUpTo and is erased.
    if (const auto n = whole(m["fbid"]); n && *n >= 0) m["fbid"] = std::to_string(*n);
    const std::optional<std::string> fbid = textUpTo(m["fbid"], kUidBytes);
    if (!fbid || !digits(*fbid)) m.erase("fbid");
  }
  if (m.contains("avatar") && !(m["avatar"].is_string() && bareCode(m["avatar"].get<std::string>()))) m.erase("avatar");
  if (m.contains("limit") && !wholeIn(m["limit"], 1, kMessageChars)) m.erase("limit");
  return m;
}

}  // namespace morvane::match::fields
