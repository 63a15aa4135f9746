#include <gtest/gtest.h>

#include "engine/text/utf8.hpp"

namespace {

using namespace eng::utf8;

// Chinese (3 bytes each), Latin, an emoji (4 bytes) and a full-width exclamation mark.
const std::string kMixed = "中文abc😀é！";

TEST(Utf8, CodepointsLengthAndBytes) {
  EXPECT_EQ(codepoints(kMixed),
            (std::vector<char32_t>{0x4E2D, 0x6587, 'a', 'b', 'c', 0x1F600, 0xE9, 0xFF01}));
  EXPECT_EQ(length(kMixed), 8u);
  EXPECT_EQ(byteLength(kMixed), 6u + 3 + 4 + 2 + 3);
  EXPECT_EQ(encode(codepoints(kMixed)), kMixed);
  EXPECT_EQ(length(""), 0u);
  // Damaged input: a cut sequence, a lone continuation byte, an over-long form; one character each.
  EXPECT_EQ(codepoints("\xe4\xb8"), (std::vector<char32_t>{0xFFFD, 0xFFFD}));
  EXPECT_EQ(length("a\x80" "b\xc0\xaf"), 5u);
}

TEST(Utf8, SubCountsCharactersFromOneAndFromTheEnd) {
  const struct {
    long long i, j;
    const char* expected;
  } cases[] = {
      {1, 2, "中文"}, {3, 5, "abc"}, {6, 6, "😀"}, {-2, -1, "é！"}, {-1, -1, "！"},
      {0, 1, "中"},   {7, 100, "é！"}, {5, 3, ""},  {-100, 1, "中"}, {9, 10, ""},
      {2, -7, "文"},
  };
  for (const auto& c : cases) EXPECT_EQ(sub(kMixed, c.i, c.j), c.expected) << c.i << ".." << c.j;
  EXPECT_EQ(sub(kMixed, 4), "bc😀é！");
}

TEST(Utf8, DisplayWidthCountsWideCharactersTwice) {
  EXPECT_EQ(displayWidth(kMixed), 2 + 2 + 3 + 2 + 1 + 2);
  EXPECT_EQ(displayWidth(kMixed, true), 2 + 2 + 3 + 2 + 2 + 2);  // é is ambiguous
  const struct {
    const char* text;
    int narrow, wide;
  } cases[] = {
      {"", 0, 0},
      {"ｶﾀｶﾅ", 4, 4},            // half-width katakana stay narrow
      {"カタカナ", 8, 8},
      {"한국", 4, 4},
      {"e\xcc\x81", 1, 1},        // e + combining acute accent
      {"①±§", 3, 6},             // ambiguous only
      {"👍🏽", 4, 4},              // emoji with a skin-tone modifier
      {"\xe2\x9d\xa4\xef\xb8\x8f", 1, 1},  // heart + variation selector: selector takes no column
      {"\t\n", 0, 0},
      {"\xf0\xa0\x80\x80", 2, 2},  // CJK extension B
  };
  for (const auto& c : cases) {
    EXPECT_EQ(displayWidth(c.text), c.narrow) << c.text;
    EXPECT_EQ(displayWidth(c.text, true), c.wide) << c.text;
  }
}

}  // namespace
