// Request fields: form decoding (query and body alike), `_es` bodies, and typed, bounded access.
#pragma once

#include "lib/base.hpp"
#include "lib/cipher.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::server {

// A refusal that a handler throws: answered as a code-2 envelope with `data.error` and texts.
struct Refusal {
  std::string error;
  std::string errorMsg;
  std::string errorTitle;
};

// A request that cannot be read at all (an `_es` body that does not decipher to a record):
// answered as a code-0 envelope.
struct BadRequest {
  std::string error;
};

// The non-empty pieces of a text between separators ("a,,b" gives "a" and "b").
std::vector<std::string_view> splitText(std::string_view text, char separator);

// Percent-decoding of one form value: "+" is a space, "%XX" a byte, CRLF a line feed.
std::string formDecode(std::string_view text);

// Fields one request may carry (query and body together); more is refused as "too_many_fields".
inline constexpr std::size_t kMaxFields = 1000;

// Parses "a=1&b[]=2&b[]=3" into {a:"1", b:["2","3"]}; a repeated plain name keeps its last value.
// Each pair counts against `budget`; beyond it the request is refused (BadRequest).
void parseForm(std::string_view text, Json& into, std::size_t& budget);

class Fields {
 public:
  Fields() : json_(Json::object()) {}
  explicit Fields(Json object) : json_(std::move(object)) {}

  // Query and body are both read as form fields, whatever the content type; `_es` replaces them
  // with the deciphered record (throws BadRequest when it is not one).
  static Fields fromRequest(std::string_view query, std::string_view body, const CipherKey& key);

  const Json& json() const { return json_; }
  bool has(const std::string& name) const { return json_.contains(name); }

  // A scalar field as text (numbers in the game's decimal form); none when absent or not a scalar.
  std::optional<std::string> text(const std::string& name) const;
  // The text of a field, refused with "invalid_field" when present with a wrong type or longer than
  // maxBytes; `fallback` when absent.
  std::string get(const std::string& name, std::size_t maxBytes = 256, std::string fallback = "") const;
  // The same, refused when absent or empty too.
  std::string need(const std::string& name, std::size_t maxBytes = 256) const;
  // A whole number within [lo, hi]; `fallback` when absent or ""; refused when not a number in range.
  long long number(const std::string& name, long long lo, long long hi, long long fallback) const;
  // A list field (name[] repeated) or a single scalar as texts; refused beyond maxItems.
  std::vector<std::string> list(const std::string& name, std::size_t maxItems, std::size_t maxBytes = 64) const;

 private:
  Json json_;
};

[[noreturn]] void refuseField(const std::string& name);

// A JSON object from outside; nothing for other text and for nesting too deep to copy or write out.
std::optional<Json> parseRecord(std::string_view text);

bool isDigits(std::string_view s);
// The account number a uid text names (digits only, at most 18 of them), as the database keys it.
std::optional<long long> accountNumber(std::string_view uid);
// "" and the ids that devices report when they have none count as no device id.
bool isUsableDeviceId(std::string_view did);
// A social id that can be used: digits only, not "0".
bool isUsableSocialId(std::string_view fbid);
// A bare file name: no separators, no NUL byte, no "..", no leading dot.
bool isBareFileName(std::string_view name);

}  // namespace morvane::server
