// The alert, the confirmation and the reward popup through the test driver: their buttons, sounds
// and callbacks, the second scene ids, waiting on a dialog, the collect sequence and its screen
// lock; three of them are written to screens/ in the build tree for people to look at.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lib/cowork.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/highlight.hpp"
#include "lib/vantleEx.hpp"
#include "tests/src/dialog/dialog_fixture.hpp"

namespace morvane::testing {
namespace {

using dialog::AlertOptions;
using dialog::CollectOptions;
using dialog::ConfirmOptions;

// Keeps one ordered log of sounds and callbacks, so a test can compare what a control does, and in
// which order, with a plain list of strings. Tests drive a dialog, call note() or a callback from
// noting(), and compare `heard`; settle() then empties the log for the next dialog. The log is
// filled when note() runs, not when a sound plays, so a sound after the last callback needs one
// more note() before the comparison.
struct MessageDialog : DialogWorld {
  std::vector<std::string> heard;  // callbacks and sounds in the order they came
  // Index into sounds() of the first sound not yet noted. It is kept when `heard` is cleared,
  // because sounds() still returns the earlier ones and they would be logged again.
  std::size_t soundsSeen = 0;

  // Notes the sounds played since the last note, then `what`.
  void note(const std::string& what) {
    // Sounds go in before `what`: a click played ahead of onYes gives "sound:click_2", "onYes". A
    // click played after it would show up behind "onYes", at the next note.
    const auto all = sounds();
    for (; soundsSeen < all.size(); ++soundsSeen) heard.push_back("sound:" + all[soundsSeen]);
    heard.push_back(what);
  }
  // Builds a callback that logs its name at the moment the dialog calls it. With `hide` left false
  // the dialog stays open, which shows that a given callback takes over the closing. The callback
  // holds `this`, so it must not run after the fixture is gone.
  dialog::DialogCallback noting(const std::string& what, bool hide = false) {
    return [this, what, hide](Scene& s) {
      note(what);
      if (hide) s.hide();
    };
  }
  // Lets running animations and late sounds finish, then drops them. The "-" is a throwaway entry:
  // noting it moves soundsSeen past everything played so far, and the clear removes the text.
  void settle() {
    advance(1500);
    note("-");
    heard.clear();
  }
  // Null when the part is missing or is not a RoundButtonBase, since the cast is a dynamic one.
  std::shared_ptr<RoundButtonBase> button(const ScenePtr& s, const std::string& id) {
    return std::dynamic_pointer_cast<RoundButtonBase>(part(s, "dialog." + id));
  }
};

// What each control does: the sound, the callback, whether the dialog closes.
TEST_F(MessageDialog, ButtonsBackdropAndBackKeyRunTheirOwnActions) {
  struct Row {
    const char* name;
    const char* dialog;
    std::function<SceneParams(MessageDialog&)> options;
    std::function<void(MessageDialog&)> act;
    // The exact log expected from the action, in order; empty means neither a sound nor a
    // callback.
    std::vector<std::string> heard;
    // True when the dialog itself starts to close within 100 ms of the action. The rows with a
    // callback expect false because noting() does not hide.
    bool closes;
  };
  // The inner lambda keeps the bare pointer, which works because the ids passed below are string
  // literals and outlive the table.
  const auto tap = [](const char* id) { return [id](MessageDialog& t) { EXPECT_TRUE(t.driver.tap(std::string("dialog.") + id)); }; };
  const auto backdrop = [](MessageDialog& t) { EXPECT_TRUE(t.tapBackdrop()); };
  const auto back = [](MessageDialog& t) { t.driver.pressKey("back"); };
  const auto plain = [](MessageDialog&) { return SceneParams{}; };
  const auto alertYes = [](MessageDialog& t) { return SceneParams{.options = AlertOptions{.onYes = t.noting("onYes")}}; };
  const auto confirmBoth = [](MessageDialog& t) {
    return SceneParams{.options = ConfirmOptions{.onYes = t.noting("onYes"), .onNo = t.noting("onNo")}};
  };
  // The rows pair up to show the defaults. The alert clicks with or without onYes, and its
  // backdrop acts as its button. The confirmation's right button is silent, its left one clicks
  // only when onNo is absent, and its backdrop and back key act as the left button. The reward
  // popup ignores both backdrop and back key.
  const std::vector<Row> rows = {
      {"alert button", "dialog.alert", plain, tap("btnYes"), {"sound:click_2"}, true},
      {"alert button, onYes", "dialog.alert", alertYes, tap("btnYes"), {"sound:click_2", "onYes"}, false},
      {"alert backdrop, onYes", "dialog.alert", alertYes, backdrop, {"sound:click_2", "onYes"}, false},
      {"alert back key", "dialog.alert", plain, back, {"sound:click_2"}, true},
      {"alert backdrop, isAutoCancel false", "dialog.alert",
       [](MessageDialog& t) { return SceneParams{.options = AlertOptions{.onYes = t.noting("onYes"), .isAutoCancel = false}}; },
       backdrop, {}, false},
      {"confirm right", "dialog.confirm", plain, tap("btnYes"), {}, true},
      {"confirm left", "dialog.confirm", plain, tap("btnNo"), {"sound:click_2"}, true},
      {"confirm right, onYes", "dialog.confirm", confirmBoth, tap("btnYes"), {"onYes"}, false},
      {"confirm left, onNo", "dialog.confirm", confirmBoth, tap("btnNo"), {"onNo"}, false},
      {"confirm backdrop", "dialog.confirm", confirmBoth, backdrop, {"onNo"}, false},
      {"confirm back key", "dialog.confirm2", confirmBoth, back, {"onNo"}, false},
      {"confirm backdrop, data isAutoCancel false", "dialog.confirm",
       [](MessageDialog& t) {
         // The flag comes in the data record and the callback in the typed options, so both
         // sources must take effect together. If the record were ignored, the backdrop would log
         // "onNo" as in the row "confirm backdrop".
         return SceneParams{.data = Json{{"isAutoCancel", false}}, .options = ConfirmOptions{.onNo = t.noting("onNo")}};
       },
       backdrop, {}, false},
      {"popup backdrop", "dialog.collect",
       [](MessageDialog& t) { return SceneParams{.options = CollectOptions{.onYes = t.noting("onYes")}}; }, backdrop, {},
       false},
      {"popup back key", "dialog.collect",
       [](MessageDialog& t) { return SceneParams{.options = CollectOptions{.onYes = t.noting("onYes")}}; }, back, {},
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScenePtr s = show(row.dialog, row.options(*this));
    settle();  // the entry's sounds
    row.act(*this);
    // Time for the action to reach its callback, then a marker to collect sounds played after the
    // last callback. For the plain alert button the log becomes "sound:click_2", "-", and removing
    // the marker leaves the one expected entry.
    advance(100);
    note("-");
    heard.pop_back();
    EXPECT_EQ(heard, row.heard);
    // Anything but shown counts as closing, since the closing animation may still be running after
    // 100 ms.
    EXPECT_EQ(s->lifecycle != SceneDef::shown, row.closes);
    if (!row.closes) {
      EXPECT_TRUE(s->isWaiting);
      // Closed by hand, because later rows use the same scene id and showing an id whose scene is
      // still there would return the old scene.
      s->hide();
    }
    EXPECT_TRUE(gone(s));
    settle();
  }
}

TEST_F(MessageDialog, BackKeyOfAnAlertWithIsBackExitEndsTheApp) {
  // With isBackExit the back key asks the engine to exit and leaves the alert up, whereas a plain
  // alert closes on it. The flag is read before the key as well, so the later true can come only
  // from the key press.
  ScenePtr s = show("dialog.alert", {.data = Json{{"isBackExit", true}}});
  EXPECT_FALSE(ui.sb.rt.engine.exitRequested());
  driver.pressKey("back");
  EXPECT_TRUE(ui.sb.rt.engine.exitRequested());
  EXPECT_EQ(s->lifecycle, SceneDef::shown);
}

// The edge cases of the message dialogs, one scene each, each left closed.
TEST_F(MessageDialog, EdgeCases) {
  struct Case {
    const char* name;
    std::function<void()> run;
  };
  // The lambdas capture by reference and run inside this test body. An ASSERT that fails in one
  // returns from that lambda only, so the loop still goes on to the next case.
  const std::vector<Case> cases = {
      {"a second alert while the first closes returns the first; the second id shows",
       [&] {
         std::vector<std::string> logged;
         setLogOutput([&](const std::string& line) { logged.push_back(line); });
         ScenePtr first = show("dialog.alert", {.data = Json{{"title", "第一則"}}});
         first->hide();
         // Far enough into the closing for the scene to be on its way out, but not yet removed;
         // this is the state in which the id cannot show a new alert.
         advance(50);
         ScenePtr again = board.showOverlay("dialog.alert", {.data = Json{{"title", "第二則"}}});
         ScenePtr other = board.showOverlay("dialog.alert2", {.data = Json{{"title", "第二則"}}});
         EXPECT_EQ(again, first);
         // The options still hold the first title, so the second call's data was dropped and not
         // merged into the closing scene.
         EXPECT_EQ(dialog::alertOptions(*first)->title, "第一則");
         EXPECT_EQ(text(first, "dialog.title"), "第一則");
         bool namedDrop = false;
         for (const std::string& line : logged) namedDrop |= line.find("第二則") != std::string::npos;
         EXPECT_TRUE(namedDrop) << "one debug line names the dropped title";
         // The sink above refers to the local `logged`, so it has to be replaced before this case
         // returns; a later log line would otherwise write to a destroyed vector.
         setLogOutput([](const std::string&) {});
         EXPECT_TRUE(ui.sb.stepUntil([&] { return other->lifecycle == SceneDef::shown; }, 60));
         EXPECT_EQ(text(other, "dialog.title"), "第二則");
         EXPECT_TRUE(gone(first));
         EXPECT_EQ(other->lifecycle, SceneDef::shown) << "the second alert stays while the first goes";
         other->hide();
         EXPECT_TRUE(gone(other));
       }},
      {"a confirmation from onYes of another needs the second id",
       [&] {
         ScenePtr under, second;
         bool confirmed = false, resumed = false;
         show("dialog.confirm", {.options = ConfirmOptions{.onYes = [&](Scene& s) {
                                   // Hiding first puts this dialog into its closing state, so the
                                   // next call with the same id gets this very scene back and the
                                   // new title is lost. The second id has a scene of its own and
                                   // can show at once.
                                   s.hide();
                                   under = board.showOverlay("dialog.confirm", {.data = Json{{"title", "再次確認"}}});
                                   second = board.showOverlay(
                                       "dialog.confirm2", {.options = ConfirmOptions{.title = "再次確認", .onYes = [&](Scene& d) {
                                                             confirmed = true;
                                                             d.hide();
                                                           }}});
                                   // `second` is captured by value because the waiting routine
                                   // outlives this callback. `resumed` is a reference to a local
                                   // of the case, which works because the case closes the second
                                   // dialog before it returns.
                                   SYNC([&resumed, second] {
                                     WAIT(*second);
                                     resumed = true;
                                   });
                                 }}});
         EXPECT_TRUE(driver.tap("dialog.btnYes"));
         advance(50);
         ASSERT_TRUE(under && second);
         EXPECT_EQ(under->lifecycle, SceneDef::hiding) << "the first id only returns the closing one";
         ASSERT_TRUE(ui.sb.stepUntil([&] { return second->lifecycle == SceneDef::shown; }, 60));
         EXPECT_EQ(text(second, "dialog.title"), "再次確認");
         EXPECT_TRUE(gone(under));
         // The first dialog is gone by now, yet the waiter must still be held: it waits on the
         // second one and resumes after that dialog's own button hides it.
         EXPECT_FALSE(resumed);
         EXPECT_TRUE(driver.tap("'src.dialog.confirm2'.btnYes"));
         advance(50);
         EXPECT_TRUE(confirmed);
         EXPECT_TRUE(resumed);
         EXPECT_TRUE(gone(second));
       }},
      {"a 30-character title and message are scaled to the screen width less 20; short ones are not",
       [&] {
         const std::string thirty = "這是一行三十個字的標題文字這是一行三十個字的標題文字一二三四";
         ScenePtr s = show("dialog.alert", {.data = Json{{"title", thirty}, {"desc", thirty}}});
         for (const char* line : {"dialog.title", "dialog.msg"}) {
           eng::DisplayPtr o = part(s, line);
           EXPECT_LT(o->xScale(), 1) << line;
           // width() is the unscaled width, so it is multiplied by the scale to get what is on
           // screen. On a screen 320 wide, a text measuring 480 would need 300 / 480 = 0.625.
           // Equal scales on both axes keep the characters undistorted.
           EXPECT_NEAR(o->width() * o->xScale(), W() - 20, 0.5) << line;
           EXPECT_EQ(o->xScale(), o->yScale()) << line;
         }
         s->hide();
         EXPECT_TRUE(gone(s));
         ScenePtr shortOne = show("dialog.alert", {.data = Json{{"title", "短"}}});
         // Exactly 1, so a short text is not stretched up to the limit either.
         EXPECT_EQ(part(shortOne, "dialog.title")->xScale(), 1);
         shortOne->hide();
         EXPECT_TRUE(gone(shortOne));
       }},
      {"an alert whose onYes does not hide stays, its button pressed until reset",
       [&] {
         int taps = 0;
         // This onYes counts and does not hide, so the dialog has no other reason to close and the
         // button gets no reset from it.
         ScenePtr s = show("dialog.alert", {.options = AlertOptions{.onYes = [&](Scene&) { ++taps; }}});
         EXPECT_TRUE(driver.tap("dialog.btnYes"));
         advance(600);
         EXPECT_EQ(taps, 1);
         EXPECT_EQ(s->lifecycle, SceneDef::shown);
         EXPECT_NE(button(s, "btnYes")->cover(), nullptr) << "pressed look kept";
         // A callback that keeps the dialog open has to do this itself if the button is to look
         // unpressed again; 600 ms of waiting did not bring the normal look back. The second tap
         // then counts as usual.
         button(s, "btnYes")->reset();
         EXPECT_EQ(button(s, "btnYes")->cover(), nullptr);
         EXPECT_TRUE(driver.tap("dialog.btnYes"));
         advance(50);
         EXPECT_EQ(taps, 2);
         s->hide();
         EXPECT_TRUE(gone(s));
       }},
      {"no texts at all",
       [&] {
         ScenePtr s = show("dialog.confirm");
         EXPECT_EQ(text(s, "dialog.title"), "");
         EXPECT_EQ(text(s, "dialog.msg"), "");
         // The buttons fall back to default labels, while title and message stay empty strings.
         EXPECT_EQ(text(s, "dialog.btnYes"), "確定");
         EXPECT_EQ(text(s, "dialog.btnNo"), "取消");
         EXPECT_TRUE(driver.tap("dialog.btnYes"));
         EXPECT_TRUE(gone(s));
       }},
      {"a data record with a text icon, over typed options with a callback",
       [&] {
         bool yes = false;
         // Both sources set a title and the record wins, while onYes, present only in the typed
         // options, survives the merge. The text icon is turned into a record with the default
         // size 32, and that normalised form is what opt.data holds afterwards.
         ScenePtr s = show("dialog.alert", {.data = Json{{"icon", "img/head/sad.png"}, {"title", "你被踢出比賽了"},
                                                         {"desc", "無法再加入同一場比賽"}},
                                            .options = AlertOptions{.title = "舊標題", .onYes = [&](Scene& d) {
                                                                      yes = true;
                                                                      d.hide();
                                                                    }}});
         EXPECT_EQ(s->opt.data["icon"], (Json{{"texture", "img/head/sad.png"}, {"wh", 32}}));
         EXPECT_EQ(s->opt.data["title"], "你被踢出比賽了");
         EXPECT_EQ(text(s, "dialog.msg"), "無法再加入同一場比賽");
         EXPECT_NEAR(part(s, "dialog.icon")->width(), 32, 0.01);
         EXPECT_TRUE(driver.tap("dialog.btnYes"));
         advance(20);
         EXPECT_TRUE(yes);
         EXPECT_TRUE(gone(s));
         // A record icon naming only the texture keeps the default size.
         ScenePtr nested = show("dialog.confirm", {.data = Json{{"icon", {{"texture", "img/head/wow.png"}}}}});
         EXPECT_EQ(nested->opt.data["icon"], (Json{{"texture", "img/head/wow.png"}, {"wh", 32}}));
         nested->hide();
         EXPECT_TRUE(gone(nested));
       }},
      {"a popup with number 0 and showLight false calls onYes without the pause",
       [&] {
         // -1 marks "not called yet", so the wait below can test for a value of 0 or more.
         double tapped = 0, called = -1;
         ScenePtr s = show("dialog.collect", {.options = CollectOptions{.showLight = false, .onYes = [&](Scene& p) {
                                                                          called = now();
                                                                          p.hide();
                                                                        }}});
         tapped = now();
         EXPECT_TRUE(driver.tap("dialog.btnYes"));
         EXPECT_TRUE(ui.sb.stepUntil([&] { return called >= 0; }, 60));
         // Well under the 500 ms pause of the full sequence, so the pause must have been left out
         // and not just shortened a little.
         EXPECT_LT(called - tapped, 100);
         EXPECT_TRUE(gone(s));
         EXPECT_FALSE(isScreenLocked());
       }},
      {"_WAIT resumes as the dialog begins to close, before onComplete; wait dead after removal",
       [&] {
         std::vector<std::string> order;
         ScenePtr s = show("dialog.alert", {.options = AlertOptions{.onComplete = [&](Scene&) { order.push_back("onComplete"); }}});
         // Holding `s` by value keeps the scene object alive after the board has removed it, so
         // the second wait still has an object to work on.
         SYNC([&order, s] {
           WAIT(*s);
           order.push_back(std::string("resumed:") + (s->lifecycle == SceneDef::hiding ? "hiding" : "other"));
           // Asks for the later event, the removal. The recorded order shows that onComplete runs
           // between the two: "resumed:hiding", "onComplete", "dead".
           s->wait("dead");
           order.push_back("dead");
         });
         advance(100);
         EXPECT_TRUE(order.empty());
         EXPECT_TRUE(driver.tap("dialog.btnYes"));
         advance(50);
         EXPECT_EQ(order, std::vector<std::string>{"resumed:hiding"});
         EXPECT_TRUE(gone(s));
         advance(50);
         EXPECT_EQ(order, (std::vector<std::string>{"resumed:hiding", "onComplete", "dead"}));
       }},
      {"a hide asked while entering is carried out once shown",
       [&] {
         // Called on the board directly, so the alert is still entering 100 ms later. The hide()
         // must not change the state there; it is remembered, and gone() covers the rest of the
         // entry as well as the closing.
         ScenePtr s = board.showOverlay("dialog.alert");
         advance(100);
         s->hide();
         EXPECT_EQ(s->lifecycle, SceneDef::showing);
         EXPECT_TRUE(gone(s));
       }},
      {"the popup removed mid-sequence leaves the screen unlocked",
       [&] {
         bool yes = false;
         ScenePtr s = show("dialog.collect", {.options = CollectOptions{.number = 30, .onYes = [&](Scene&) { yes = true; }}});
         EXPECT_TRUE(driver.tap("dialog.btnYes"));
         advance(300);
         EXPECT_TRUE(isScreenLocked()) << "the sequence holds the lock";
         // Removal skips hide() and with it the normal end of the sequence, so the lock has to be
         // released by the removal itself, and at once: no time passes before the next check.
         board.removeScene(s);
         EXPECT_FALSE(isScreenLocked());
         // Longer than the whole sequence of about 900 ms, so an onYes still pending would have
         // fired by the end of it.
         advance(1500);
         EXPECT_FALSE(yes) << "the sequence stopped with the popup";
         EXPECT_FALSE(isScreenLocked());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.run();
    settle();
    // Checked after each case, so a lock left behind is reported under the name of the case that
    // caused it.
    EXPECT_FALSE(isScreenLocked());
  }
}

// The collect sequence: the flash and zoom, the rising number, the 500 ms pause, then onYes and
// onComplete, with the screen locked from the tap to the end.
TEST_F(MessageDialog, CollectSequencePlaysItsEffectsThenCallsBack) {
  // Each callback with the time it ran, to check both their order and the length of the sequence.
  std::vector<std::pair<std::string, double>> calls;
  ScenePtr s = show("dialog.collect", {.data = Json{{"title", "恭喜獲得"}, {"msg", "寶石 x30"}, {"number", 30}},
                                       .options = CollectOptions{.onYes = [&](Scene& p) {
                                                                   calls.push_back({"onYes", now()});
                                                                   p.hide();
                                                                 },
                                                                 .onComplete = [&](Scene&) { calls.push_back({"onComplete", now()}); }}});
  EXPECT_EQ(sounds(), std::vector<std::string>{"gift"});
  EXPECT_FALSE(part(s, "dialog.flash")->isVisible());
  const double tapped = now();
  EXPECT_TRUE(driver.tap("dialog.btnYes"));
  // 150 ms falls in the second of the two 100 ms light steps: the flash is visible and partly
  // transparent, and the picture is at its enlarged scale. This is also the moment worth a
  // screenshot.
  advance(150);
  EXPECT_TRUE(isScreenLocked());
  EXPECT_EQ(sounds(), (std::vector<std::string>{"gift", "collect"}));
  eng::DisplayPtr flash = part(s, "dialog.flash");
  EXPECT_TRUE(flash->isVisible());
  EXPECT_GT(flash->alpha(), 0.3);
  EXPECT_LE(flash->alpha(), 0.5);
  EXPECT_DOUBLE_EQ(part(s, "dialog.icon.picture")->xScale(), 1.5);
  shoot("dialog-collect.png");
  advance(150);
  // Now 300 ms after the tap, past the 200 ms of light, so the number is on its way up. It is
  // looked up from the driver and not as a part of the popup, and is searched for again below once
  // the popup has gone.
  auto number = std::dynamic_pointer_cast<BitmapLabel>(driver.find("number"));
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->text(), "+30");
  ASSERT_TRUE(ui.sb.stepUntil([&] { return !calls.empty(); }, 120));
  // 100 + 100 for the light, 200 after the number, then the pause of 500.
  EXPECT_GE(calls[0].second - tapped, 900);
  // The sum is 900 ms; the further 100 allows for frame steps and the tap itself.
  EXPECT_LT(calls[0].second - tapped, 1000);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].first, "onComplete");
  // Equal times mean onComplete follows onYes in the same frame, without waiting for the closing
  // that onYes has just started.
  EXPECT_EQ(calls[1].second, calls[0].second);
  EXPECT_DOUBLE_EQ(part(s, "dialog.icon.picture")->xScale(), 1);
  EXPECT_TRUE(gone(s));
  EXPECT_FALSE(isScreenLocked());
  advance(2000);
  EXPECT_EQ(driver.find("number"), nullptr) << "the number is removed after its rise";
}

// Without callbacks the popup closes and the scene beneath it clears its press highlight.
TEST_F(MessageDialog, CollectWithoutCallbacksClearsTheHighlightBeneath) {
  auto target = std::make_shared<eng::Group>();
  target->insert(std::make_shared<eng::Rect>(80, 30));
  ui.scene->insert(target);
  ui.scene->showHighlight(*target);
  // Proves that there is a highlight to clear, or the final check would pass for nothing.
  // activeHighlight is a weak reference, so lock() gives null once the highlight object is
  // destroyed.
  ASSERT_NE(highlightState(ui.scene) ? highlightState(ui.scene)->activeHighlight.lock() : nullptr, nullptr);
  ScenePtr s = show("dialog.collect", {.data = Json{{"showLight", false}}});
  EXPECT_TRUE(driver.tap("dialog.btnYes"));
  EXPECT_TRUE(gone(s));
  // Some time for the highlight to go after the popup has been removed.
  advance(200);
  EXPECT_EQ(highlightState(ui.scene)->activeHighlight.lock(), nullptr);
}

TEST_F(MessageDialog, WritesTheAlertAndTheConfirmationScreens) {
  // The two dialogs also spell their data differently: here "msg" and an icon record, below "desc"
  // and a plain icon path. The pictures therefore show both forms drawn.
  ScenePtr alert = show("dialog.alert", {.data = Json{{"title", "交易失敗"}, {"msg", "請放心，沒有扣除任何款項"},
                                                      {"icon", {{"texture", "img/head/sad.png"}}}}});
  advance(600);  // the picture's settling steps
  shoot("dialog-alert.png");
  EXPECT_TRUE(driver.tap("dialog.btnYes"));
  EXPECT_TRUE(gone(alert));
  ScenePtr confirm = show("dialog.confirm", {.data = Json{{"title", "確定要離開比賽嗎?"}, {"desc", "離開後將視同放棄這場比賽"},
                                                          {"icon", "img/head/wow.png"}}});
  advance(600);
  shoot("dialog-confirm.png");
  EXPECT_TRUE(driver.tap("dialog.btnNo"));
  EXPECT_TRUE(gone(confirm));
}

}  // namespace
}  // namespace morvane::testing
