// The settings screen through the test driver: the switches over the session's `sys` and their
// effects, the hidden tap counters, the help and editor pages, the third button by platform; and
// the support mail it sends.
#include <gtest/gtest.h>

#include "engine/display/switch.hpp"
#include "engine/services/social.hpp"
#include "lib/dialogs.hpp"
#include "lib/_HTTP.hpp"
#include "lib/audioEx.hpp"
#include "lib/facebookEx.hpp"
#include "lib/httpEx.hpp"
#include "lib/i18n.hpp"
#include "src/dialog/dialogs.hpp"
#include "tests/src/dialog/settings_world.hpp"

namespace morvane::testing {
namespace {

// Each key serves twice: as the suffix of the screen's control names, "sw_" for the switch and
// "lbl_" for its label, and as the key under the session's `sys`. A new key here must exist as a
// switch, since the first test looks each one up.
constexpr const char* kKeys[] = {"music", "sound", "vibrate", "chat", "ad", "home_v2"};

struct Settings : SettingsWorld {
  // Gives null when the part is missing or is no switch, so a caller that has not yet checked the
  // key asserts the pointer before using it.
  std::shared_ptr<eng::Switch> sw(const ScenePtr& s, const std::string& key) {
    return std::dynamic_pointer_cast<eng::Switch>(part(s, "content.groupSwitch.sw_" + key));
  }
  // A failed ASSERT_TRUE returns from this helper alone; the calling test records the failure and
  // goes on. The label, not the switch, is tapped, so the stored setting is left to `toggle`.
  void tapLabel(const ScenePtr& s, const std::string& key, int times) {
    for (int i = 0; i < times; ++i) ASSERT_TRUE(driver.tap(in(s, "content.groupSwitch.lbl_" + key)));
    advance(50);
  }
  // Returns whether the tap landed, not the new state, so that the caller's ASSERT_TRUE can end
  // the test. Each call turns the switch over: callers must know the state before it.
  bool toggle(const ScenePtr& s, const std::string& key) {
    const bool ok = driver.tap(in(s, "content.groupSwitch.sw_" + key));
    advance(50);
    return ok;
  }
};

TEST_F(Settings, SwitchesShowTheStoredStateAndApplyTheirEffects) {
  ScenePtr s = open("dialog.system.system");
  for (const char* key : kKeys) {
    ASSERT_TRUE(sw(s, key)) << key;
    EXPECT_TRUE(sw(s, key)->isOn()) << key << ": a device without a session file has every switch on";
  }
  shoot("settings.png");

  // Off: stored, the channel disabled, no sound; on again: "click" is played at once.
  const std::size_t soundsBefore = sounds().size();
  // The loop above found every switch on, so the first toggle of a key means off and the second
  // means on.
  ASSERT_TRUE(toggle(s, "sound"));
  EXPECT_EQ(session.sys["sound"], false);
  EXPECT_FALSE(AUDIO().enabled.sound);
  EXPECT_EQ(sounds().size(), soundsBefore) << "switching sound off plays nothing";
  ASSERT_TRUE(toggle(s, "sound"));
  EXPECT_TRUE(AUDIO().enabled.sound);
  ASSERT_FALSE(sounds().empty());
  EXPECT_EQ(sounds().back(), "click");

  // Music, chat and ad are switched once and stay off, while sound and vibrate are switched back
  // on. That mixture is what the saved file and the reopened screen are compared with; "home_v2"
  // is left alone because its switch restarts the game.
  ASSERT_TRUE(toggle(s, "music"));
  EXPECT_FALSE(AUDIO().enabled.music);

  // The counter runs on for the whole process, so both checks compare with the count taken here:
  // unchanged after off, one more after on.
  const int vibrations = eng::native().vibrations();
  ASSERT_TRUE(toggle(s, "vibrate"));
  EXPECT_EQ(eng::native().vibrations(), vibrations) << "off does not vibrate";
  ASSERT_TRUE(toggle(s, "vibrate"));
  EXPECT_EQ(eng::native().vibrations(), vibrations + 1) << "on vibrates once";

  for (const char* key : {"chat", "ad"}) {
    ASSERT_TRUE(toggle(s, key));
    EXPECT_EQ(session.sys[key], false) << key << " is only stored";
  }
  EXPECT_TRUE(s->lifecycle == SceneDef::shown);

  // Closing saves every switch.
  ASSERT_TRUE(driver.tap(in(s, "fullscreenDialog.btnClose")));
  ASSERT_TRUE(closed(s));
  // Reads the file itself, because `session.sys` would hold these values even if closing had
  // written nothing.
  const Json saved = fileLayer().loadData("_SESSION.es", nullptr, "doc", true, true);
  ASSERT_TRUE(saved.is_object());
  EXPECT_EQ(saved["sys"]["music"], false);
  EXPECT_EQ(saved["sys"]["chat"], false);
  EXPECT_EQ(saved["sys"]["sound"], true);

  // Reopened: each switch shows what is stored.
  ScenePtr again = open("dialog.system.system");
  EXPECT_FALSE(sw(again, "music")->isOn());
  EXPECT_FALSE(sw(again, "ad")->isOn());
  EXPECT_TRUE(sw(again, "sound")->isOn());
}

TEST_F(Settings, AReleaseThatLeavesTheStateChangesNothing) {
  ScenePtr s = open("dialog.system.system");
  auto sound = sw(s, "sound");
  ASSERT_TRUE(sound);
  // A press released off the switch does not turn it over: nothing stored, played or vibrated.
  const Json sysBefore = session.sys;
  const std::size_t soundsBefore = sounds().size();
  const int vibrations = eng::native().vibrations();
  const eng::Point at = driver.bounds(in(s, "content.groupSwitch.sw_vibrate")).centre();
  // The press begins at the centre of the switch and ends 200 to the left and 100 along y from
  // there, without a move between, so the release alone has to be judged as off the switch.
  driver.touch(eng::TouchPhase::Began, at.x, at.y);
  driver.touch(eng::TouchPhase::Ended, at.x - 200, at.y + 100);
  advance(50);
  // The whole of `sys` is compared with the copy taken before the press, so a change to another
  // key fails as well.
  EXPECT_EQ(session.sys, sysBefore);
  EXPECT_EQ(sounds().size(), soundsBefore);
  EXPECT_EQ(eng::native().vibrations(), vibrations);
  EXPECT_TRUE(sw(s, "vibrate")->isOn());
}

TEST_F(Settings, NewHomeScreenSavesTheSessionBeforeTheSoftRestart) {
  ScenePtr s = open("dialog.system.system");
  ASSERT_TRUE(toggle(s, "home_v2"));
  // The restart has to be reached before the file is checked: the memory's `sys` could not tell
  // whether the save came first.
  ASSERT_TRUE(until([&] { return wasEntered("src.reload"); }));
  ASSERT_TRUE(sessionFileAtReload.is_object()) << "the session file was written before the restart";
  EXPECT_EQ(sessionFileAtReload["sys"]["home_v2"], false);
  // Compares the entire data of the last entry, so an additional key or a missing "keep" fails.
  EXPECT_EQ(enteredWith.back().data, (Json{{"keep", {{"all", true}}}}));
  EXPECT_TRUE(closed(s));
}

TEST_F(Settings, HiddenEntriesCountFromZeroAtEveryOpening) {
  // Four taps, closed, reopened, one more: nothing. Five in one opening: the password dialog.
  ScenePtr s = open("dialog.system.system");
  tapLabel(s, "vibrate", 4);
  ASSERT_TRUE(driver.tap(in(s, "fullscreenDialog.btnClose")));
  ASSERT_TRUE(closed(s));
  s = open("dialog.system.system");
  tapLabel(s, "vibrate", 1);
  // This opening has one tap so far. Had the four from the earlier opening been kept, this would
  // be the fifth and the dialog would be up.
  EXPECT_FALSE(board.getScene("dialog.system.password"));
  tapLabel(s, "vibrate", 4);
  ScenePtr pwd;
  // The scene is looked up anew at each poll and stored in `pwd`; the && keeps `lifecycle` from
  // being read while there is no scene yet.
  ASSERT_TRUE(until([&] { return (pwd = board.getScene("dialog.system.password")) && pwd->lifecycle == SceneDef::shown; }));
  EXPECT_EQ(s->lifecycle, SceneDef::shown) << "the settings stay open beneath";
  ASSERT_TRUE(driver.tap(in(pwd, "dialog.btnNo")));
  ASSERT_TRUE(closed(pwd));
  // The settings were not closed in between, so the count runs on within this opening: 1 + 4 + 5 =
  // 10.
  tapLabel(s, "vibrate", 5);
  EXPECT_TRUE(until([&] { return board.getScene("dialog.system.password") != nullptr; })) << "the tenth tap opens it again";
  board.hideOverlay("dialog.system.password");
  // Only a wait, its result unused: the taps on the music label that follow need the password
  // dialog out of the way.
  until([&] { return !board.getScene("dialog.system.password"); });

  // Fifteen taps on "音樂": the credits, naming no person.
  const std::size_t from = eng::native().shownAlerts().size();
  // Fourteen taps must add no alert and the fifteenth exactly one, which pins the threshold from
  // both sides. The alert list keeps growing, hence the starting size in `from`.
  tapLabel(s, "music", 14);
  EXPECT_EQ(eng::native().shownAlerts().size(), from);
  tapLabel(s, "music", 1);
  EXPECT_EQ(alertsSince(from), std::vector<std::string>{"Morvane 製作團隊 2017"});
}

TEST_F(Settings, DeveloperEntriesFireOnlyInTestBuilds) {
  struct Case {
    const char* key;
    // Takes the fixture as an argument, so the lambdas in the table need no capture.
    std::function<bool(Settings&)> fired;
  };
  const std::vector<Case> cases{
      {"chat", [](Settings& w) { return w.wasEntered("src.dialog.releaseCheck"); }},
      {"ad", [](Settings& w) { return w.wasEntered("src.dialog.help"); }},
      {"home_v2", [](Settings& w) { return w.wasEntered("src.simulator"); }},
  };
  for (const bool test : {false, true}) {
    APP().test = test;
    // Debug is on in both passes, so the release pass also shows that debug alone does not open
    // these entries.
    APP().debug = true;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.key) + (test ? " in a test build" : " in a release build"));
      // Emptied for each case, so that a scene entered by an earlier one cannot count as fired.
      entered.clear();
      ScenePtr s = open("dialog.system.system");
      tapLabel(s, c.key, 5);
      advance(100);
      EXPECT_EQ(c.fired(*this), test);
      if (test) {
        EXPECT_TRUE(closed(s)) << "the settings hide";
      } else {
        // In a release build the five taps leave the settings open, so the test has to hide them
        // itself before the next case.
        EXPECT_EQ(s->lifecycle, SceneDef::shown);
        board.hideOverlay("dialog.system.system");
        ASSERT_TRUE(closed(s));
      }
      // A fired entry may have left another scene in front; each case starts again from the plain
      // one.
      board.gotoScene("t.ui");
      ui.sb.settle();
    }
  }
}

