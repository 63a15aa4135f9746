// The saved-data cipher: AES-256-CBC with base64 on one line, a password and a fixed vector that
// come from the settings. The local game server deciphers `_es` bodies with the same functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lib/base.hpp"

namespace morvane {

struct CipherKey {
  std::string password;
  std::string iv;  // 16 ASCII characters
};

// The key from a settings record: the password is "sslSecret" when set (the configuration's
// override), else the build's "cipherPassword"; the vector is "sslIv". Both the game and the local
// server take their key here. Throws ProgrammingError when the settings lack the password or vector.
CipherKey cipherKeyFromSettings(const Json& settings);

// The key material as handed to AES-256-CBC: the password's bytes zero-padded (or cut) to 32 bytes,
// the vector's to 16. Saved files and the server both depend on this rule; never change it.
std::string cipherKeyBytes(const CipherKey& key);
std::string cipherIvBytes(const CipherKey& key);

// The key that opensslEncode and opensslDecode use on the current engine; the configuration installs
// it at start-up.
void setCipherKey(CipherKey key);
const CipherKey& cipherKey();  // throws ProgrammingError when none was installed

std::optional<std::string> opensslEncode(std::optional<std::string_view> text);
// A number is enciphered as its text form (numberToText: 0 gives "0").
std::optional<std::string> opensslEncode(double number);
std::optional<std::string> opensslDecode(std::optional<std::string_view> text);

// The same with an explicit key (the server, tools).
std::string opensslEncode(std::string_view text, const CipherKey& key);
std::optional<std::string> opensslDecode(std::string_view text, const CipherKey& key);

}  // namespace morvane
