// Base64, AES-256-CBC and Ed25519 over OpenSSL. Bad input never throws: decoders and verifiers
// give nothing or false.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace eng::crypto {

// Standard alphabet, "=" padding, one line.
std::string base64Encode(std::string_view bytes);
// Nothing for any text that is not valid base64 (wrong characters, wrong length, bad padding).
std::optional<std::string> base64Decode(std::string_view text);

// The first `n` bytes of `bytes`, zero-padded when shorter: how keys and vectors are fitted.
std::string fitBytes(std::string_view bytes, std::size_t n);

// AES-256-CBC with PKCS#7 padding; key of 32 bytes and iv of 16 bytes (shorter ones are zero-padded,
// longer ones cut). Decryption gives nothing for a wrong key or damaged data.
std::string aes256CbcEncrypt(std::string_view key, std::string_view iv, std::string_view plain);
std::optional<std::string> aes256CbcDecrypt(std::string_view key, std::string_view iv,
                                            std::string_view cipher);

// Ed25519 keys are raw bytes: a 32-byte private key (the seed) and a 32-byte public key; a
// signature is 64 bytes. Tools keep them as base64 of those bytes.
struct Ed25519Keys {
  std::string privateKey;
  std::string publicKey;
};
Ed25519Keys ed25519Generate();
// The public key of a private key; nothing when it is not 32 bytes.
std::optional<std::string> ed25519PublicKey(std::string_view privateKey);
// Nothing when the private key is not 32 bytes.
std::optional<std::string> ed25519Sign(std::string_view privateKey, std::string_view data);
// False for a wrong key, a wrong signature or keys and signatures of the wrong size.
bool verifySignature(std::string_view publicKey, std::string_view data, std::string_view signature);

// HMAC-SHA256 of `data` under `key`: 32 raw bytes.
std::string hmacSha256(std::string_view key, std::string_view data);
// `n` bytes from OpenSSL's random source.
std::string randomBytes(std::size_t n);
// Lower-case hexadecimal of the bytes.
std::string hex(std::string_view bytes);
// Compares in time that depends only on the lengths.
bool equalInConstantTime(std::string_view a, std::string_view b);

}  // namespace eng::crypto