TEST_F(Settings, HelpAndEditorPages) {
  ScenePtr s = open("dialog.system.system");
  // An empty string stands for no web view, no options or no address, so waiting for a non-empty
  // result also waits for the scene to appear.
  const auto webUrl = [&]() -> std::string {
    ScenePtr web = board.getScene("dialog.webView");
    const dialog::WebViewOptions* o = web ? dialog::webViewOptions(*web) : nullptr;
    return o && o->url ? *o->url : "";
  };
  // Waits until the scene is gone. Otherwise the next `webUrl` could read the previous page's
  // address, and several languages in a row expect the same one.
  const auto closeWeb = [&] {
    board.hideOverlay("dialog.webView");
    until([&] { return !board.getScene("dialog.webView"); });
  };
  APP().url.help = "https://help.example/";
  // The language becomes a path segment of the address. "zh_tw" and "en" pass as they are; a
  // path-like value, the wrong case and an empty string all fall back to "zh_tw".
  for (const auto& [lang, shown] : std::vector<std::pair<std::string, std::string>>{
           {"zh_tw", "zh_tw"}, {"en", "en"}, {"../x", "zh_tw"}, {"ZH", "zh_tw"}, {"", "zh_tw"}}) {
    user->data().attrs.set("lang", lang);
    ASSERT_TRUE(driver.tap(in(s, "content.groupBtn.btnHelp")));
    ASSERT_TRUE(until([&] { return !webUrl().empty(); }));
    EXPECT_EQ(webUrl(), "https://help.example/" + shown + "/") << lang;
    closeWeb();
  }

  // The editor without a social id, or with one but no token: the sign-in alert and nothing opened.
  loadFacebook();
  APP().url.maker = "https://maker.example/";
  std::size_t from = eng::native().shownAlerts().size();
  // The first tap has no social id, the second has the id but no token; both must give the same
  // alert, so two are expected.
  ASSERT_TRUE(driver.tap(in(s, "content.groupBtn.btnEditor")));
  user->data().attrs.set("fbid", "100001");
  ASSERT_TRUE(driver.tap(in(s, "content.groupBtn.btnEditor")));
  advance(50);
  EXPECT_EQ(alertsSince(from), (std::vector<std::string>{"必須先登入Facebook才能編輯自訂題庫", "必須先登入Facebook才能編輯自訂題庫"}));
  EXPECT_FALSE(board.getScene("dialog.webView"));

  // With the token: the address carries it, the log does not; "否" keeps the editor open.
  eng::socialSdk().setToken(eng::SocialToken{.token = "secret-token-77"});
  APP().debug = true;
  ASSERT_TRUE(driver.tap(in(s, "content.groupBtn.btnEditor")));
  ASSERT_TRUE(until([&] { return !webUrl().empty(); }));
  EXPECT_EQ(webUrl(), "https://maker.example/action/action_auth.php?action=login_from_device&fbid=100001&access_token=secret-token-77");
  ScenePtr web = board.getScene("dialog.webView");
  ASSERT_TRUE(until([&] { return web->lifecycle == SceneDef::shown; }));
  from = eng::native().shownAlerts().size();
  ASSERT_TRUE(driver.tap(in(web, "dialog.btnClose")));
  advance(50);
  ASSERT_EQ(eng::native().shownAlerts().size(), from + 1);
  EXPECT_EQ(eng::native().shownAlerts().back().message, "要離開自訂題庫編輯功能？");
  const std::vector<std::string> buttons = eng::native().shownAlerts().back().buttons;
  // `cancelIndex` counts from 0 and `pressAlertButton` from 1, hence the + 1: index 1 is pressed
  // as button 2. The confirming button is later taken as the other of the two.
  const int cancel = static_cast<int>(confirmButtons("android", std::nullopt, [](const std::string& t) { return t; }).cancelIndex) + 1;
  ASSERT_TRUE(eng::native().pressAlertButton(cancel));
  advance(50);
  EXPECT_EQ(web->lifecycle, SceneDef::shown) << "declining keeps the editor";
  auto close = std::dynamic_pointer_cast<RoundButton>(part(web, "dialog.btnClose"));
  ASSERT_TRUE(close);
  EXPECT_FALSE(close->cover()) << "its 關閉 usable again";
  // Declining used up the first alert, so closing has to be asked for again before the confirming
  // button can be pressed.
  ASSERT_TRUE(driver.tap(in(web, "dialog.btnClose")));
  advance(50);
  ASSERT_TRUE(eng::native().pressAlertButton(cancel == 1 ? 2 : 1));
  EXPECT_TRUE(closed(web)) << "confirming closes it";
  // Searched after the whole round, with debug on, so opening, declining and closing are all
  // covered.
  EXPECT_EQ(logText().find("secret-token-77"), std::string::npos) << logText();

  // A plain-HTTP maker base on another host never carries the token.
  APP().url.maker = "http://maker.example/";
  // Id and token are still set from above, so the maker address is the only thing that differs
  // from the run that opened the editor.
  ASSERT_TRUE(driver.tap(in(s, "content.groupBtn.btnEditor")));
  // There is no event to wait for when nothing should open, so a fixed time passes before the
  // absence is checked.
  advance(100);
  EXPECT_FALSE(board.getScene("dialog.webView"));
}

