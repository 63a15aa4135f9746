/*
 * Drives alerts, recorded platform requests and the web view from code, with the test itself
 * playing the user. Requests go through the global eng::native(), whose records belong to the
 * current Engine, so every test builds its Engine first. Page loads finish only when the engine
 * runs a frame, so the events expected before and after a step differ.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/files.hpp"
#include "engine/services/native.hpp"
#include "engine/services/web_view.hpp"
#include "tests/harness/temp_roots.hpp"

namespace {

TEST(Native, AlertsStayOpenUntilPressedOrDismissed) {
  eng::Engine engine;
  eng::Native& d = eng::native();
  std::vector<int> clicks;
  const eng::AlertId first = d.showAlert("標題", "訊息", {"確認", "取消"}, [&](int i) {
    clicks.push_back(i);
    // Runs inside pressAlertButton, so the set of open alerts grows while a press is still being
    // handled; the new alert must outlive that press.
    eng::native().showAlert("", "next", {"確認"});  // a handler may open the next alert
  });
  // Adding 10 marks this alert's clicks: a press would show as 11, so a bare 2 in the list proves
  // that dismissing called no handler.
  const eng::AlertId second = d.showAlert("", "x", {"確認"}, [&](int i) { clicks.push_back(10 + i); });
  ASSERT_EQ(d.openAlerts().size(), 2u);
  EXPECT_EQ(d.topAlert()->id, second);

  d.dismissAlert(second);  // no click
  EXPECT_FALSE(d.pressAlertButton(3, first));  // no such button
  // Buttons count from 1, so 2 is the second label. The press closes this alert and its handler
  // opens another, which leaves one open.
  EXPECT_TRUE(d.pressAlertButton(2, first));
  EXPECT_EQ(clicks, std::vector<int>{2});
  ASSERT_EQ(d.openAlerts().size(), 1u);
  EXPECT_EQ(d.topAlert()->message, "next");
  // Without an id the press goes to the top alert, which has no handler, so the click list stays
  // as it was.
  EXPECT_TRUE(d.pressAlertButton(1));
  EXPECT_FALSE(d.pressAlertButton(1));  // none open
  EXPECT_EQ(clicks, std::vector<int>{2});
  EXPECT_EQ(d.shownAlerts().size(), 3u);
  EXPECT_EQ(d.shownAlerts()[0].title, "標題");
  EXPECT_EQ(d.shownAlerts()[0].buttons, (std::vector<std::string>{"確認", "取消"}));
}

TEST(Native, RecordsWhatItWasAskedAndStartsAfreshWithEachEngine) {
  {
    eng::Engine engine;
    eng::Native& d = eng::native();
    d.vibrate();
    d.vibrate();
    d.openStorePage({.iosAppId = "123", .androidPackage = "com.example", .stores = {"google"}});
    d.composeMail({.to = "a@b.c", .subject = "s", .body = "b"});
    d.shareUrl("https://invite/?iid=7");
    d.shareText("come");
    d.setActivityIndicator(true);
    d.setActivityIndicator(false);
    EXPECT_TRUE(d.openUrl("https://example.com/help?token=abc"));
    EXPECT_TRUE(d.openUrl("mailto:a@b.c"));
    EXPECT_FALSE(d.openUrl("file:///etc/passwd"));  // only web and mail addresses go on
    EXPECT_FALSE(d.openUrl("--help"));

    EXPECT_EQ(d.vibrations(), 2);
    EXPECT_EQ(d.storePages().at(0).androidPackage, "com.example");
    EXPECT_EQ(d.mails().at(0).subject, "s");
    ASSERT_EQ(d.shares().size(), 2u);
    EXPECT_EQ(d.shares()[0].url, "https://invite/?iid=7");
    EXPECT_EQ(d.shares()[1].text, "come");
    EXPECT_EQ(d.activityHistory(), (std::vector<bool>{true, false}));
    EXPECT_FALSE(d.activityIndicator());
    EXPECT_EQ(d.openedUrls().size(), 4u);
  }
  // The block above has destroyed the first engine; its successor must not inherit any records.
  eng::Engine next;
  EXPECT_EQ(eng::native().vibrations(), 0);
  EXPECT_TRUE(eng::native().openedUrls().empty());
}

TEST(WebView, LoadsOnTheNextFrameAndShowsNoQueryString) {
  eng::Engine engine;
  morvane::testing::TempRoots roots{morvane::testing::TempRoots::Resources::Fresh};
  std::vector<std::string> events;
  eng::WebView view(0, 0, 320, 400,
                    {.request = [&](const std::string& u) { events.push_back("request " + u); },
                     .loaded = [&](const std::string& u) { events.push_back("loaded " + u); },
                     .error = [&](const std::string& u, const std::string&) { events.push_back("error " + u); }});
  view.load("https://help.example.com/faq?token=secret");
  EXPECT_TRUE(view.isLoading());
  // The request callback runs within load itself, while loaded waits for the frame.
  EXPECT_EQ(events, std::vector<std::string>{"request https://help.example.com/faq?token=secret"});
  engine.step();
  EXPECT_FALSE(view.isLoading());
  EXPECT_EQ(events.back(), "loaded https://help.example.com/faq?token=secret");
  EXPECT_EQ(view.address(), "https://help.example.com/faq");
  EXPECT_EQ(view.title(), "help.example.com");
  EXPECT_TRUE(view.openInBrowser());
  EXPECT_EQ(eng::native().openedUrls().back(), "https://help.example.com/faq?token=secret");

  const std::string page = eng::io::pathFor("index.html", eng::io::Dir::Resources);
  ASSERT_TRUE(eng::io::writeAll(page, "<html><head><TITLE>活動說明</TITLE></head></html>"));
  events.clear();
  view.loadFile(page);
  engine.step();
  EXPECT_EQ(view.title(), "活動說明");
  EXPECT_EQ(events.back(), "loaded file://" + page);

  view.loadFile(page + ".missing");
  engine.step();
  EXPECT_EQ(events.back(), "error file://" + page + ".missing");

  events.clear();
  view.load("https://a.example/");
  // Stopping before the frame cancels the load: its request has been reported, but neither loaded
  // nor error may follow.
  view.stop();
  engine.step();
  view.load("https://b.example/");
  view.remove();
  // A removed view ignores load completely, so not even a request is reported for this address.
  view.load("https://c.example/");
  engine.advance(100);
  EXPECT_EQ(events, (std::vector<std::string>{"request https://a.example/", "request https://b.example/"}));
}

}  // namespace
