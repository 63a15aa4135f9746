// The rating funnel through the test driver, with what reached the local server's `ratings` table:
// each path of the fun question, the stars and the suggestion, the store page, the 127-character
// cut, a double tap, and the backdrop and back key that do nothing; two screens go to screens/.
#include <gtest/gtest.h>

#include "engine/driver/driver.hpp"
#include "engine/text/utf8.hpp"
#include "engine/services/native.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "lib/ui_core.hpp"
#include "tests/src/dialog/system_dialogs_fixture.hpp"

namespace morvane::testing {
namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

// Finds each dialog by its scene name on every call, because a path replaces one dialog with the
// next and a pointer kept from an earlier step would be that of a closed one.
struct RatingFunnel : SystemDialogWorld {
  ScenePtr scene(const std::string& name) const { return board.getScene(name); }
  // Taps a part of an open dialog, then lets the requests be answered and the dialogs move on.
  void tap(const std::string& dialog, const std::string& path) {
    ScenePtr s = scene(dialog);
    // A fatal assertion here leaves only this helper, so the calling test goes on with its next
    // step; the streamed name tells which dialog was missing.
    ASSERT_TRUE(s) << dialog << " is not open";
    EXPECT_TRUE(driver.tap(in(s, path))) << dialog << " " << path;
  }
  void settle() { flush(1200); }
  bool isOpen(const std::string& dialog) const {
    ScenePtr s = scene(dialog);
    // A scene that is in another state, such as still entering, does not count as open; the checks
    // for an absent dialog use scene() instead, which must be null.
    return s && s->lifecycle == SceneDef::shown;
  }
};

TEST_F(RatingFunnel, EachPathSendsWhatItShouldAndShowsItsThanks) {
  struct Path {
    const char* name;
    const char* first;
    std::vector<std::pair<std::string, std::string>> taps;  // dialog, part
    Rows rows;
    std::string thanks;  // the title of the message left open
  };
  const std::string r1 = "dialog.rating.rating_1", r2 = "dialog.rating.rating_2", r3 = "dialog.rating.rating_3";
  const std::vector<Path> paths = {
      {"dull, then an empty suggestion", "dialog.rating.rating_1",
       {{r1, "dialog.btnNo"}, {r3, "dialog.btnYes"}}, {{"0", ""}}, "感謝您的建議"},
      {"fun, star 2 then 5", "dialog.rating.rating_1",
       {{r1, "dialog.btnYes"}, {r2, "dialog.star2"}, {r2, "dialog.star5"}, {r2, "dialog.btnYes"}}, {{"5", ""}}, "感謝您"},
      {"no star pressed", "dialog.rating.rating_2", {{r2, "dialog.btnYes"}}, {{"3", ""}}, "感謝您的評分"},
      {"star 4", "dialog.rating.rating_2", {{r2, "dialog.star4"}, {r2, "dialog.btnYes"}}, {{"4", ""}}, "感謝您的評分"},
      {"star 1, then the suggestion cancelled", "dialog.rating.rating_2",
       {{r2, "dialog.star1"}, {r2, "dialog.btnYes"}, {r3, "dialog.btnNo"}}, {}, ""},
      {"stars cancelled", "dialog.rating.rating_2", {{r2, "dialog.star5"}, {r2, "dialog.btnNo"}}, {}, ""},
  };
  // Rows in the table before the current path. The table grows over the loop: the first path
  // leaves one row, so the second compares from index 1 and sees just its own {"5", ""}.
  std::size_t before = 0;
  for (const Path& p : paths) {
    SCOPED_TRACE(p.name);
    show(p.first);
    for (const auto& [dialog, part] : p.taps) {
      tap(dialog, part);
      settle();
    }
    const Rows all = ratings();
    // std::min keeps the start inside the vector even if the table had shrunk. A path that sends
    // nothing compares an empty tail with its empty rows.
    EXPECT_EQ(Rows(all.begin() + static_cast<long>(std::min(before, all.size())), all.end()), p.rows);
    before = all.size();
    for (const std::string& d : {r1, r2, r3}) EXPECT_FALSE(scene(d)) << d << " is still there";
    // Compares the whole title: the five-star path ends in the confirm dialog, while "感謝您的評分"
    // begins alike but belongs to an alert.
    const char* message = std::string(p.thanks) == "感謝您" ? "dialog.confirm" : "dialog.alert";
    if (p.thanks.empty()) {
      EXPECT_FALSE(scene("dialog.alert"));
      EXPECT_FALSE(scene("dialog.confirm"));
      continue;
    }
    ASSERT_TRUE(isOpen(message));
    EXPECT_EQ(text(scene(message), "dialog.title"), p.thanks);
    // Left open, it could be taken for the message of a later path.
    scene(message)->hide();
    settle();
  }
}

TEST_F(RatingFunnel, FiveStarsLeadToTheStorePageOnlyThroughGladly) {
  uiCore().screen.IS_SIMULATOR = false;  // a device opens the store page
  // Both answers run before the store pages are counted, and the count must come to one. Both rows
  // must exist as well, since the rating is sent whichever answer is given.
  for (const char* answer : {"dialog.btnNo", "dialog.btnYes"}) {
    SCOPED_TRACE(answer);
    show("dialog.rating.rating_2");
    tap("dialog.rating.rating_2", "dialog.star5");
    tap("dialog.rating.rating_2", "dialog.btnYes");
    settle();
    ScenePtr confirm = scene("dialog.confirm");
    ASSERT_TRUE(confirm);
    EXPECT_EQ(text(confirm, "dialog.msg"), "是否留下評分給開發團隊鼓勵？");
    EXPECT_EQ(text(confirm, "dialog.btnYes"), "好的");
    EXPECT_EQ(text(confirm, "dialog.btnNo"), "不了");
    EXPECT_TRUE(tapBackdrop());  // no closing by a tap beside it
    advance(100);
    EXPECT_EQ(confirm->lifecycle, SceneDef::shown);
    tap("dialog.confirm", answer);
    EXPECT_TRUE(gone(confirm));
  }
  EXPECT_EQ(eng::native().storePages().size(), 1u);
  EXPECT_EQ(ratings(), (Rows{{"5", ""}, {"5", ""}}));
}

TEST_F(RatingFunnel, StarsLightUpToTheLastPressed) {
  ScenePtr s = show("dialog.rating.rating_2");
  const auto lit = [&] {
    std::string seen;
    for (int i = 1; i <= 5; ++i) {
      const bool star = part(s, "dialog.star" + std::to_string(i))->alpha() == 1;
      const bool glow = part(s, "dialog.glow" + std::to_string(i))->isVisible();
      // A star counts as lit at full alpha, and its glow must agree with it.
      EXPECT_EQ(star, glow) << i;
      seen += star ? '*' : '.';
    }
    return seen;
  };
  // Three stars are lit before any press, which is why confirming at once sends "3" in the paths
  // above.
  EXPECT_EQ(lit(), "***..");
  driver.tap(in(s, "dialog.star2"));
  EXPECT_EQ(lit(), "**...");
  driver.tap(in(s, "dialog.star4"));
  EXPECT_EQ(lit(), "****.");
  EXPECT_DOUBLE_EQ(part(s, "dialog.star5")->alpha(), 0.6);
  // The backdrop takes the touch and does nothing; so does the back key.
  EXPECT_TRUE(tapBackdrop());
  driver.pressKey("back");
  advance(200);
  EXPECT_EQ(s->lifecycle, SceneDef::shown);
  shoot("rating-stars.png");
}

TEST_F(RatingFunnel, ASuggestionIsCutToItsFirst127Characters) {
  std::string typed;
  // 200 characters of three bytes each, 600 bytes in all, so a cut by bytes would give another
  // text than the cut by characters.
  for (int i = 0; i < 200; ++i) typed += i % 2 ? "議" : "建";
  // The star handed over with the dialog comes back as the rating of the sent row; without it the
  // row carries "0".
  ScenePtr s = show("dialog.rating.rating_3", {.data = Json{{"star", 2}}});
  auto box = field(s);
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->multiline());
  EXPECT_DOUBLE_EQ(box->width(), W() - 20);
  EXPECT_TRUE(driver.typeText(typed));
  // A tap on the card only drops the keyboard.
  EXPECT_TRUE(driver.tap(in(s, "dialog.panel")));
  EXPECT_FALSE(box->hasFocus());
  EXPECT_EQ(s->lifecycle, SceneDef::shown);
  tap("dialog.rating.rating_3", "dialog.btnYes");
  settle();
  const Rows rows = ratings();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].first, "2");
  // sub counts characters from 1 and includes both ends, so this is characters 1 to 127, or 381
  // bytes.
  EXPECT_EQ(rows[0].second, eng::utf8::sub(typed, 1, 127));
  EXPECT_EQ(eng::utf8::length(rows[0].second), 127u);
}

TEST_F(RatingFunnel, ADoubleTapOnSendSendsOnce) {
  for (const char* dialog : {"dialog.rating.rating_2", "dialog.rating.rating_3"}) {
    SCOPED_TRACE(dialog);
    ScenePtr s = show(dialog);
    EXPECT_TRUE(driver.tap(in(s, "dialog.btnYes")));
    // No time passes between the two taps, so the second comes before the dialog has moved on. The
    // button still takes it, yet no second row is added.
    EXPECT_TRUE(driver.tap(in(s, "dialog.btnYes")));
    auto send = std::dynamic_pointer_cast<RoundButton>(part(s, "dialog.btnYes"));
    ASSERT_TRUE(send);
    EXPECT_TRUE(send->cover()) << "the button keeps its pressed look";
    settle();
    scene("dialog.alert")->hide();
    settle();
  }
  EXPECT_EQ(ratings(), (Rows{{"3", ""}, {"0", ""}}));
}

TEST_F(RatingFunnel, SuggestionScreen) {
  ScenePtr s = show("dialog.rating.rating_3");
  driver.typeText("希望能有更多題目");
  advance(500);
  shoot("rating-suggestion.png");
}

}  // namespace
}  // namespace morvane::testing