TEST_F(Settings, TheThirdButtonByPlatform) {
  struct Case {
    const char* os;
    const char* id;
    const char* text;
    const char* opens;
  };
  for (const Case& c : {Case{"ios", "btnMail", "系統通知", "dialog.system.mail"}, Case{"android", "btnRedeem", "兌換碼", "dialog.system.redeem"}}) {
    SCOPED_TRACE(c.os);
    eng::device().setSimulatedOs(c.os);
    ScenePtr s = open("dialog.system.system");
    EXPECT_EQ(text(s, std::string("content.groupBtn.") + c.id), c.text);
    ASSERT_TRUE(driver.tap(in(s, std::string("content.groupBtn.") + c.id)));
    ScenePtr opened;
    ASSERT_TRUE(until([&] { return (opened = board.getScene(c.opens)) && opened->lifecycle == SceneDef::shown; }));
    EXPECT_EQ(s->lifecycle, SceneDef::shown) << "the settings stay open beneath";
    // Called without a name, unlike elsewhere; the settings beneath must be gone too before the
    // next platform opens them afresh.
    board.hideOverlay();
    ASSERT_TRUE(closed(s));
  }
}

// ---------------------------------------------------------------- the support mail

struct SupportMail : SettingsWorld {
  // The mail table of the text tables replaced by `table`.
  static void setTextEntry(const std::string& name, const Json& table) {
    // Starts from the complete table and replaces one entry, so the other texts stay available to
    // the code under test.
    Json texts = loadLanguageTable("zh_tw").value_or(Json::object());
    texts[name] = table;
    setLanguage("xx");  // unloads the table, so the same language loads again
    setLanguage("zh_tw", texts);
  }
};

