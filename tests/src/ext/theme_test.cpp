// Room themes: the row in force by the device's local date, read anew at every call, and the
// shared lobby background that every lobby builds from a copy.
#include <gtest/gtest.h>

#include "engine/display/image.hpp"
#include "engine/display/shapes.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "src/ext/_THEME.hpp"
#include "tests/harness/runtime.hpp"
#include "tests/lib/ui_support.hpp"

namespace {

using namespace morvane;

// Takes the fields as local time, which is what the themes go by. Noon by default keeps a date
// away from midnight, where a range starts or ends.
void setLocalDate(int year, int month, int day, int hour = 12, int min = 0, int sec = 0) {
  eng::WallClock& wall = eng::engine().wall();
  eng::TimeFields f;
  f.year = year, f.month = month, f.day = day, f.hour = hour, f.min = min, f.sec = sec;
  wall.set(wall.fromLocal(f));
}

// Dates on both sides of the range limits. The first and the last day both belong to a range:
// 2017-09-12 and 2017-10-08 give the moon row, the days just outside give the default.
TEST(RoomTheme, DateTable) {
  morvane::testing::Runtime rt;
  Theme& theme = loadTheme();
  struct Case {
    int y, m, d;
    const char* code;
    const char* room;
    const char* music;  // "" for none
  };
  const Case cases[] = {
      {2017, 9, 11, "default", "tutor", ""},
      {2017, 9, 12, "2017_moon", "moon", ""},
      {2017, 10, 8, "2017_moon", "moon", ""},
      {2017, 10, 9, "default", "tutor", ""},
      {2017, 10, 30, "2017_halloween", "halloween", "halloween"},
      {2017, 12, 31, "2017_xmas", "xmas", ""},
      {2018, 1, 1, "default", "tutor", ""},
      {2018, 2, 14, "2018_chinese_new_year", "tutor", ""},
      {2018, 2, 22, "default", "tutor", ""},
      {2019, 10, 30, "default", "tutor", ""},  // the ranges do not come back every year
      {2026, 12, 25, "default", "tutor", ""},
  };
  for (const Case& c : cases) {
    setLocalDate(c.y, c.m, c.d);
    const ThemeRecord& t = THEME().getTheme();
    const std::string at = std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d);
    EXPECT_EQ(t.code, c.code) << at;
    EXPECT_EQ(t.room, c.room) << at;
    // value_or makes a missing track equal to the empty text in the table.
    EXPECT_EQ(t.music.value_or(""), c.music) << at;
  }
  // The five rows: names on the first two only, the lobby pictures with their alphas.
  ASSERT_EQ(theme.list.size(), 5u);
  EXPECT_EQ(theme.list[0].name.value_or(""), "世界舞台");
  EXPECT_EQ(theme.list[1].name.value_or(""), "中秋節");
  for (std::size_t i = 2; i < 5; ++i) EXPECT_FALSE(theme.list[i].name) << theme.list[i].code;
  EXPECT_FALSE(theme.list[0].date);
  EXPECT_EQ(theme.list[4].lobby_bg, (Json{{"type", "_IMG"}, {"path", "img/theme/chinese_new_year/lobby.jpg"}, {"alpha", 0.8}}));
  EXPECT_EQ(theme.list[2].lobby_bg["alpha"], 0.5);
  // The default background is a rectangle sized by W() and H(), so the expected value is built at
  // run time.
  EXPECT_EQ(theme.list[0].lobby_bg,
            (Json{{"type", "_RECT"}, {"id", "bg"}, {"width", W()}, {"height", H()}, {"gradient", {"green_1", "tb"}}}));
}

TEST(RoomTheme, EveryCallReadsTheClock) {
  morvane::testing::Runtime rt;
  Theme& theme = loadTheme();
  // The last second before the halloween range, so one second more changes the row: 2017-10-24
  // 23:59:59 becomes 2017-10-25 00:00:00.
  setLocalDate(2017, 10, 24, 23, 59, 59);
  const ThemeRecord& before = theme.getTheme();
  rt.engine.wall().advance(1);
  const ThemeRecord& after = theme.getTheme();
  // Checked after the second call: the first reference must still name the default row, so
  // getTheme may not reuse one result object.
  EXPECT_EQ(before.code, "default");
  EXPECT_EQ(after.code, "2017_halloween");
  EXPECT_EQ(&after, &theme.list[2]) << "the record itself, not a copy";
  EXPECT_EQ(localDateText(), "20171025");
}

TEST(RoomTheme, SharedLobbyBackgroundSurvivesTwoLobbies) {
  morvane::testing::UiRuntime ui(morvane::testing::TempRoots::Resources::Shipped);
  Theme& theme = loadTheme();
  // Day 1 is taken in September and day 30 in October, which gives 2017-09-01 and 2017-10-30.
  for (int day : {1, 30}) {  // the default rectangle, then the halloween picture
    setLocalDate(2017, day == 1 ? 9 : 10, day);
    const ThemeRecord& t = theme.getTheme();
    // A full copy by value; a reference would change along with the record and the last check
    // could not fail.
    const Json kept = t.lobby_bg;
    // The second build is the one that would suffer from a change left in the record by the first.
    for (int lobby = 0; lobby < 2; ++lobby) {
      auto holder = std::make_shared<eng::Group>();
      ui.scene->insert(holder);
      eng::DisplayPtr bg = toui(holder.get(), t.lobby_bg);
      ASSERT_TRUE(bg) << t.code << " lobby " << lobby;
      if (t.code == "default") {
        EXPECT_EQ(bg->id(), "bg");
        EXPECT_EQ(bg->width(), W());
        EXPECT_EQ(bg->height(), H());
        EXPECT_EQ(bg->fill().kind, eng::Paint::Kind::Gradient);
      } else {
        EXPECT_NE(std::dynamic_pointer_cast<eng::Image>(bg), nullptr);
        EXPECT_DOUBLE_EQ(bg->alpha(), 0.5);
      }
      holder->removeSelf();
    }
    EXPECT_EQ(t.lobby_bg, kept) << "the shared record is unchanged after two lobbies";
  }
}

}  // namespace
