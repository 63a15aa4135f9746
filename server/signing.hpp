// Signing of the update package: the ETag names the body, an Ed25519 signature proves its origin.
#pragma once

#include <string>
#include <string_view>

namespace morvane::server {

// The reply header that carries the base64 signature of the package body.
inline constexpr const char* kSignatureHeader = "X-Morvane-Signature";

struct UpdateSignature {
  std::string etag;       // quoted hex digest of the body
  std::string signature;  // base64 of the Ed25519 signature over the body
};

// Signs with a PEM private key; throws std::runtime_error when the key cannot be read.
UpdateSignature signUpdate(std::string_view body, std::string_view privateKeyPem);

// Verifies a base64 signature against a base64 raw 32-byte public key (the client setting form).
bool verifyUpdate(std::string_view body, std::string_view signatureBase64, std::string_view publicKeyBase64);

}  // namespace morvane::server
