/*
 * Signs an update body with a PEM private key and checks such a signature against a raw Ed25519
 * public key. Signing yields two independent values: a shortened SHA-256 digest as the quoted
 * ETag, and a base64 signature computed over the whole body, not over that digest. Signing throws
 * when a step fails, while verifying answers false. OpenSSL handles are held in unique_ptr, so
 * early exits free them too.
 */
#include "server/signing.hpp"

#include "engine/crypto/crypto.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <stdexcept>

namespace morvane::server {

namespace {

struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct BioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};

std::string hexDigest(std::string_view body) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(body.data(), body.size(), digest, &n, EVP_sha256(), nullptr);
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < n; ++i) {
    // High nibble first: byte 0xAF gives 10 then 15, so "af".
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

}  // namespace

UpdateSignature signUpdate(std::string_view body, std::string_view privateKeyPem) {
  // The BIO reads the caller's PEM bytes in place, so they must stay alive until the key is
  // parsed.
  std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(privateKeyPem.data(), static_cast<int>(privateKeyPem.size())));
  std::unique_ptr<EVP_PKEY, KeyFree> key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
  if (!key) throw std::runtime_error("[server] update signing key unreadable");
  std::unique_ptr<EVP_MD_CTX, CtxFree> ctx(EVP_MD_CTX_new());
  std::size_t size = 0;
  // Ed25519 hashes internally, so the digest argument must be null; the null output buffer only
  // asks for the signature size.
  if (EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestSign(ctx.get(), nullptr, &size, reinterpret_cast<const unsigned char*>(body.data()), body.size()) != 1)
    throw std::runtime_error("[server] update signing failed");
  std::string sig(size, '\0');
  if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &size,
                     reinterpret_cast<const unsigned char*>(body.data()), body.size()) != 1)
    throw std::runtime_error("[server] update signing failed");
  sig.resize(size);
  // The 64 hex digits are cut to 32, making the ETag 34 characters with its quotes.
  return UpdateSignature{"\"" + hexDigest(body).substr(0, 32) + "\"", eng::crypto::base64Encode(sig)};
}

bool verifyUpdate(std::string_view body, std::string_view signatureBase64, std::string_view publicKeyBase64) {
  const auto sig = eng::crypto::base64Decode(signatureBase64);
  const auto pub = eng::crypto::base64Decode(publicKeyBase64);
  if (!sig || !pub || pub->size() != 32) return false;
  std::unique_ptr<EVP_PKEY, KeyFree> key(EVP_PKEY_new_raw_public_key(
      EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(pub->data()), pub->size()));
  if (!key) return false;
  std::unique_ptr<EVP_MD_CTX, CtxFree> ctx(EVP_MD_CTX_new());
  // OpenSSL may return 0 or a negative value on failure, so only exactly 1 counts as verified.
  return EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
         EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(sig->data()), sig->size(),
                          reinterpret_cast<const unsigned char*>(body.data()), body.size()) == 1;
}

}  // namespace morvane::server
