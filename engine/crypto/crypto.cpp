/*
 * Wraps OpenSSL's cipher, signature, HMAC and random calls in functions that take string views and
 * return byte strings, and codes base64 and hex by hand. Both AES directions go through one helper
 * that fits key and iv to size and differs only in a flag. Signing and verifying build their key
 * object from raw bytes on each call, so no key state is kept between calls. The OpenSSL objects
 * sit in unique_ptrs, which free them on early returns and throws as well.
 */
#include "engine/crypto/crypto.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

namespace eng::crypto {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of each base64 character, -1 for every other byte.
struct DecodeTable {
  signed char v[256];
  constexpr DecodeTable() : v() {
    // The table starts at -1 rather than 0 because 0 is a real value, that of 'A'.
    for (int i = 0; i < 256; ++i) v[i] = -1;
    for (int i = 0; i < 64; ++i) v[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
  }
};
constexpr DecodeTable kDecode;

int decodeChar(unsigned char c) { return kDecode.v[c]; }


struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

// Gives nothing when an OpenSSL step fails; when decrypting, that includes padding that does not
// check out in the final call.
std::optional<std::string> run(bool encrypt, std::string_view key, std::string_view iv,
                               std::string_view in) {
  Ctx ctx(EVP_CIPHER_CTX_new());
  if (!ctx) throw std::bad_alloc();
  const std::string k = fitBytes(key, 32), v = fitBytes(iv, 16);
  const auto* kp = reinterpret_cast<const unsigned char*>(k.data());
  const auto* vp = reinterpret_cast<const unsigned char*>(v.data());
  if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, kp, vp, encrypt ? 1 : 0) != 1)
    return std::nullopt;
  // Encryption adds 1 to 16 bytes of padding, so 32 spare bytes are enough: 16 bytes in give 16
  // from the update and 16 from the final call. The resize below then cuts the buffer to what was
  // written.
  std::string out(in.size() + 32, '\0');
  int len = 0, tail = 0;
  auto* op = reinterpret_cast<unsigned char*>(out.data());
  if (EVP_CipherUpdate(ctx.get(), op, &len, reinterpret_cast<const unsigned char*>(in.data()),
                       static_cast<int>(in.size())) != 1)
    return std::nullopt;
  if (EVP_CipherFinal_ex(ctx.get(), op + len, &tail) != 1) return std::nullopt;
  out.resize(static_cast<std::size_t>(len + tail));
  return out;
}

struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
struct MdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

const unsigned char* bytesOf(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

// Null for a wrong length or when OpenSSL refuses the bytes; callers must test for it before using
// the key.
Pkey privateKeyOf(std::string_view raw) {
  if (raw.size() != 32) return nullptr;
  return Pkey(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, bytesOf(raw), raw.size()));
}

std::string rawPublicKey(EVP_PKEY* key) {
  std::string out(32, '\0');
  // Passed as the buffer's capacity and set by OpenSSL to the bytes written.
  std::size_t len = out.size();
  if (EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(out.data()), &len) != 1)
    throw std::runtime_error("ed25519: no public key");
  out.resize(len);
  return out;
}

}  // namespace

std::string fitBytes(std::string_view bytes, std::size_t n) {
  std::string out(n, '\0');
  // substr clamps to the input's length, so a 5-byte key fitted to 32 keeps 27 zero bytes at the
  // end.
  bytes.substr(0, n).copy(out.data(), n);
  return out;
}

std::string base64Encode(std::string_view bytes) {
  // Four characters for each started group of three bytes. Filling with "=" up front means the
  // tail below only overwrites the characters that carry data.
  std::string out((bytes.size() + 2) / 3 * 4, '=');
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  char* o = out.data();
  std::size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two bytes.
  for (; i + 2 < bytes.size(); i += 3, o += 4) {
    const unsigned v = unsigned(in[i]) << 16 | unsigned(in[i + 1]) << 8 | in[i + 2];
    o[0] = kAlphabet[v >> 18 & 63];
    o[1] = kAlphabet[v >> 12 & 63];
    o[2] = kAlphabet[v >> 6 & 63];
    o[3] = kAlphabet[v & 63];
  }
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    // One or two bytes are left, taken as the high end of a 24-bit group with zeros below. The
    // single byte 0x41 gives 0x410000, whose top two sextets are both 16, so the text is "QQ==".
    const unsigned v = unsigned(in[i]) << 16 | (rest == 2 ? unsigned(in[i + 1]) << 8 : 0u);
    o[0] = kAlphabet[v >> 18 & 63];
    o[1] = kAlphabet[v >> 12 & 63];
    if (rest == 2) o[2] = kAlphabet[v >> 6 & 63];
  }
  return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t pad = 0;
  // The length is a multiple of four here, so a text that is not empty has a character before the
  // last one. An empty text passes through and decodes to an empty string.
  if (!text.empty() && text.back() == '=') pad = text[text.size() - 2] == '=' ? 2 : 1;
  std::string out(text.size() / 4 * 3 - pad, '\0');
  char* o = out.data();
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int c[4];
    for (int j = 0; j < 4; ++j) {
      // Unsigned, so that bytes from 0x80 up index the upper half of the table instead of turning
      // negative.
      const unsigned char ch = static_cast<unsigned char>(text[i + j]);
      // "=" only as the last one or two characters of the text.
      c[j] = ch == '=' && last && j >= 4 - static_cast<int>(pad) ? 0 : decodeChar(ch);
      if (c[j] < 0) return std::nullopt;
    }
    const unsigned v = unsigned(c[0]) << 18 | unsigned(c[1]) << 12 | unsigned(c[2]) << 6 | unsigned(c[3]);
    // Only the last group can be short: "QQ==" has pad 2 and yields one byte, 0x41.
    const std::size_t n = last ? 3 - pad : 3;
    o[0] = static_cast<char>(v >> 16 & 255);
    if (n > 1) o[1] = static_cast<char>(v >> 8 & 255);
    if (n > 2) o[2] = static_cast<char>(v & 255);
    o += n;
  }
  return out;
}

