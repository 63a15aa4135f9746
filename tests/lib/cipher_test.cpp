#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/crypto/crypto.hpp"
#include "lib/cipher.hpp"

namespace {

const morvane::CipherKey kKey{"7395", "97531864208fdbca"};

TEST(Cipher, RoundTripsTextsOfEveryLengthAndIsDeterministic) {
  for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 1000u, 10000u}) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) text += (i % 7 == 0) ? "中" : "a";
    const std::string enc = morvane::opensslEncode(text, kKey);
    EXPECT_EQ(enc.find('\n'), std::string::npos);
    EXPECT_EQ(morvane::opensslDecode(enc, kKey), text) << n;
    EXPECT_EQ(morvane::opensslEncode(text, kKey), enc);  // fixed vector
  }
  EXPECT_EQ(morvane::opensslEncode("", kKey).size(), 24u);  // one padded block
}

// Known answers, worked out with the OpenSSL command line (key: the password's bytes zero-padded to
// 32, vector: its 16 characters). Saved files and the server depend on these exact bytes.
TEST(Cipher, FoundationKnownAnswersPinTheProtectedForm) {
  const std::pair<const char*, const char*> cases[] = {
      {"{\"coin\":500,\"name\":\"測試\"}", "V3sF5HxVn8ola1RqxyqEzSszveIs7yFi+1wn7fUCpkE="},
      {"", "qdR7/yuM1s0xjsKbhmiDeg=="},
      {"0", "vCFKwEb/Ow+eTtdfx/FZGA=="},
  };
  for (auto [plain, protectedForm] : cases) {
    EXPECT_EQ(morvane::opensslEncode(plain, kKey), protectedForm) << plain;
    EXPECT_EQ(morvane::opensslDecode(protectedForm, kKey), plain) << plain;
  }
  eng::Engine engine;
  morvane::setCipherKey(kKey);
  EXPECT_EQ(morvane::opensslEncode(0), "vCFKwEb/Ow+eTtdfx/FZGA==") << "a number is enciphered as its text";
  EXPECT_EQ(morvane::opensslDecode(morvane::opensslEncode(12.5)), "12.5");
}

TEST(Cipher, BadInputGivesNothing) {
  const std::string enc = morvane::opensslEncode("[1,2,3]", kKey);
  EXPECT_FALSE(morvane::opensslDecode("not base64!", kKey));
  EXPECT_FALSE(morvane::opensslDecode("QUJD", kKey));  // valid base64, not a cipher text
  EXPECT_FALSE(morvane::opensslDecode(enc, morvane::CipherKey{"1234", kKey.iv}));
  EXPECT_FALSE(morvane::opensslDecode(std::nullopt));
  EXPECT_FALSE(morvane::opensslEncode(std::nullopt));
}

TEST(Cipher, TheInstalledKeyBelongsToItsEngine) {
  {
    eng::Engine engine;
    morvane::setCipherKey(kKey);
    EXPECT_EQ(morvane::opensslDecode(morvane::opensslEncode(std::optional<std::string_view>("x"))), "x");
  }
  eng::Engine fresh;
  EXPECT_THROW(morvane::cipherKey(), morvane::ProgrammingError) << "a new run starts without a key";
}

TEST(Base64, StandardAlphabetAndStrictDecoding) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"\xff\xfe", "//4="}};
  for (auto [plain, text] : cases) {
    EXPECT_EQ(eng::crypto::base64Encode(plain), text);
    EXPECT_EQ(eng::crypto::base64Decode(text), plain);
  }
  for (const char* bad : {"Zg=", "Z===", "Zg==Zg==", "Zm9v\n", "Zm-v"})
    EXPECT_FALSE(eng::crypto::base64Decode(bad)) << bad;
}

}  // namespace
