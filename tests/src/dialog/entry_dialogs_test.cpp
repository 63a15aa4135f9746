// The nickname and the live-room password dialogs through the test driver: the name rules at
// "確定", what is stored and saved, the profile's picture renamed, the field's start text, "清空",
// cancelling, the back key and the log; each writes its screen to screens/.
#include <gtest/gtest.h>

#include "engine/driver/driver.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "lib/uiEx.hpp"
#include "src/ui/picture.hpp"
#include "tests/src/dialog/system_dialogs_fixture.hpp"

namespace morvane::testing {
namespace {

const std::string kSix = "小明小華小美", kSeven = "小明小華小美小";

std::string joiners(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += "\u200D";
  return s;
}

// A profile with the player's own picture frame, standing in for the profile screen.
class ProfileStandIn : public Scene, public dialog::HasOwnPicture {
 public:
  using Scene::Scene;
  std::shared_ptr<PictureFrame> frame;
  std::shared_ptr<PictureFrame> ownPicture() override { return frame; }
};

struct EntryDialogs : SystemDialogWorld {
  struct Case {
    const char* name;
    std::string typed;
    std::string alert;   // "" when accepted
    std::string stored;  // what is stored when accepted
  };
  struct Outcome {
    std::vector<std::string> alerts;
    bool closed = false;
    bool yesReset = false;  // "確定" back to its normal look after a refusal
  };

  // Opens the dialog, replaces the field's text by what is typed, presses "確定" (or the keyboard's
  // submit) and closes the dialog by "取消" when it stayed open.
  Outcome enter(const std::string& dialog, const std::string& typed, bool bySubmit = false) {
    Outcome out;
    ScenePtr s = show(dialog);
    auto f = field(s);
    if (!f) {
      ADD_FAILURE() << "no field in " << dialog;
      return out;
    }
    f->setText("");
    EXPECT_TRUE(driver.typeText(typed));
    const std::size_t from = eng::native().shownAlerts().size();
    if (bySubmit) EXPECT_TRUE(driver.submit());
    else EXPECT_TRUE(driver.tap(in(s, "dialog.btnYes")));
    advance(50);
    out.alerts = alertsSince(from);
    out.closed = s->lifecycle != SceneDef::shown;
    if (!out.closed) {
      auto yes = std::dynamic_pointer_cast<RoundButton>(part(s, "dialog.btnYes"));
      out.yesReset = yes && !yes->cover();
      EXPECT_TRUE(driver.tap(in(s, "dialog.btnNo")));
    }
    EXPECT_TRUE(gone(s));
    return out;
  }