std::string aes256CbcEncrypt(std::string_view key, std::string_view iv, std::string_view plain) {
  // The result type has no room for failure, so encryption throws where decryption returns
  // nothing.
  auto out = run(true, key, iv, plain);
  if (!out) throw std::runtime_error("aes-256-cbc encryption failed");
  return *out;
}

std::optional<std::string> aes256CbcDecrypt(std::string_view key, std::string_view iv,
                                            std::string_view cipher) {
  // Padded output is whole 16-byte blocks and at least one of them, even for an empty plaintext,
  // so other lengths cannot be valid.
  if (cipher.empty() || cipher.size() % 16 != 0) return std::nullopt;
  return run(false, key, iv, cipher);
}

}  // namespace eng::crypto

namespace eng::crypto {

Ed25519Keys ed25519Generate() {
  EVP_PKEY* raw = nullptr;
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(
      EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), EVP_PKEY_CTX_free);
  if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &raw) != 1)
    throw std::runtime_error("ed25519: key generation failed");
  // Takes ownership at once, so the throws below do not leak the generated key.
  Pkey key(raw);
  Ed25519Keys out;
  out.privateKey.assign(32, '\0');
  std::size_t len = 32;
  if (EVP_PKEY_get_raw_private_key(key.get(), reinterpret_cast<unsigned char*>(out.privateKey.data()),
                                   &len) != 1)
    throw std::runtime_error("ed25519: no private key");
  out.publicKey = rawPublicKey(key.get());
  return out;
}

std::optional<std::string> ed25519PublicKey(std::string_view privateKey) {
  Pkey key = privateKeyOf(privateKey);
  if (!key) return std::nullopt;
  return rawPublicKey(key.get());
}

std::optional<std::string> ed25519Sign(std::string_view privateKey, std::string_view data) {
  Pkey key = privateKeyOf(privateKey);
  MdCtx ctx(EVP_MD_CTX_new());
  if (!key || !ctx) return std::nullopt;
  std::string sig(64, '\0');
  std::size_t len = sig.size();
  // No digest is named because Ed25519 does its own hashing; for the same reason the data goes
  // through the one-shot call, not through updates.
  if (EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &len, bytesOf(data),
                     data.size()) != 1)
    return std::nullopt;
  sig.resize(len);
  return sig;
}

bool verifySignature(std::string_view publicKey, std::string_view data, std::string_view signature) {
  // Sizes are checked first, so a malformed key or signature is a plain false before OpenSSL sees
  // it.
  if (publicKey.size() != 32 || signature.size() != 64) return false;
  Pkey key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytesOf(publicKey), publicKey.size()));
  MdCtx ctx(EVP_MD_CTX_new());
  if (!key || !ctx) return false;
  // Only 1 means success: OpenSSL reports a mismatch as 0 and may report errors as negative
  // values, which a plain truth test would accept.
  return EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
         EVP_DigestVerify(ctx.get(), bytesOf(signature), signature.size(), bytesOf(data),
                          data.size()) == 1;
}

std::string hmacSha256(std::string_view key, std::string_view data) {
  // Sized for OpenSSL's largest digest; len then says how much was used, 32 bytes for SHA-256.
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), bytesOf(data), data.size(), out, &len))
    throw std::runtime_error("[crypto] HMAC-SHA256 failed");
  return std::string(reinterpret_cast<const char*>(out), len);
}

std::string randomBytes(std::size_t n) {
  std::string out(n, '\0');
  // Throws on failure, as the buffer would otherwise go out as zeros that look like a result.
  // Asking for 0 bytes skips the call and gives an empty string.
  if (n && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1)
    throw std::runtime_error("[crypto] the random source failed");
  return out;
}

std::string hex(std::string_view bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  // The unsigned loop variable keeps c >> 4 within 0..15: 0xAF becomes "af".
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

bool equalInConstantTime(std::string_view a, std::string_view b) {
  // Different lengths return early; for equal lengths CRYPTO_memcmp reads every byte instead of
  // stopping at the first difference.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace eng::crypto
