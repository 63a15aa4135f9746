// From home to the profile and the nickname entry, as a player goes, on the virtual clock.
#include <gtest/gtest.h>

#include "engine/display/text_entry.hpp"
#include "src/dialog/profile.hpp"
#include "src/dialog/systemDialogs.hpp"
#include "src/ui/commonWidgets.hpp"
#include "src/ui/hexagon.hpp"
#include "src/ui/picture.hpp"
#include "tests/src/home/home_world.hpp"

namespace morvane::testing {
namespace {

// Drives the nickname change from the home screen and back. The fixture puts the real profile
// dialog in place of the recording one and sets up a player with a name but no nickname. The test
// taps its way in, polling scene lifecycles through until because a tap only starts a transition
// that finishes over later frames.
struct ProfileFlow : HomeWorld {
  ProfileFlow() {
    registerCommonWidgets();
    registerHexagonModule();
    dialog::registerSystemDialogs();
    dialog::registerProfileDialog();  // the real profile over the recording one
    user.data().attrs.set("name", "測試帳號");
    // With nick empty the profile label shows name, which the first label check relies on.
    user.data().attrs.set("nick", "");
  }
  bool until(const std::function<bool()>& done, int frames = 240) { return w.sb.stepUntil(done, frames); }
};

TEST(Flow, ProfileNickname) {
  ProfileFlow f;
  auto& w = f.w;
  auto& user = f.user;
  const auto driver = [&]() -> eng::Driver& { return f.driver(); };
  const auto until = [&](const std::function<bool()>& done) { return f.until(done); };
  f.v2 = false;
  f.open();
  ASSERT_TRUE(driver().tap("'ui.tile.profile'"));
  ScenePtr profile;
  // The lambda keeps the scene pointer, so the lifecycle can still be read as dead once the board
  // has dropped the scene.
  ASSERT_TRUE(until([&] {
    profile = w.sb.board.getScene("dialog.profile");
    return profile && profile->lifecycle == SceneDef::shown;
  }));
  auto frame = std::dynamic_pointer_cast<PictureFrame>(driver().find("'src.dialog.profile'.groupBtn.picture"));
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->nameLabel->label->text(), "測試帳號");

  ASSERT_TRUE(driver().tap("'src.dialog.profile'.groupBtn.picture"));
  ScenePtr nick;
  // Also waits for the field, because the next step uses it without a null check.
  ASSERT_TRUE(until([&] {
    nick = w.sb.board.getScene("dialog.nick");
    return nick && nick->lifecycle == SceneDef::shown && driver().find("'src.dialog.nick'.dialog.field");
  }));
  std::dynamic_pointer_cast<eng::TextEntry>(driver().find("'src.dialog.nick'.dialog.field"))->setText("");
  ASSERT_TRUE(driver().typeText("小明"));
  ASSERT_TRUE(driver().tap("'src.dialog.nick'.dialog.btnYes"));
  ASSERT_TRUE(until([&] { return nick->lifecycle == SceneDef::dead; }));
  // frame was found before the entry opened, so the same widget must have been updated in place.
  EXPECT_EQ(frame->nameLabel->label->text(), "小明") << "the profile shows the new nickname";

  ASSERT_TRUE(driver().tap("'src.dialog.profile'.fullscreenDialog.btnClose"));
  ASSERT_TRUE(until([&] { return profile->lifecycle == SceneDef::dead; }));
  user.load();  // the saved record
  EXPECT_EQ(user.data().attrs.get("nick"), "小明");
}

}  // namespace
}  // namespace morvane::testing
