// The web view dialog through the test driver: the address it loads for each option, the spinner,
// "關閉" with and without `onClose`, the back key, the view removed before the slide-out, and an
// address that carries a token; one screen goes to screens/.
#include <gtest/gtest.h>

#include "engine/driver/driver.hpp"
#include "engine/io/files.hpp"
#include "engine/services/native.hpp"
#include "engine/services/web_view.hpp"
#include "lib/fileSystem.hpp"
#include "lib/ui_core.hpp"
#include "src/ui/loading.hpp"
#include "tests/src/dialog/system_dialogs_fixture.hpp"

namespace morvane::testing {
namespace {

using dialog::WebViewOptions;

// Shows the web view dialog with different parameters and checks the address it resolves, the
// native view it opens, its spinner, its ways of closing and what it writes to the log. The tests
// read two sides: the scene's named parts and stored options, and the engine's list of live web
// views, which outlasts any one scene. A round that shows a scene therefore hides it and waits
// until it is gone before the next one starts. The screen capture at the end only takes a picture.
struct WebViewDialog : SystemDialogWorld {
  const eng::WebView* view() const {
    // The newest live view is last in the list. Null means that none is live, which lets a test
    // wait for the view to appear.
    const auto& live = eng::webViews().live();
    return live.empty() ? nullptr : live.back();
  }
  std::shared_ptr<Spinner> spinner(const ScenePtr& s) const {
    // The cast gives null both for a missing part and for a part of another type, so one assertion
    // on the result covers both.
    return std::dynamic_pointer_cast<Spinner>(part(s, "dialog.loading"));
  }
  std::string loaded(const ScenePtr& s) const { return dialog::webViewOptions(*s)->url.value_or(""); }
};

TEST_F(WebViewDialog, LoadsTheHelpPagesALocalFileOrTheAddressGiven) {
  const std::string doc = fileLayer().getPath("page.html", "doc").value();
  ASSERT_TRUE(eng::io::writeAll(doc, "<html><head><title>說明</title></head></html>"));
  struct Case {
    const char* name;
    SceneParams params;
    std::string address;
    bool isFile;
  };
  // The third case gives both keys as raw JSON instead of WebViewOptions: the path must win, so
  // the expected address is the file written above and not the url beside it.
  const std::vector<Case> cases = {
      {"no options", {}, server.apiBase() + "help/zh_tw/", false},
      {"a url", {.options = WebViewOptions{.url = "https://help.example.com/faq"}}, "https://help.example.com/faq", false},
      {"path wins over url", {.data = Json{{"path", "page.html"}, {"url", "https://help.example.com/faq"}}}, doc, true},
      {"path in the resources", {.options = WebViewOptions{.path = "html/help.html", .dir = "res"}},
       fileLayer().getPath("html/help.html", "res").value(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScenePtr s = show("dialog.webView", c.params);
    EXPECT_EQ(text(s, "dialog.title"), "使用說明");
    EXPECT_EQ(loaded(s), c.address);
    // The resolved address is also stored in the scene's data under "url", even when the caller
    // gave a path or nothing at all.
    EXPECT_EQ(s->opt.data["url"], c.address);
    ASSERT_TRUE(view());
    EXPECT_EQ(view()->address(), c.isFile ? "file://" + c.address : c.address);
    // Over the browser area: the screen's width, the safe area's height less 80, 15 above the centre.
    EXPECT_DOUBLE_EQ(view()->width(), W());
    // With a safe area 480 high the view is 400 high. Its y is the top edge, so half the height is
    // added below to reach the centre.
    EXPECT_DOUBLE_EQ(view()->height(), SAH() - 80);
    EXPECT_DOUBLE_EQ(view()->y() + view()->height() / 2, CY() - 15);
    s->hide();
    EXPECT_TRUE(gone(s));
  }
}

TEST_F(WebViewDialog, TheSpinnerTurnsUntilThePageHasLoadedOrFailed) {
  for (const char* page : {"https://help.example.com/faq", ""}) {
    SCOPED_TRACE(page);
    // Alerts add up over both rounds, so the count is taken before the dialog opens and compared
    // afterwards.
    const std::size_t alerts = eng::native().shownAlerts().size();
    // One round loads an address; the other names a file this test never writes, which stands for
    // the failing load.
    const SceneParams params = *page ? SceneParams{.options = WebViewOptions{.url = page}}
                                     : SceneParams{.options = WebViewOptions{.path = "missing.html"}};
    ScenePtr s = board.showOverlay("dialog.webView", params);
    // Stepping ends as soon as a view is live, because the spinner has to be seen while the page
    // is still loading.
    ASSERT_TRUE(ui.sb.stepUntil([&] { return view() != nullptr; }, 60));
    ASSERT_TRUE(spinner(s));
    EXPECT_TRUE(spinner(s)->isTurning());
    EXPECT_EQ(spinner(s)->msg->text(), "載入中");
    advance(100);
    EXPECT_FALSE(spinner(s)->isTurning());
    EXPECT_EQ(eng::native().shownAlerts().size(), alerts) << "a failed page shows no message";
    s->hide();
    EXPECT_TRUE(gone(s));
  }
}

TEST_F(WebViewDialog, CloseCallsOnCloseWhichDecidesAndTheBackKeyPressesIt) {
  int closes = 0;
  ScenePtr s = show("dialog.webView", {.options = WebViewOptions{.onClose = [&](Scene&) { ++closes; }}});
  driver.tap(in(s, "dialog.btnClose"));
  // The wait gives a close time to begin; the scene must still be shown, since a given onClose
  // replaces the closing and does not merely precede it.
  advance(400);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(s->lifecycle, SceneDef::shown);
  EXPECT_TRUE(view());
  EXPECT_TRUE(tapBackdrop());  // swallowed
  // The back key is expected to press this same button, which has just been tapped, so the button
  // is reset first.
  std::dynamic_pointer_cast<RoundButton>(part(s, "dialog.btnClose"))->reset();
  driver.pressKey("back");
  advance(100);
  EXPECT_EQ(closes, 2);
  EXPECT_EQ(s->lifecycle, SceneDef::shown);
  // The whole sound record is searched, so this proves that the click was played but not by which
  // of the two presses.
  EXPECT_NE(std::find(sounds().begin(), sounds().end(), "click_2"), sounds().end());

  // Without onClose "關閉" closes; the web view is gone before the page slides out.
  s->hide();
  EXPECT_TRUE(gone(s));
  ScenePtr plain = show("dialog.webView");
  driver.tap(in(plain, "dialog.btnClose"));
  // Only 20 ms pass, to catch the scene in the middle of hiding: the native view is already gone
  // while the page part still exists.
  advance(20);
  EXPECT_EQ(plain->lifecycle, SceneDef::hiding);
  EXPECT_TRUE(eng::webViews().live().empty());
  EXPECT_TRUE(part(plain, "dialog.page"));
  EXPECT_TRUE(gone(plain));
}

TEST_F(WebViewDialog, AnAddressWithTheSocialTokenIsNeitherLoggedNorShownNorOffered) {
  ASSERT_TRUE(IS_SIMULATOR());
  const std::string edit = "https://maker.example.com/quizset/edit.php?access_token=SECRET77&uid=7";
  ScenePtr s = show("dialog.webView", {.options = WebViewOptions{.title = "自訂題庫", .url = edit}});
  EXPECT_EQ(loaded(s), edit);  // the page itself gets its query
  EXPECT_EQ(text(s, "dialog.address"), "https://maker.example.com/quizset/edit.php");
  // The query alone does not remove the button: the address with ?page=2 further down keeps it.
  EXPECT_FALSE(part(s, "dialog.btnBrowser"));
  const std::string log = logText();
  // Finding the shortened address first proves that the load was logged, so the missing token
  // below cannot be the result of an empty log.
  EXPECT_NE(log.find("[webView] url:https://maker.example.com/quizset/edit.php"), std::string::npos);
  EXPECT_EQ(log.find("SECRET77"), std::string::npos);
  s->hide();
  EXPECT_TRUE(gone(s));

  // Another address is offered to the browser.
  s = show("dialog.webView", {.options = WebViewOptions{.url = "https://help.example.com/faq?page=2"}});
  EXPECT_EQ(text(s, "dialog.address"), "https://help.example.com/faq");
  ASSERT_TRUE(part(s, "dialog.btnBrowser"));
  EXPECT_TRUE(driver.tap(in(s, "dialog.btnBrowser")));
  advance(50);
  // Stops the test before back() would be called on an empty list.
  ASSERT_FALSE(eng::native().openedUrls().empty());
  // The label leaves the query out, but the browser gets the full address with ?page=2.
  EXPECT_EQ(eng::native().openedUrls().back(), "https://help.example.com/faq?page=2");
  s->hide();
  EXPECT_TRUE(gone(s));
  EXPECT_FALSE(driver.exists("dialog.address"));
}

TEST_F(WebViewDialog, Screen) {
  show("dialog.webView", {.options = WebViewOptions{.url = "https://help.example.com/faq"}});
  // Half a second lets the dialog settle before the picture is taken.
  advance(500);
  shoot("webview.png");
}

}  // namespace
}  // namespace morvane::testing
