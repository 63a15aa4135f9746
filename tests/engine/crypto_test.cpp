/*
 * Encoding, encryption and signatures are tested by round trips, by one published vector and by
 * damaged input. Bad padding, partial blocks and wrong key or signature lengths must come back as
 * an empty result or false, not as an exception. Random test data comes from a seeded generator,
 * so each run sees the same bytes, while one signing key pair is newly generated.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.hpp"
#include "engine/crypto/crypto.hpp"

namespace {

using namespace eng::crypto;

// Reads two digits at a time; an odd last digit is dropped, and std::stoi throws on a pair that
// starts with no hex digit.
std::string fromHex(std::string_view hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return out;
}

// The generator is taken by reference and moves on, so key, iv and each message differ.
std::string randomBytes(eng::Rng& rng, std::size_t n) {
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng.uniformInt(0, 255));
  return s;
}

TEST(Crypto, Base64AndAesRoundTripArbitraryBytesOfEveryLength) {
  eng::Rng rng(7);
  const std::string key = randomBytes(rng, 32), iv = randomBytes(rng, 16);
  // Steps through 0 to 70 one by one to meet each position around the block limits, then jumps by
  // 997, ending at 9043.
  for (std::size_t n = 0; n <= 10000; n += (n < 70 ? 1 : 997)) {
    const std::string bytes = randomBytes(rng, n);
    EXPECT_EQ(base64Decode(base64Encode(bytes)), bytes) << n;
    const std::string enc = aes256CbcEncrypt(key, iv, bytes);
    // Padding adds 1 to 16 bytes: 15 bytes become 16, but 16 become 32, a whole extra block.
    EXPECT_EQ(enc.size(), n / 16 * 16 + 16);
    EXPECT_EQ(aes256CbcDecrypt(key, iv, enc), bytes) << n;
  }
}

TEST(Crypto, DamagedCipherTextGivesNothing) {
  const std::string key(32, 'k'), iv(16, 'v');
  const std::string enc = aes256CbcEncrypt(key, iv, "a text of some length, two blocks");
  std::string badPadding = enc;
  // The last block now decrypts to unrelated bytes. Key, iv and text are fixed, so the padding
  // fails in the same way on each run.
  badPadding.back() ^= 0x5a;
  EXPECT_FALSE(aes256CbcDecrypt(key, iv, badPadding));
  EXPECT_FALSE(aes256CbcDecrypt(key, iv, enc.substr(0, enc.size() - 1)));  // not whole blocks
  EXPECT_FALSE(aes256CbcDecrypt(key, iv, ""));
  EXPECT_FALSE(aes256CbcDecrypt(std::string(32, 'K'), iv, enc));
}

TEST(Ed25519, MatchesTheReferenceVectorAndRejectsAnyChange) {
  // The first test vector of RFC 8032 (an empty message).
  const std::string priv = fromHex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");
  const std::string pub = fromHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a");
  const std::string sig = fromHex(
      "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b");
  EXPECT_EQ(ed25519PublicKey(priv), pub);
  EXPECT_EQ(ed25519Sign(priv, ""), sig);
  EXPECT_TRUE(verifySignature(pub, "", sig));

  const Ed25519Keys keys = ed25519Generate();
  const std::string data = "update package 中文 \x00\x01 bytes";
  // Signing returns an optional; the dereference relies on the generated key having the right
  // length, unlike the short one at the end.
  const std::string signature = *ed25519Sign(keys.privateKey, data);
  EXPECT_TRUE(verifySignature(keys.publicKey, data, signature));
  // First, middle and last byte, each with one bit flipped in a new copy.
  for (std::size_t i : {std::size_t{0}, data.size() / 2, data.size() - 1}) {
    std::string changed = data;
    changed[i] ^= 1;
    EXPECT_FALSE(verifySignature(keys.publicKey, changed, signature)) << i;
  }
  std::string flipped = signature;
  flipped[10] ^= 0x80;
  EXPECT_FALSE(verifySignature(keys.publicKey, data, flipped));
  EXPECT_FALSE(verifySignature(pub, data, signature));  // another key
  EXPECT_FALSE(verifySignature(keys.publicKey.substr(1), data, signature));
  EXPECT_FALSE(verifySignature(keys.publicKey, data, signature.substr(0, 63)));
  EXPECT_FALSE(ed25519Sign("short", data));
}

}  // namespace