TEST_F(SupportMail, TheProblemReportCarriesTheServiceCode) {
  eng::device().setLocale({.country = "TW"});
  eng::device().setUiLanguage("zh-Hant");
  APP().version = "1.0";
  ScenePtr s = open("dialog.system.system");
  ASSERT_TRUE(driver.tap(in(s, "content.groupBtn.btnReport")));
  advance(50);
  ASSERT_EQ(eng::native().mails().size(), 1u);
  const eng::Mail& mail = eng::native().mails()[0];
  EXPECT_EQ(mail.to, "morvane.support+zh_tw@gmail.com");
  EXPECT_EQ(mail.subject, "Morvane-問題回報");
  // The code joins its fields with dashes: two sign-in fields, country, interface language,
  // version. "zh-Hant" has a dash of its own, so splitting at dashes does not give the fields
  // back.
  EXPECT_EQ(mail.body, "客服代碼:1-1-TW-zh-Hant-1.0\n作業系統:" + eng::device().platformName() + " " +
                           eng::device().platformVersion() + "\n硬體型號:" + eng::device().manufacturer() + " " +
                           eng::device().model() + "\n\n");
  EXPECT_EQ(s->lifecycle, SceneDef::shown);

  // A device never signed in: empty fields between the separators.
  signIn("", "");
  // Built directly, without the button, so no second mail is sent; only the first line, up to the
  // line break, is compared.
  const dialog::SupportMail blank = dialog::problemReport();
  EXPECT_EQ(blank.body.substr(0, blank.body.find('\n')), "客服代碼:--TW-zh-Hant-1.0");
}