  std::vector<Case> rules() const {
    return {{"six Chinese characters", kSix, "", kSix},
            {"seven Chinese characters", kSeven, "超過長度限制", ""},
            {"twelve Latin letters", "abcdefghijkl", "", "abcdefghijkl"},
            {"thirteen Latin letters", "abcdefghijklm", "超過長度限制", ""},
            {"blanks around twelve columns", "   " + kSix + "  ", "", kSix},
            {"blanks only", "    ", "", ""},
            {"a symbol of U+2600", "晴\u2600", "不支援表情符號", ""},
            {"a face above U+FFFF", "笑\U0001F600", "不支援表情符號", ""},
            {"twenty zero-width joiners", joiners(20), "不支援表情符號", ""},
            {"a direction override", "ab\u202Ecd", "不支援表情符號", ""},
            {"a line break, dropped by the field", "a\nb", "", "ab"}};
  }
};

struct Nickname : EntryDialogs {
  std::string nick() const { return user->data().attrs.get("nick").get<std::string>(); }
  std::shared_ptr<ProfileStandIn> openProfile() {
    std::shared_ptr<ProfileStandIn> made;
    registerSceneModule("src.dialog.profile", [this, &made] {
      made = board.newScene<ProfileStandIn>();
      made->frame = std::dynamic_pointer_cast<PictureFrame>(
          UI({.options = {{"path", "ui.picture"}, {"name", Json{{"nick", ""}, {"name", "測試帳號"}}}}, .parent = made.get()}));
      return made;
    });
    show("dialog.profile");
    return made;
  }
  std::string frameName(const ProfileStandIn& p) const { return p.frame->nameLabel->label->text(); }
};

struct RoomPassword : EntryDialogs {};

TEST_F(Nickname, TheNameRulesDecideWhatIsStoredSavedAndShownOnTheProfile) {
  auto profile = openProfile();
  ASSERT_TRUE(profile && profile->frame);
  for (const Case& c : rules()) {
    SCOPED_TRACE(c.name);
    user->data().attrs.set("nick", "舊名");
    const Outcome out = enter("dialog.nick", c.typed);
    if (c.alert.empty()) {
      EXPECT_TRUE(out.alerts.empty());
      EXPECT_TRUE(out.closed);
      EXPECT_EQ(nick(), c.stored);
      // An empty nickname shows the account name again.
      EXPECT_EQ(frameName(*profile), c.stored.empty() ? "測試帳號" : c.stored);
      // Saved: a fresh load of the record finds it.
      user->load();
      EXPECT_EQ(nick(), c.stored);
    } else {
      EXPECT_EQ(out.alerts, std::vector<std::string>{c.alert});
      EXPECT_FALSE(out.closed);
      EXPECT_TRUE(out.yesReset);
      EXPECT_EQ(nick(), "舊名");
    }
  }
}

TEST_F(Nickname, TheFieldStartsWithTheNickElseTheNameAndAStoredBadNickIsRefused) {
  user->data().attrs.set("nick", "");
  ScenePtr s = show("dialog.nick");
  ASSERT_TRUE(field(s));
  EXPECT_EQ(field(s)->text(), "測試帳號");
  EXPECT_TRUE(field(s)->hasFocus());
  EXPECT_EQ(text(s, "dialog.hint"), "6個中文或12個英文，不支援表情符號");
  // The back key does nothing; the keyboard's submit stores and closes, dropping the focus.
  driver.pressKey("back");
  advance(100);
  EXPECT_EQ(s->lifecycle, SceneDef::shown);
  field(s)->setText("");
  driver.typeText("小明");
  EXPECT_TRUE(driver.submit());
  advance(10);
  EXPECT_NE(s->lifecycle, SceneDef::shown);
  EXPECT_EQ(nick(), "小明");
  // The field is emptied and removed before the card leaves.
  EXPECT_FALSE(part(s, "dialog.field"));
  EXPECT_FALSE(eng::textInput().active());
  EXPECT_TRUE(gone(s));

  // A nickname stored with a zero-width space (an old save, a server record) opens as it is and
  // is refused at "確定".
  user->data().attrs.set("nick", "小\u200B明");
  s = show("dialog.nick");
  EXPECT_EQ(field(s)->text(), "小\u200B明");
  const std::size_t from = eng::native().shownAlerts().size();
  driver.tap(in(s, "dialog.btnYes"));
  advance(50);
  EXPECT_EQ(alertsSince(from), std::vector<std::string>{"不支援表情符號"});
  // A backdrop tap cancels without a change.
  EXPECT_TRUE(tapBackdrop());
  EXPECT_TRUE(gone(s));
  EXPECT_EQ(nick(), "小\u200B明");
}

TEST_F(Nickname, ScreenWithATypedName) {
  ScenePtr s = show("dialog.nick");
  field(s)->setText("");
  driver.typeText("小明");
  advance(500);
  shoot("nick.png");
}

TEST_F(RoomPassword, TheNameRulesDecideWhatIsStoredAndSaved) {
  for (const Case& c : rules()) {
    SCOPED_TRACE(c.name);
    live->pwd = "舊密碼";
    live->save();
    const Outcome out = enter("dialog.system.password", c.typed, c.alert.empty());
    LiveConfig reread;
    reread.init();
    if (c.alert.empty()) {
      EXPECT_TRUE(out.alerts.empty());
      EXPECT_EQ(live->pwd, c.stored);
      EXPECT_EQ(reread.pwd, c.stored);
    } else {
      EXPECT_EQ(out.alerts, std::vector<std::string>{c.alert});
      EXPECT_TRUE(out.yesReset);
      EXPECT_EQ(reread.pwd, "舊密碼");
    }
  }
  // What was typed never reached the log; the field's events did, by name.
  const std::string log = logText();
  EXPECT_NE(log.find("[src.dialog.system.password] editing"), std::string::npos);
  for (const char* secret : {"小明小華小美", "abcdefghijkl", "舊密碼"}) EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

TEST_F(RoomPassword, ReopeningShowsTheStoredPasswordAndClearEmptiesIt) {
  live->pwd = "";
  EXPECT_TRUE(enter("dialog.system.password", "  同好會  ").closed);
  EXPECT_EQ(live->pwd, "同好會");

  ScenePtr s = show("dialog.system.password");
  EXPECT_EQ(field(s)->text(), "同好會");
  EXPECT_EQ(text(s, "dialog.title"), "只有設定相同密碼的人才可以對戰");
  driver.pressKey("back");  // nothing
  advance(100);
  EXPECT_EQ(s->lifecycle, SceneDef::shown);
  // "取消" leaves it as it was.
  field(s)->setText("別的");
  driver.tap(in(s, "dialog.btnNo"));
  EXPECT_TRUE(gone(s));
  EXPECT_EQ(live->pwd, "同好會");

  s = show("dialog.system.password");
  driver.tap(in(s, "dialog.btnClear"));
  EXPECT_TRUE(gone(s));
  LiveConfig reread;
  reread.init();
  EXPECT_EQ(live->pwd, "");
  EXPECT_EQ(reread.pwd, "");
}

TEST_F(RoomPassword, Screen) {
  live->pwd = "同好會";
  show("dialog.system.password");
  advance(500);
  shoot("password.png");
}

}  // namespace
}  // namespace morvane::testing
