// The collection album, the piece card and the exchange notice through the test driver: the album's
// layout and count as a table, new marks, taps, the profile's removal, the tutorial hook;
// screens/collection-list.png and screens/collection-card.png.
#include <gtest/gtest.h>

#include "lib/ui/_SCROLLVIEW.hpp"
#include "lib/vantleEx.hpp"
#include "src/data/collection.hpp"
#include "src/data/series.hpp"
#include "src/dialog/collectionList.hpp"
#include "tests/src/dialog/collection_world.hpp"

namespace morvane::testing {
namespace {

constexpr const char* kAlbum = "'src.dialog.collectionList'";

// Fixture that names pieces by series and piece index, so the cases do not depend on the ids in
// the data set. The series rows are read once per test.
struct AlbumDialogs : CollectionWorld {
  std::vector<std::shared_ptr<data::SeriesRecord>> series;

  void SetUp() override {
    // The base set-up comes first because user(), used on the next line, belongs to that world.
    CollectionWorld::SetUp();
    series = data::seriesRows(user().ds());
  }
  // The player owns exactly these pieces (by series index from 0 and piece index from 0), marked new.
  void own(const std::vector<std::pair<int, int>>& pieces) {
    Json ids = Json::array();
    BADGE().reset();
    for (auto [s, p] : pieces) {
      const int id = series[s]->children[p];
      ids.push_back(id);
      BADGE().add("collection", id);
    }
    // The whole list is replaced, so pieces of an earlier case do not carry over into the next
    // one.
    user().data().attrs.set("collection", ids);
  }
  std::shared_ptr<ScrollView> view() {
    // The result is null when the album is not open or the object is no ScrollView; layout() turns
    // that into a readable marker.
    return std::dynamic_pointer_cast<ScrollView>(driver.find(std::string(kAlbum) + ".dialog.scrollView"));
  }
  // The album's entries in order: "H" a header, "?" a missing piece, "P" an owned one.
  std::string layout() {
    std::string out;
    if (!view()) return "<no view>";
    for (const auto& child : view()->groupItem->children()) {
      auto c = std::dynamic_pointer_cast<dialog::GridCell>(child);
      // Children that are not grid cells are skipped, so they add no letter to the layout.
      if (!c) continue;
      // A missing piece is recognised by its question.png picture; a cell that is neither a header
      // nor carries it counts as owned.
      if (c->isHeader) out += "H";
      else out += picturesNamed(*c, "question.png") ? "?" : "P";
    }
    return out;
  }
  std::string pieceCell(int s, int p) const { return std::string(kAlbum) + ".cell_" + std::to_string(series[s]->children[p]); }
  // A failed assertion leaves just this helper, not the calling test, which then goes on to its
  // next line.
  void close() {
    ASSERT_TRUE(tap(std::string(kAlbum) + ".fullscreenDialog.btnClose"));
    ASSERT_TRUE(gone("dialog.collectionList"));
  }
};

using CollectionAlbum = AlbumDialogs;

TEST_F(CollectionAlbum, LayoutAndCount) {
  const struct Case {
    const char* what;
    std::vector<std::pair<int, int>> owned;
    std::string layout;
    int completed;
  } cases[] = {
      {"no pieces", {}, "", 0},
      {"only the third piece", {{0, 2}}, "H??P?", 0},
      {"the first four of one series, one of another", {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {5, 1}}, "HPPPPH?P??", 1},
      {"four pieces with a gap", {{1, 0}, {1, 1}, {1, 3}}, "HPP?P", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    own(c.owned);
    open("dialog.collectionList");
    steps(60);  // every near cell drawn
    EXPECT_EQ(layout(), c.layout);
    EXPECT_EQ(text(std::string(kAlbum) + ".fullscreenDialog.lblMsg"), "系列完成： " + std::to_string(c.completed));
    // The scene is removed outright so that the next case builds the album anew from its own
    // pieces.
    storyboard().removeScene("dialog.collectionList");
    steps(5);
  }
}

TEST_F(CollectionAlbum, NewMarksAndTaps) {
  own({{0, 0}, {0, 2}, {3, 1}});
  // own() marked all three pieces as new. Clearing that and marking one again leaves piece 0 of
  // the series owned but not new, the counterpart for the two picture checks.
  BADGE().reset("collection");
  BADGE().add("collection", series[0]->children[2]);
  open("dialog.collectionList");
  steps(60);
  EXPECT_EQ(picturesNamed(*driver.get(pieceCell(0, 2)), "new.png"), 1);
  EXPECT_EQ(picturesNamed(*driver.get(pieceCell(0, 0)), "new.png"), 0);
  shoot("collection-list.png");

  // A question mark ignores the tap; an owned piece opens its card.
  ASSERT_TRUE(tap(pieceCell(0, 1)));
  EXPECT_FALSE(scene("dialog.collection"));
  const int clicks = count("click_3");
  ASSERT_TRUE(tap(pieceCell(0, 2)));
  ASSERT_TRUE(until([&] { return shown("dialog.collection"); }, 300));
  EXPECT_EQ(count("click_3"), clicks + 1);
  // The expected name and text come from the piece's own row, so the check follows the data when
  // it is edited.
  const auto piece = rowAs<data::CollectionRecord>(user().ds().find("collection", series[0]->children[2]));
  steps(40);
  EXPECT_EQ(text("'src.dialog.collection'.dialog.title"), piece->name);
  EXPECT_EQ(text("'src.dialog.collection'.dialog.desc"), piece->desc);
  shoot("collection-card.png");
  ASSERT_TRUE(tap("'src.dialog.collection'.dialog.btnYes"));
  ASSERT_TRUE(gone("dialog.collection"));

  // Closing clears the new marks: the next opening shows none.
  close();
  EXPECT_EQ(BADGE().count("collection"), 0);
  open("dialog.collectionList");
  // The piece is still owned and its cell still there; what has gone is the mark.
  steps(60);
  EXPECT_EQ(picturesNamed(*driver.get(pieceCell(0, 2)), "new.png"), 0);
}

TEST_F(CollectionAlbum, ReplacesTheProfileAndRunsTheTutorial) {
  std::vector<int> played;  // the album's lifecycle when the tutorial ran
  registerModule("src.ext.tutor.tutor_collectionList", [&played] {
    return std::any(dialog::CollectionListTutorial([&played](Scene& album) { played.push_back(album.lifecycle); }));
  });
  registerSceneModule("src.dialog.profile", [] { return storyboard().newScene(); });
  own({{0, 0}});
  open("dialog.profile");
  // The overlay is started without waiting for it to be shown, because the profile has to be
  // looked at while the album is still on its way in.
  storyboard().showOverlay("dialog.collectionList");
  steps(10);
  EXPECT_TRUE(scene("dialog.profile")) << "the profile stays while the album slides in";
  ASSERT_TRUE(until([&] { return shown("dialog.collectionList"); }, 300));
  steps(5);
  EXPECT_FALSE(scene("dialog.profile"));
  // One entry, holding the shown state, means the tutorial ran once and not before the album had
  // arrived.
  EXPECT_EQ(played, std::vector<int>{SceneDef::shown});
  close();
  EXPECT_EQ(played.size(), 1u);
}

TEST_F(CollectionAlbum, ExchangeNotice) {
  const struct Case {
    const char* what;
    bool withOnYes, isAutoCancel;
    const char* action;  // "button", "backdrop", "back"
    int yesCalls;
    bool closed;
  } cases[] = {
      {"the button without onYes hides it", false, true, "button", 0, true},
      {"the button with onYes calls it", true, true, "button", 1, false},
      {"a backdrop tap presses the button", true, true, "backdrop", 1, false},
      {"no auto cancel: the backdrop does nothing", true, false, "backdrop", 0, false},
      {"the back key presses the button", false, true, "back", 0, true},
  };
  // With onYes the dialog leaves closing to the handler. The handler here just counts, so those
  // cases stay open even after a press.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int yes = 0, completed = 0;
    dialog::CollectionExchangeOptions o{.onComplete = [&](Scene&) { ++completed; }, .isAutoCancel = c.isAutoCancel, .btnTextYes = "好"};
    if (c.withOnYes) o.onYes = [&](Scene&) { ++yes; };
    open("dialog.collectionExchange", {.options = o});
    EXPECT_EQ(text("'src.dialog.collectionExchange'.dialog.btnYes"), "好");
    const std::string a = c.action;
    if (a == "button") {
      tap("'src.dialog.collectionExchange'.dialog.btnYes");
    } else if (a == "backdrop") {
      // The point lies 3 units inside a corner of the screen, on the backdrop and away from the
      // card.
      driver.tap(-W() / 2 + 3, H() / 2 - 3);
      steps(20);
    } else {
      // The single | evaluates both sides, so the release is sent even when the press was already
      // consumed; || would skip it.
      EXPECT_TRUE(driver.key("back", "down") | driver.key("back", "up")) << "the key is consumed";
      steps(20);
    }
    EXPECT_EQ(yes, c.yesCalls);
    EXPECT_EQ(gone("dialog.collectionExchange"), c.closed);
    // onComplete belongs to the closing and not to the press: it stays at 0 when onYes was called
    // and the dialog remained.
    EXPECT_EQ(completed, c.closed ? 1 : 0);
    // Cases that leave the dialog open would otherwise hand it on to the next round.
    storyboard().removeScene("dialog.collectionExchange");
    steps(5);
  }
}

}  // namespace
}  // namespace morvane::testing