TEST_F(SupportMail, TheAddressAndItsPlusTag) {
  struct Case {
    const char* name;
    Json table;
    const char* to;
  };
  // The tag goes in before the @ only when it is enabled and the domain matches exactly. The last
  // case would wrongly get one if only the end of the address were compared.
  const std::vector<Case> cases{
      {"web mail with the tag", {{"android", "help@gmail.com"}, {"gmail_plus_tag", true}, {"gmail_domain", "gmail.com"}}, "help+zh_tw@gmail.com"},
      {"tag off", {{"android", "help@gmail.com"}, {"gmail_plus_tag", false}, {"gmail_domain", "gmail.com"}}, "help@gmail.com"},
      {"another domain", {{"android", "help@morvane.example"}, {"gmail_plus_tag", true}, {"gmail_domain", "gmail.com"}}, "help@morvane.example"},
      {"a domain that only ends alike", {{"android", "help@notgmail.com"}, {"gmail_plus_tag", true}, {"gmail_domain", "gmail.com"}}, "help@notgmail.com"},
  };
  for (const Case& c : cases) {
    setTextEntry("_EMAIL", c.table);
    EXPECT_EQ(dialog::supportAddress(), c.to) << c.name;
  }
  // Loads the regular table again, so that the last case's address does not stay in the process
  // for later tests.
  setLanguage("xx");
  setLanguage("zh_tw");
}

