/*
 * Checks a table of named constants, the texts for elapsed time, the date parser and the proxy
 * that announces property writes. The tests build a Runtime first, then compare exact values,
 * texts and error messages. The time tests set the engine's wall clock to fixed instants, so
 * defaulted times do not depend on when they run. The proxy tests listen on the wrapped object and
 * use what the listener records to show when a write is announced.
 */
#include <gtest/gtest.h>

#include "engine/display/shapes.hpp"
#include "lib/_DEF.hpp"
#include "lib/i18n.hpp"
#include "lib/proxy.hpp"
#include "lib/time.hpp"
#include "tests/harness/runtime.hpp"

namespace {

using morvane::Json;
using morvane::testing::Runtime;

TEST(Def, NamesValuesAndTheUnknownNameError) {
  Runtime rt;
  const auto& def = morvane::loadDef();
  EXPECT_EQ(&morvane::DEF(), &def);
  EXPECT_EQ(def["disabled"], 0);
  EXPECT_EQ(def["expired"], 10);
  EXPECT_EQ(def["live"], 3);
  // "live" and "lose" share the value 3, so a lookup by 3 has two possible names; the tostring
  // checks below leave it out.
  EXPECT_EQ(def["lose"], 3);
  try {
    (void)def["inviting"];
    FAIL();
  } catch (const morvane::ProgrammingError& e) {
    EXPECT_STREQ(e.what(), "[_DEF] 找不到定義:inviting");
  }
  EXPECT_EQ(def.tostring(10), "expired");
  EXPECT_EQ(def.tostring(11), "undefined");
  EXPECT_EQ(def.tostring(0), "disabled");
}

TEST(Time, ToHumanTimeBoundaries) {
  Runtime rt;
  morvane::setLanguage("zh_tw", Json::object());
  const double now = 1'700'000'000;
  // Seconds ago and the expected text. Counts are cut, not rounded (3599 / 60 = 59.98 gives 59),
  // times in the future show as 1, and a count of 1 ends in a space that is compared too.
  const std::pair<double, std::string> cases[] = {
      {-0.5, "1 秒前 "},     {-5, "1 秒前 "},        {1, "1 秒前 "},          {59, "59 秒前"},
      {60, "1 分鐘前 "},     {90, "1 分鐘前 "},      {3599, "59 分鐘前"},     {3600, "1 小時前 "},
      {86400 * 3, "3 天前"}, {86400 * 7, "1 周前 "}, {2592000, "1 個月前 "},  {2592000 * 11, "11 個月前"},
      {31536000, "1 年前 "}, {31536000 * 3, "3 年前"}, {1e300, "3.1709791983765e+292 年前"},
  };
  for (const auto& [ago, text] : cases) EXPECT_EQ(morvane::toHumanTime(now - ago, now), text) << ago;
  rt.engine.wall().set(now);
  EXPECT_EQ(morvane::toHumanTime(now - 120), "2 分鐘前") << "now defaults to the wall clock";
  // The key starts with a space: the text is the count followed by the table entry, "2" + "
  // minutes ago".
  morvane::setLanguage("xx", Json{{" 分鐘前", " minutes ago"}});
  EXPECT_EQ(morvane::toHumanTime(now - 120), "2 minutes ago") << "unit texts go through the table";
}

TEST(Time, DateTimeTextAndTimeZone) {
  Runtime rt;
  rt.engine.wall().set(1'700'000'000);
  const double offset = morvane::get_timezone();
  const auto t = morvane::parseDateTimeString("saved at 2024-02-29 13:05:09 (server)");
  ASSERT_TRUE(t);
  const auto f = rt.engine.wall().toLocal(*t);
  EXPECT_EQ((std::vector<int>{f.year, f.month, f.day, f.hour, f.min, f.sec}), (std::vector<int>{2024, 2, 29, 13, 5, 9}));
  EXPECT_EQ(morvane::parseDateTimeString("2024-02-29"), std::nullopt);
  EXPECT_EQ(morvane::parseDateTimeString("12-2024-02-29 13:05:09"), t) << "the first place the form holds";
  EXPECT_EQ(morvane::parseDateTimeString(std::string(200000, '1') + "-1-1 0:0"), std::nullopt);
  EXPECT_EQ(morvane::parseDateTimeString("99999999999-1-1 0:0:0"), std::nullopt);
  // Reading the UTC fields as if they were local shifts the instant by the zone. At UTC+8,
  // 13:05:09 has the UTC hour 5, which read as local lies 8 hours earlier, so the difference is
  // +28800.
  const auto utc = rt.engine.wall().toUtc(*t);
  EXPECT_DOUBLE_EQ(*t - rt.engine.wall().fromLocal(utc), offset);
  rt.engine.wall().set(1'800'000'000);
  EXPECT_EQ(morvane::get_timezone(), offset) << "kept from the first call";
}

TEST(Proxy, WritesAreAnnouncedBeforeTheyHappen) {
  Runtime rt;
  auto rect = std::make_shared<eng::Rect>(10, 10);
  auto proxy = morvane::getProxy(rect);
  std::vector<std::string> seen;
  rect->addListener("propertyUpdate", [&](eng::Event& ev) {
    auto* update = ev.as<morvane::PropertyUpdateEvent>();
    // The event carries the new value while the object is still asked for its own, so "x=42 was 0"
    // proves the order.
    seen.push_back(update->key + "=" + update->value.dump() + " was " + morvane::numberToText(rect->x()));
    EXPECT_EQ(update->target, proxy.get());
    return false;
  });
  proxy->set("x", 42);
  EXPECT_EQ(rect->x(), 42);
  EXPECT_EQ(seen, std::vector<std::string>{"x=42 was 0"});
  EXPECT_EQ(proxy->get("x"), 42);
  EXPECT_EQ(proxy->obj(), rect);
  (*proxy)->setY(5);  // calls go to the object
  EXPECT_EQ(proxy->get("y"), 5);
  EXPECT_THROW(proxy->set("nonsense", 1), morvane::ProgrammingError);
  // Still one: neither the direct setY call nor the unknown name reached the listener.
  EXPECT_EQ(seen.size(), 1u);
}

TEST(Proxy, FoundationARefusedWriteIsNotAnnounced) {
  Runtime rt;
  auto rect = std::make_shared<eng::Rect>(10, 10);
  auto proxy = morvane::getProxy(rect);
  int events = 0;
  rect->addListener("propertyUpdate", [&](eng::Event&) { return ++events, false; });
  EXPECT_THROW(proxy->set("x", "far"), morvane::ProgrammingError);
  // A number does not pass for a boolean here, although false is accepted below.
  EXPECT_THROW(proxy->set("isVisible", 1), morvane::ProgrammingError);
  EXPECT_EQ(events, 0);
  EXPECT_EQ(rect->x(), 0);
  proxy->set("isVisible", false);
  EXPECT_EQ(events, 1);
  EXPECT_FALSE(rect->isVisible());
}

}  // namespace
