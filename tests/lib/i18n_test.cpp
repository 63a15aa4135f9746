#include <gtest/gtest.h>

#include "engine/core/device.hpp"
#include "lib/i18n.hpp"
#include "lib/ui_core.hpp"
#include "tests/harness/runtime.hpp"

namespace {

using morvane::DeviceLocale;
using morvane::Json;
using morvane::testing::Runtime;

TEST(Texts, SystemLanguageFromTheDevice) {
  Runtime rt;
  struct Case {
    DeviceLocale device;
    std::string code;
  };
  const Case cases[] = {
      {{.android = true, .identifier = "zh_Hant_TW", .uiLanguage = "", .country = "TW"}, "zh_tw"},
      {{.android = true, .identifier = "zh-Hant-HK", .uiLanguage = "", .country = "HK"}, "zh_hk"},
      {{.android = true, .identifier = "zh_Hans_CN", .uiLanguage = "", .country = "CN"}, "zh_cn"},
      {{.android = false, .identifier = "", .uiLanguage = "zh-Hans", .country = "CN"}, "zh_cn"},
      {{.android = false, .identifier = "", .uiLanguage = "zh-Hant", .country = "HK"}, "zh_hk"},
      {{.android = false, .identifier = "", .uiLanguage = "zh-Hant", .country = "TW"}, "zh_tw"},
      {{.android = false, .identifier = "", .uiLanguage = "zh_HK", .country = "HK"}, "zh_hk"},
      {{.android = false, .identifier = "", .uiLanguage = "en-US", .country = "US"}, "en"},
      {{.android = true, .identifier = "ja_JP", .uiLanguage = "en", .country = "JP"}, "ja"},
  };
  for (const Case& c : cases) EXPECT_EQ(morvane::getSystemLanguage(c.device), c.code) << c.device.identifier << c.device.uiLanguage;
}

TEST(Texts, InitChoosesASupportedLanguageAndLoadsItsTable) {
  Runtime rt;
  eng::device().setUiLanguage("en");
  morvane::i18nInit();
  EXPECT_EQ(morvane::APP().language.system, "en");
  EXPECT_EQ(morvane::APP().language.active, "zh_tw");
  EXPECT_EQ(morvane::activeLanguage(), "zh_tw");
  EXPECT_EQ(morvane::_("網路不穩定"), "網路不穩定");
  EXPECT_EQ(morvane::_("not in the table"), "not in the table");
  EXPECT_EQ(morvane::_("not in the table", 0), 0) << "a fallback answers for a missing text";
  EXPECT_EQ(morvane::_("網路不穩定", 0), "網路不穩定");
  EXPECT_EQ(morvane::_T("_EMAIL")["gmail_plus_tag"], true);
  EXPECT_EQ(morvane::_T("missing"), Json::object());
  EXPECT_EQ(morvane::_T("missing", "fb"), "fb");
}

TEST(Texts, ZhTwTableHoldsTheCatalogue) {
  const auto table = morvane::loadLanguageTable("zh_tw");
  ASSERT_TRUE(table);
  int selfMapped = 0;
  for (auto it = table->begin(); it != table->end(); ++it) selfMapped += it.value() == it.key();
  EXPECT_EQ(selfMapped, 545);
  EXPECT_FALSE(table->contains("_FONT_SIZE"));
  const Json& iap = (*table)["_IAP"];
  for (const char* id : {"pack_flash_1", "pack_mix_1", "pack_mix_2", "pack_mix_3", "pack_vip_1", "pack_chest_1",
                         "pack_chest_2", "pack_2018_tgs", "gem_120", "chest_pack_3", "coin_168888"})
    EXPECT_TRUE(iap["product"].contains(id)) << id;
  bool limitedWithFlag = false;
  for (auto it = iap["product"].begin(); it != iap["product"].end(); ++it) {
    const Json& p = it.value();
    limitedWithFlag = limitedWithFlag || (p["limit"].get<double>() > 0 && p.contains("flag"));
    const std::string android = p["android"]["sku"], ios = p["ios"]["sku"];
    EXPECT_NE(android, ios);
    EXPECT_NE(ios.find("ios"), std::string::npos);
    for (const char* part : {"ui", "icon"})
      for (const Json& element : p[part])
        if (element.contains("s")) {
          EXPECT_TRUE(iap["style"].contains(element["s"])) << it.key() << " " << element;
        }
  }
  EXPECT_TRUE(limitedWithFlag);
  for (const auto& [tab, list] : iap["list"].items())
    for (const Json& id : list) EXPECT_TRUE(iap["product"].contains(id)) << tab << " " << id;
  EXPECT_FALSE(morvane::loadLanguageTable("../zh_tw"));
}

TEST(Texts, MissingTableLeavesTextsUntranslated) {
  Runtime rt;
  std::vector<std::optional<double>> sizes;
  morvane::setLanguageFontHook([&](std::optional<double> size) { sizes.push_back(size); });
  morvane::setLanguage("xx", Json{{"你好", "hello"}, {"_FONT_SIZE", 18}});
  EXPECT_EQ(morvane::_("你好"), "hello");
  morvane::setLanguage("xx");
  EXPECT_EQ(morvane::_("你好"), "hello") << "the active code again does nothing";
  morvane::setLanguage("ko");
  EXPECT_EQ(morvane::activeLanguage(), std::nullopt);
  EXPECT_EQ(morvane::_("你好"), "你好");
  EXPECT_EQ(rt.log.back(), "[warning] language:ko not found");
  EXPECT_EQ(sizes, (std::vector<std::optional<double>>{18, std::nullopt})) << "the size, then the default again";
}

TEST(Texts, LanguageFontSizeReachesTheLabels) {
  Runtime rt;
  morvane::setFontSize(13);
  morvane::setLanguage("xx", Json{{"_FONT_SIZE", 18}});
  EXPECT_EQ(morvane::getFontSize(), 18);
  EXPECT_EQ(morvane::getFontSize("+2"), 20);
  morvane::setLanguage("ko");
  EXPECT_EQ(morvane::getFontSize(), 15) << "a missing table brings back the default size";
}

TEST(Texts, FormatFillsTypedValuesAndRefusesAMismatch) {
  Runtime rt;
  EXPECT_EQ(morvane::_F("戰績：%d戰 %d勝", 3, 1), "戰績：3戰 1勝");
  EXPECT_EQ(morvane::_F("%s %d %d %d %d %d %d %d %d", "a", 1, 2, 3, 4, 5, 6, 7, 8, 9), "a 1 2 3 4 5 6 7 8")
      << "a tenth value is dropped";
  EXPECT_EQ(morvane::_F("%05.1f|%-3d|%x|%%", 3.14159, 7, 255), "003.1|7  |ff|%");
  EXPECT_EQ(morvane::_F("%d", 4.0), "4");
  EXPECT_EQ(morvane::_F("%s", 2.5), "2.5");
  for (auto bad : {+[] { return morvane::_F("%d", "three"); }, +[] { return morvane::_F("%d", 2.5); },
                   +[] { return morvane::_F("%d %d", 1); },
                   +[] { return morvane::_F("%n", 1); }, +[] { return morvane::_F("%999d", 1); },
                   +[] { return morvane::_F("50%"); },
                   +[] { return morvane::_F("%s %s %s %s %s %s %s %s %s %s", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10); }})
    EXPECT_THROW(bad(), morvane::ProgrammingError);
  try {
    morvane::_F("%d勝", "x");
  } catch (const morvane::ProgrammingError& e) {
    EXPECT_STREQ(e.what(), "[_F] bad format \"%d勝\": %d needs a number, got the text \"x\"");
  }
}

TEST(Texts, FoundationSurplusValuesAreDroppedNotRefused) {
  Runtime rt;
  EXPECT_EQ(morvane::_F("戰績：%d戰 %d勝", 3, 1, 5, 6, 7, 8, 9, 10, 11, 12), "戰績：3戰 1勝");
  EXPECT_EQ(morvane::_F("消費一次", 2), "消費一次");
  EXPECT_EQ(morvane::_F("%d", 1, "two"), "1") << "a dropped value is not checked";
  EXPECT_EQ(morvane::formatText("%s", {"a", "b"}), "a");
}

}  // namespace
