// Base64 and AES-256-CBC over OpenSSL. Bad input never throws: decoders give nothing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace eng::crypto {

// Standard alphabet, "=" padding, one line.
std::string base64Encode(std::string_view bytes);
// Nothing for any text that is not valid base64 (wrong characters, wrong length, bad padding).
std::optional<std::string> base64Decode(std::string_view text);

// AES-256-CBC with PKCS#7 padding; key of 32 bytes and iv of 16 bytes (shorter ones are zero-padded,
// longer ones cut). Decryption gives nothing for a wrong key or damaged data.
std::string aes256CbcEncrypt(std::string_view key, std::string_view iv, std::string_view plain);
std::optional<std::string> aes256CbcDecrypt(std::string_view key, std::string_view iv,
                                            std::string_view cipher);

}  // namespace eng::crypto
