// The option pickers through the test driver: the panel's size, the marked row, row taps and drags,
// the backdrop, the second picker over the first; the question-set picker is written to screens/.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input.hpp"
#include "lib/ui/_SCROLLVIEW.hpp"
#include "lib/ui/highlight.hpp"
#include "lib/ui_core.hpp"
#include "tests/src/dialog/dialog_fixture.hpp"

namespace morvane::testing {
namespace {

using dialog::PickerOptions;
using dialog::PickerScene;

// Builds picker rows whose values count from 1, like the row ids "row1", "row2" and so on. With
// these lists, value 3 therefore marks "row3", and the tests can compare the two directly.
Json rows(const std::vector<std::string>& texts) {
  Json list = Json::array();
  for (std::size_t i = 0; i < texts.size(); ++i) list.push_back(Json{{"text", texts[i]}, {"value", i + 1}});
  return list;
}

// Rows reading 第1項 to 第n項; numbered(3) gives three rows with the values 1 to 3.
Json numbered(int n) {
  std::vector<std::string> texts;
  for (int i = 1; i <= n; ++i) texts.push_back("第" + std::to_string(i) + "項");
  return rows(texts);
}

// Opens pickers and reads back their state. open() goes through the board as a caller would,
// marked() tells which row is highlighted, and the remaining helpers measure the panel or give
// touch points.
struct OptionPicker : DialogWorld {
  std::shared_ptr<PickerScene> open(const std::string& id, PickerOptions options, Json data = nullptr) {
    ScenePtr s = board.showOverlay(id, {.data = std::move(data), .options = std::move(options)});
    // A picker counts as shown almost immediately, hence the small limit of 5. That says nothing
    // about motion: the second picker is still rising when it reaches this state.
    EXPECT_TRUE(ui.sb.stepUntil([&] { return s->lifecycle == SceneDef::shown; }, 5)) << "shown at once";
    // A static cast, so `id` has to name a picker scene; another dialog's id would give a pointer
    // of the wrong type.
    return std::static_pointer_cast<PickerScene>(s);
  }
  // The row the picker's highlight stands in, or "" without one.
  static std::string marked(const std::shared_ptr<PickerScene>& s) {
    // The highlight is inserted into the row it marks, so the parent's id names the row. Once it
    // has faded out and been destroyed, the weak reference locks to null and the result is "".
    const HighlightState* h = highlightState(s);
    eng::DisplayPtr light = h ? h->activeHighlight.lock() : nullptr;
    return light && light->parent() ? light->parent()->id() : "";
  }
  double panelHeight(const std::shared_ptr<PickerScene>& s) { return part(s, "dialog.bg")->height(); }
  double panelWidth(const std::shared_ptr<PickerScene>& s) { return part(s, "dialog.bg")->width(); }
  eng::Point centre(const std::shared_ptr<PickerScene>& s, const std::string& path) {
    return part(s, path)->contentBounds().centre();
  }
};

// The panel's size from the rows, the title and the font size, and what the list marks.
TEST_F(OptionPicker, SizeFollowsTheRowsAndIsCapped) {
  struct Row {
    const char* name;
    Json list;
    std::string title;
    double fontSize;
    // The width is given before the lower limit of 180 is applied; the check below raises it.
    double height, width;
  };
  // One row of six characters and one drawn from a description 300 wide. The expected width of 6 *
  // 30 + 40 = 220 shows that the drawn row does not widen the panel, though it still takes a full
  // row of height.
  Json withUi = rows({"一二三四五六"});
  withUi.push_back(Json{{"ui", Json{{"t", "_RECT"}, {"width", 300}, {"height", 20}}}, {"value", 9}});
  // A row takes the font size plus 22, and a gap of 1: 39 at size 16, 53 at size 30. The panel
  // adds 15, so three rows make 3 * 39 + 15 = 132, and a title adds 25 for 157. The width is the
  // longest text times the font size plus 40: two characters give 2 * 16 + 40 = 72, raised to 180.
  // Forty rows would need 1575 and are capped.
  const std::vector<Row> table = {
      {"three rows", numbered(3), "", 16, 132, 180},
      {"three rows with a title", numbered(3), "標題", 16, 157, 180},
      {"forty rows stop at 70 % of the height", numbered(40), "", 16, 0.7 * H(), 180},
      {"two characters: 72 raised to 180", rows({"一二", "三四"}), "", 16, 2 * 39 + 15, 180},
      {"a ui row counts 0", withUi, "", 30, 2 * 53 + 15, 6 * 30 + 40},
      {"wide rows stop at 70 % of the width", rows({"一二三四五六七八九十一二"}), "", 30, 53 + 15, 0.7 * W()},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.name);
    PickerOptions options{.list = std::make_shared<Json>(row.list), .title = row.title, .fontSize = row.fontSize};
    const dialog::PickerSize size = dialog::pickerSize(options);
    EXPECT_DOUBLE_EQ(size.height, row.height);
    // The lower limit wins over the cap: on a screen narrower than about 257, 70 % would be below
    // 180 and the panel would still be 180 wide.
    EXPECT_DOUBLE_EQ(size.width, std::max(row.width, 180.0));
    auto s = open("dialog.options", options);
    // The calculated size and the drawn background are compared separately, so a panel laid out by
    // other numbers than pickerSize() is noticed.
    EXPECT_DOUBLE_EQ(panelHeight(s), size.height);
    EXPECT_DOUBLE_EQ(panelWidth(s), size.width);
    EXPECT_EQ(part(s, "dialog.title")->isVisible(), !row.title.empty());
    // Every row is drawn; a ui row holds its face and what its description built.
    const std::size_t last = row.list.size();
    ASSERT_NE(part(s, "row" + std::to_string(last)), nullptr);
    if (row.list[last - 1].contains("ui")) {
      // Two children: the row's own face and the object built from the description.
      EXPECT_EQ(driver.childIds("'" + s->id() + "'.row" + std::to_string(last)).size(), 2u);
    }
    s->hide();
    EXPECT_TRUE(gone(s));
  }
}

TEST_F(OptionPicker, FortyRowsScrollAndTheValueMarksItsRow) {
  auto s = open("dialog.options", {.list = std::make_shared<Json>(numbered(40)), .value = 3, .fontSize = 16});
  EXPECT_EQ(marked(s), "row3");
  // Rows of one height (16 + 22) follow each other with the padding gap of 1, in list order.
  for (int i = 1; i <= 40; ++i) {
    ASSERT_NE(part(s, "row" + std::to_string(i)), nullptr) << i;
    // Positions are row centres: 3 of padding plus half a row of 38 puts row1 at 22, row2 at 61
    // and row40 at 1543. The face is 4 lower than its row.
    EXPECT_DOUBLE_EQ(part(s, "row" + std::to_string(i))->y(), 3 + 19 + (i - 1) * 39.0) << i;
    EXPECT_DOUBLE_EQ(part(s, "row" + std::to_string(i) + ".face")->height(), 34) << i;
  }
  auto view = std::dynamic_pointer_cast<ScrollView>(part(s, "dialog.scrollView"));
  ASSERT_NE(view, nullptr);
  advance(100);
  // A drag up on the list moves the rows.
  const eng::Point start = centre(s, "row5");
  driver.touch(eng::TouchPhase::Began, start.x, start.y);
  // Ten moves of 15 with a frame between them, 150 in all, so the view sees a drag and not one
  // jump.
  for (int i = 1; i <= 10; ++i) {
    advance(17);
    driver.touch(eng::TouchPhase::Moved, start.x, start.y - 15 * i);
  }
  driver.touch(eng::TouchPhase::Ended, start.x, start.y - 150);
  advance(1000);
  // Negative because the content moves up. The limit is well short of the 150 dragged, which
  // leaves room for the distance used up before scrolling starts.
  EXPECT_LT(view->getScrollXY().second, -50) << "the list scrolls";
  s->hide();
  EXPECT_TRUE(gone(s));

  // Value -1: no row is marked.
  auto none = open("dialog.options", {.list = std::make_shared<Json>(numbered(3)), .value = -1});
  EXPECT_EQ(marked(none), "");
  none->hide();
  EXPECT_TRUE(gone(none));
}

// A tap: the highlight moves, "click_2", then onSelected with the caller's own row.
TEST_F(OptionPicker, ATapHandsTheCallersOwnRowToOnSelected) {
  // The list is handed over as a shared pointer, and the test keeps its own. That makes it
  // possible to check that the picker works on this list and not on a copy.
  auto list = std::make_shared<Json>(numbered(3));
  (*list)[1]["extra"] = "caller's field";
  Json* picked = nullptr;
  std::size_t soundsAtPick = 0;
  auto s = open("dialog.options", {.list = list,
                                   .value = 1,
                                   .onSelected = [&](Scene& p, Json& row) {
                                     // Stores the address and writes a field. The same address and
                                     // the visible "seen" both show that the callback received the
                                     // element inside the caller's list.
                                     picked = &row;
                                     // Counted inside the callback: 1 here means that the click
                                     // had already been played.
                                     soundsAtPick = sounds().size();
                                     row["seen"] = true;
                                     p.hide();
                                   }});
  EXPECT_EQ(marked(s), "row1");
  const eng::Point at = centre(s, "row2");
  driver.touch(eng::TouchPhase::Began, at.x, at.y);
  advance(120);  // the scroll view's wait before a touch counts as a row press
  EXPECT_EQ(marked(s), "row2") << "the highlight moves on touch start";
  driver.touch(eng::TouchPhase::Ended, at.x, at.y);
  ASSERT_TRUE(ui.sb.stepUntil([&] { return picked != nullptr; }, 30));
  EXPECT_EQ(picked, &(*list)[1]) << "the caller's own record, not a copy";
  EXPECT_EQ((*list)[1]["seen"], true);
  EXPECT_EQ((*list)[1]["extra"], "caller's field");
  EXPECT_EQ(sounds(), std::vector<std::string>{"click_2"});
  EXPECT_EQ(soundsAtPick, 1u) << "the sound comes before onSelected";
  EXPECT_TRUE(gone(s));

  // Without onSelected a tap closes.
  auto plain = open("dialog.options", {.list = std::make_shared<Json>(numbered(2))});
  EXPECT_TRUE(driver.tap("'" + plain->id() + "'.row2"));
  EXPECT_TRUE(gone(plain));
}

// Both ways out must report the exit once and no selection, so a caller can tell a cancelled
// picker from a chosen row by which callback ran.
TEST_F(OptionPicker, BackdropAndBackKeyCloseWithoutOnSelectedButWithOnExit) {
  for (const char* how : {"backdrop", "back"}) {
    SCOPED_TRACE(how);
    int selected = 0, exits = 0;
    auto s = open("dialog.options", {.list = std::make_shared<Json>(numbered(3)),
                                     .onSelected = [&](Scene&, Json&) { ++selected; },
                                     .onExit = [&](Scene&) { ++exits; }});
    if (std::string(how) == "backdrop") EXPECT_TRUE(tapBackdrop());
    else driver.pressKey("back");
    EXPECT_TRUE(gone(s));
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(exits, 1);
  }
  // A tap on the panel itself does nothing.
  auto s = open("dialog.options", {.list = std::make_shared<Json>(numbered(3)), .title = "標題"});
  // The title lies on the panel, in front of the backdrop. If the panel let the touch through, the
  // backdrop would close the picker within the 300 ms below.
  EXPECT_TRUE(driver.tap("'" + s->id() + "'.dialog.title"));
  advance(300);
  EXPECT_EQ(s->lifecycle, SceneDef::shown);
  s->hide();
  EXPECT_TRUE(gone(s));
}

TEST_F(OptionPicker, ADragFromARowSelectsNothingAndRemovesTheHighlight) {
  int selected = 0;
  auto s = open("dialog.options", {.list = std::make_shared<Json>(numbered(8)),
                                   .value = 1,
                                   .onSelected = [&](Scene&, Json&) { ++selected; }});
  EXPECT_EQ(marked(s), "row1");
  const eng::Point at = centre(s, "row3");
  driver.touch(eng::TouchPhase::Began, at.x, at.y);
  // Holding still this long makes the row take the press first, so the drag has a highlight to
  // cancel.
  advance(120);
  EXPECT_EQ(marked(s), "row3");
  for (int i = 1; i <= 6; ++i) {
    // Six moves of 8, 48 in all, enough to turn the press into a scroll.
    driver.touch(eng::TouchPhase::Moved, at.x, at.y - 8 * i);
    advance(17);
  }
  driver.touch(eng::TouchPhase::Ended, at.x, at.y - 48);
  advance(300);
  EXPECT_EQ(selected, 0);
  // The mark does not go back to row1 either, although the value was 1 at opening.
  EXPECT_EQ(marked(s), "") << "the highlight faded out and no row is marked";
  EXPECT_EQ(s->lifecycle, SceneDef::shown);
  EXPECT_TRUE(sounds().empty());
  s->hide();
  EXPECT_TRUE(gone(s));
}

// The second picker, opened from the first one's row callback, stands over it until it closes.
TEST_F(OptionPicker, TheSecondPickerStandsOverTheFirst) {
  std::shared_ptr<PickerScene> second;
  Json chosen;
  auto first = open("dialog.options",
                    {.list = std::make_shared<Json>(rows({"題庫一", "題庫二"})),
                     .onSelected = [&](Scene& p, Json&) {
                       // Opened while the first picker is still up and hidden only afterwards. It
                       // needs the second id, since both scenes exist at the same time during the
                       // first one's fade.
                       second = std::static_pointer_cast<PickerScene>(board.showOverlay(
                           "dialog.options2", {.options = PickerOptions{.list = std::make_shared<Json>(rows({"依序", "隨機"})),
                                                                        .onSelected = [&](Scene& q, Json& row) {
                                                                          // Copies the row, so the choice can still be read
                                                                          // after the picker and the list made for it are
                                                                          // gone.
                                                                          chosen = row;
                                                                          q.hide();
                                                                        }}}));
                       p.hide();
                     }});
  // The first picker closes with its fade, which is why it can still be found hiding below the
  // second one.
  EXPECT_EQ(first->isHideNoAnimation, false);
  EXPECT_TRUE(driver.tap("'" + first->id() + "'.row2"));
  ASSERT_TRUE(ui.sb.stepUntil([&] { return second && second->lifecycle == SceneDef::shown; }, 10));
  // Rising from half a screen below the centre to its place.
  EXPECT_GT(part(second, "dialog")->y(), -30);
  EXPECT_EQ(first->lifecycle, SceneDef::hiding);
  EXPECT_TRUE(gone(first));
  // Removing the first picker must not take the one above it along.
  EXPECT_EQ(second->lifecycle, SceneDef::shown);
  advance(300);
  EXPECT_DOUBLE_EQ(part(second, "dialog")->y(), -30);
  EXPECT_TRUE(driver.tap("'" + second->id() + "'.row2"));
  EXPECT_TRUE(gone(second));
  EXPECT_EQ(chosen["text"], "隨機");
}

// "dialog.options" with isHideNoAnimation closes at once; the caller may also set the scene's flag.
TEST_F(OptionPicker, HideNoAnimationSkipsTheFade) {
  for (bool viaOption : {true, false}) {
    SCOPED_TRACE(viaOption ? "option" : "scene field");
    int exits = 0;
    auto s = open("dialog.options", {.list = std::make_shared<Json>(numbered(2)),
                                     .onExit = [&](Scene&) { ++exits; },
                                     .isHideNoAnimation = viaOption});
    EXPECT_EQ(s->isHideNoAnimation, viaOption);
    // Needed for the second pass, where the option was false. The flag is set after opening and
    // still counts, so it must be read at hide() and not stored at opening.
    s->isHideNoAnimation = true;
    s->hide();
    // The small limit of 3 is what tests the missing fade; onExit must still run once on this
    // short path.
    EXPECT_TRUE(gone(s, 3));
    EXPECT_EQ(exits, 1);
  }
}

TEST_F(OptionPicker, WritesTheQuestionSetPicker) {
  const Json list = Json::array({Json{{"text", "Morvane題庫"}, {"value", 1}}, Json{{"text", "環遊世界"}, {"value", 2}},
                                 Json{{"text", "動物百科"}, {"value", 3}}, Json{{"text", "歷史故事"}, {"value", 4}},
                                 Json{{"text", "我的題庫"}, {"value", 5}}});
  // The typed options are empty: title, list and marked value all come from the data record, the
  // other way of opening a picker. Value 3 therefore has to mark "row3" just as the typed field
  // does.
  auto s = open("dialog.options", {}, Json{{"title", "請選擇題庫"}, {"list", list}, {"value", 3}});
  EXPECT_EQ(marked(s), "row3");
  EXPECT_EQ(text(s, "dialog.title"), "請選擇題庫");
  advance(600);
  shoot("dialog-options.png");
  s->hide();
  EXPECT_TRUE(gone(s));
}

}  // namespace
}  // namespace morvane::testing
