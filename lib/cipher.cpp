/*
 * Enciphers text to base64 and deciphers it again, with a password and vector read from a settings
 * record. cipherKeyFromSettings builds the key, setCipherKey stores it with the current engine,
 * and the overloads without a key argument fetch it there and pass it to the explicit-key ones. So
 * a key must be installed before those overloads are given a text.
 */
#include "lib/cipher.hpp"

#include "engine/core/engine.hpp"
#include "engine/crypto/crypto.hpp"
#include "lib/base.hpp"

namespace morvane {

namespace {
// The key of the current engine's run, installed by the configuration.
struct InstalledKey {
  explicit InstalledKey(eng::Engine&) {}
  std::optional<CipherKey> key;
};
std::optional<CipherKey>& installedKey() { return eng::engine().service<InstalledKey>().key; }
}  // namespace

std::string cipherKeyBytes(const CipherKey& key) { return eng::crypto::fitBytes(key.password, 32); }
std::string cipherIvBytes(const CipherKey& key) { return eng::crypto::fitBytes(key.iv, 16); }

CipherKey cipherKeyFromSettings(const Json& settings) {
  auto text = [&](const char* key) -> std::string {
    const auto it = settings.is_object() ? settings.find(key) : settings.end();
    // An absent entry, a value that is not text and settings that are not an object all come out
    // as an empty string, which the checks below treat as missing.
    return it != settings.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  CipherKey key{text("sslSecret"), text("sslIv")};
  if (key.password.empty()) key.password = text("cipherPassword");
  if (key.password.empty()) throw ProgrammingError("cipher", "settings lack the cipher password (cipherPassword)");
  if (key.iv.empty()) throw ProgrammingError("cipher", "settings lack the cipher vector (sslIv)");
  return key;
}

void setCipherKey(CipherKey key) { installedKey() = std::move(key); }

const CipherKey& cipherKey() {
  // The engine test must come first, because installedKey() itself asks for the current engine.
  if (!eng::hasEngine() || !installedKey()) throw ProgrammingError("cipher", "no cipher key installed");
  return *installedKey();
}

std::string opensslEncode(std::string_view text, const CipherKey& key) {
  return eng::crypto::base64Encode(
      eng::crypto::aes256CbcEncrypt(cipherKeyBytes(key), cipherIvBytes(key), text));
}

std::optional<std::string> opensslDecode(std::string_view text, const CipherKey& key) {
  const auto bytes = eng::crypto::base64Decode(text);
  if (!bytes) return std::nullopt;
  return eng::crypto::aes256CbcDecrypt(cipherKeyBytes(key), cipherIvBytes(key), *bytes);
}

std::optional<std::string> opensslEncode(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  return opensslEncode(*text, cipherKey());
}

std::optional<std::string> opensslEncode(double number) {
  // The temporary text from numberToText lives until the whole return expression is done, so the
  // view into it stays valid during the call.
  return opensslEncode(std::optional<std::string_view>(numberToText(number)));
}

std::optional<std::string> opensslDecode(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  return opensslDecode(*text, cipherKey());
}

}  // namespace morvane
