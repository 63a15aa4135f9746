#include <gtest/gtest.h>

#include "lib/fonts.hpp"

namespace {

using morvane::Fonts;
using morvane::Json;

TEST(Fonts, BaseAndRelativeSizes) {
  Fonts phone(false), wide(true);
  EXPECT_EQ(phone.getFontSize(), 15);
  EXPECT_EQ(wide.getFontSize(), 13);
  EXPECT_EQ(phone.getFontSize("+3"), 18);
  EXPECT_EQ(wide.getFontSize("-1"), 12);
  EXPECT_EQ(phone.getFontSize(20), 20);
  EXPECT_EQ(phone.getFontSize(Json("+2")), 17);
  EXPECT_EQ(phone.getFontSize(Json()), 15);
  EXPECT_EQ(phone.getFontSize(Json(9)), 9);
  EXPECT_THROW(phone.getFontSize("big"), morvane::ProgrammingError);
  EXPECT_THROW(phone.getFontSize(Json::array()), morvane::ProgrammingError);

  wide.setFontSize(20);
  EXPECT_EQ(wide.getFontSize("+1"), 21);
  wide.setFontSize();
  EXPECT_EQ(wide.getFontSize(), 15);  // the default of setFontSize is 15 on every screen
}

TEST(Fonts, FamiliesAreReplacedWhole) {
  Fonts fonts;
  fonts.setFont({.normal = "Noto Sans CJK TC", .bold = "Noto Sans CJK TC Bold"});
  EXPECT_EQ(fonts.getFont(), "Noto Sans CJK TC");
  EXPECT_EQ(fonts.getFont("bold"), "Noto Sans CJK TC Bold");
  EXPECT_EQ(fonts.getFont("Droid Sans Fallback"), "Droid Sans Fallback");
  fonts.setFont({.normal = "A", .bold = ""});
  EXPECT_EQ(fonts.getFont("bold"), "");
}

}  // namespace