TEST_F(SupportMail, EveryPlatformGetsTheSameMailItsOwnWay) {
  const std::string subject = "Morvane-問題回報", body = "第一行 a b\n第二行\n\n";
  // iOS: a mailto link whose fields decode back unchanged, blanks as %20 and line breaks as CR LF.
  eng::device().setSimulatedOs("ios");
  dialog::sendMail(subject, body);
  ASSERT_FALSE(eng::native().openedUrls().empty());
  const std::string url = eng::native().openedUrls().back();
  // `rfind` from position 0 tests for a prefix: the recipient and the order of the fields are
  // fixed with it.
  ASSERT_EQ(url.rfind("mailto:support@morvane.example?subject=", 0), 0u) << url;
  // 8 and 6 are the lengths of "subject=" and "&body=", so `s` is where the subject's text starts
  // and `b` where it ends.
  const std::size_t s = url.find("subject=") + 8, b = url.find("&body=");
  EXPECT_EQ(urldecode(url.substr(s, b - s), true), subject);
  const std::string encodedBody = url.substr(b + 6);
  EXPECT_NE(encodedBody.find("a%20b%0D%0A"), std::string::npos) << encodedBody;
  // A plus sign in a mailto link is a literal plus, so form encoding would put pluses between the
  // reader's words.
  EXPECT_EQ(encodedBody.find('+'), std::string::npos);
  // The link holds CR LF where `body` has a single line feed, and the two still compare equal: the
  // decoding brings the line breaks back to "\n".
  EXPECT_EQ(urldecode(encodedBody, true), body);

  // The simulator shows it in an alert and sends nothing.
  eng::device().setSimulator(true);
  const std::size_t from = eng::native().shownAlerts().size();
  dialog::sendMail(subject, body);
  EXPECT_EQ(alertsSince(from), std::vector<std::string>{"TO:support@morvane.example\nsubject:" + subject + "\nbody:" + body});
  // Neither the iOS link nor the simulator's alert has used the composer, so the single mail
  // counted below can only be the purchase mail.
  EXPECT_TRUE(eng::native().mails().empty());

  // The purchase mail goes the same way: the composer on Android.
  eng::device().setSimulator(false);
  eng::device().setSimulatedOs("android");
  // This only composes the text; `sendMail` takes subject and body and adds the recipient itself,
  // as the last check shows.
  const dialog::SupportMail iap = dialog::iapSupportMail("GPA.1", "12");
  dialog::sendMail(iap.subject, iap.body);
  ASSERT_EQ(eng::native().mails().size(), 1u);
  EXPECT_EQ(eng::native().mails()[0].subject, "Morvane-內購問題回報");
  EXPECT_EQ(eng::native().mails()[0].to, "morvane.support+zh_tw@gmail.com");
}

}  // namespace
}  // namespace morvane::testing
