#include "server/form.hpp"

#include "lib/httpEx.hpp"

#include <cctype>
#include <cmath>

namespace morvane::server {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string formDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
               hexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  std::string lf;
  lf.reserve(out.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n') continue;
    lf += out[i];
  }
  return lf;
}

std::vector<std::string_view> splitText(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find(separator, pos);
    if (end == std::string_view::npos) end = text.size();
    if (end > pos) parts.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return parts;
}

void parseForm(std::string_view text, Json& into, std::size_t& budget) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('&', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view pair = text.substr(pos, end - pos);
    pos = end + 1;
    if (pair.empty()) continue;
    // The record's name lookups are linear; a bounded count keeps a request's cost bounded.
    if (budget == 0) throw BadRequest{"too_many_fields"};
    --budget;
    const std::size_t eq = pair.find('=');
    std::string name = formDecode(pair.substr(0, eq));
    std::string value = eq == std::string_view::npos ? "" : formDecode(pair.substr(eq + 1));
    if (name.empty()) continue;
    if (name.size() > 2 && name.ends_with("[]")) {
      name.resize(name.size() - 2);
      Json& slot = into[name];
      if (!slot.is_array()) slot = Json::array();
      slot.push_back(std::move(value));
    } else {
      into[name] = std::move(value);
    }
  }
}

Fields Fields::fromRequest(std::string_view query, std::string_view body, const CipherKey& key) {
  Json fields = Json::object();
  std::size_t budget = kMaxFields;
  parseForm(query, fields, budget);
  parseForm(body, fields, budget);
  const auto es = fields.find("_es");
  if (es == fields.end()) return Fields(std::move(fields));
  if (!es->is_string()) throw BadRequest{"es_invalid"};
  const std::optional<std::string> plain = opensslDecode(es->get<std::string>(), key);
  if (!plain) throw BadRequest{"es_invalid"};
  std::optional<Json> record = parseRecord(*plain);
  if (!record) throw BadRequest{"es_not_record"};
  return Fields(std::move(*record));
}

std::optional<Json> parseRecord(std::string_view text) {
  std::optional<Json> j = decodeJson(text);
  if (!j || !j->is_object()) return std::nullopt;
  return j;
}

void refuseField(const std::string& name) {
  throw Refusal{"invalid_field", "欄位錯誤：" + name, "請稍候再試"};
}

std::optional<std::string> Fields::text(const std::string& name) const {
  const auto it = json_.find(name);
  if (it == json_.end()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return std::to_string(it->get<long long>());
  if (it->is_number()) return numberToText(it->get<double>());
  if (it->is_boolean()) return it->get<bool>() ? "1" : "0";
  return std::nullopt;
}

std::string Fields::get(const std::string& name, std::size_t maxBytes, std::string fallback) const {
  if (!has(name) || json_.at(name).is_null()) return fallback;
  std::optional<std::string> value = text(name);
  if (!value || value->size() > maxBytes) refuseField(name);
  return *value;
}

std::string Fields::need(const std::string& name, std::size_t maxBytes) const {
  std::string value = get(name, maxBytes);
  if (value.empty()) refuseField(name);
  return value;
}

namespace {

// A decimal number as JSON writes one: -?digits(.digits)?([eE][+-]?digits)?
bool isNumberText(std::string_view s) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    return i > start;
  };
  if (i < s.size() && s[i] == '-') ++i;
  if (!digits()) return false;
  if (i < s.size() && s[i] == '.' && (++i, !digits())) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == s.size();
}

}  // namespace

long long Fields::number(const std::string& name, long long lo, long long hi, long long fallback) const {
  const std::string value = get(name, 24);
  if (value.empty()) return fallback;
  if (!isNumberText(value)) refuseField(name);
  std::size_t used = 0;
  double d = 0;
  try {
    d = std::stod(value, &used);
  } catch (const std::logic_error&) {
    refuseField(name);
  }
  // Whole numbers within the bounds only; NaN, infinities and fractions are refused before any cast.
  if (used != value.size() || !std::isfinite(d) || d != std::floor(d) || d < static_cast<double>(lo) ||
      d > static_cast<double>(hi))
    refuseField(name);
  return static_cast<long long>(d);
}

std::vector<std::string> Fields::list(const std::string& name, std::size_t maxItems,
                                      std::size_t maxBytes) const {
  std::vector<std::string> out;
  const auto it = json_.find(name);
  if (it == json_.end() || it->is_null()) return out;
  if (!it->is_array()) {
    out.push_back(get(name, maxBytes));
    return out;
  }
  if (it->size() > maxItems) refuseField(name);
  for (const Json& v : *it) {
    if (v.is_string()) out.push_back(v.get<std::string>());
    else if (v.is_number_integer()) out.push_back(std::to_string(v.get<long long>()));
    else refuseField(name);
    if (out.back().size() > maxBytes) refuseField(name);
  }
  return out;
}

bool isDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

std::optional<long long> accountNumber(std::string_view uid) {
  if (!isDigits(uid) || uid.size() > 18) return std::nullopt;
  return std::stoll(std::string(uid));
}

bool isUsableDeviceId(std::string_view did) {
  return !did.empty() && did != "Not Supported Yet" && did != "9774d56d682e549c";
}

bool isUsableSocialId(std::string_view fbid) { return isDigits(fbid) && fbid != "0"; }

bool isBareFileName(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) return false;
  return name.find("..") == std::string_view::npos;
}

}  // namespace morvane::server
