/*
 * Drives the confirm, alert, store page and vibration helpers and reads their effect back from the
 * engine's native service, which records alerts, store pages and vibrations. A test picks a
 * simulated OS where it matters, calls a helper, then presses alert buttons by position to run the
 * operations behind them. The Runtime in the fixture supplies the log that some tests compare as
 * well.
 */
#include <gtest/gtest.h>

#include "engine/core/device.hpp"
#include "engine/services/native.hpp"
#include "lib/dialogs.hpp"
#include "lib/i18n.hpp"
#include "lib/ui_core.hpp"
#include "tests/harness/runtime.hpp"

namespace {

using namespace morvane;

struct DialogsTest : ::testing::Test {
  morvane::testing::Runtime rt;

  // The OS and the simulator flag are set before loadScreenHelpers runs, so the helpers are loaded
  // under the chosen platform.
  void onDevice(const std::string& os, bool simulator = true) {
    eng::device().setSimulatedOs(os);
    eng::device().setSimulator(simulator);
    loadScreenHelpers([](const std::string&) {});
  }
  static eng::Native& fake() { return eng::native(); }
};

TEST_F(DialogsTest, ConfirmPutsTheButtonsInTheOrderOfTheOs) {
  struct Case {
    const char* os;
    std::vector<std::string> labels;
    int confirmAt, cancelAt;  // positions from 1
  };
  // The same two labels swap places between the systems, so the position that confirms swaps too:
  // 1 on android, 2 on ios.
  const Case cases[] = {{"android", {"確認", "取消"}, 1, 2}, {"ios", {"取消", "確認"}, 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.os);
    onDevice(c.os);
    std::vector<std::string> ran;
    auto show = [&] {
      return confirm("標題", "確定嗎？", std::nullopt, [&] { ran.push_back("confirm"); },
                     [&] { ran.push_back("cancel"); });
    };
    const auto id = show();
    ASSERT_NE(fake().topAlert(), nullptr);
    EXPECT_EQ(fake().topAlert()->id, id);
    EXPECT_EQ(fake().topAlert()->buttons, c.labels);
    fake().pressAlertButton(c.confirmAt);
    show();
    fake().pressAlertButton(c.cancelAt);
    fake().dismissAlert(show());  // a dismissal runs neither
    EXPECT_EQ(ran, (std::vector<std::string>{"confirm", "cancel"}));
  }
  onDevice("android");
  bool confirmed = false;
  // With three labels on android, position 2 cancels while position 3 confirms, so the third
  // button is no second way to cancel.
  confirm("", "", std::vector<std::string>{"好", "不要", "稍後"}, [&] { confirmed = true; });
  fake().pressAlertButton(2);  // the second cancels, and no cancel operation is fine
  EXPECT_FALSE(confirmed);
  confirm("", "", std::vector<std::string>{"好", "不要", "稍後"}, [&] { confirmed = true; });
  fake().pressAlertButton(3);
  EXPECT_TRUE(confirmed);
}

TEST_F(DialogsTest, AlertTakesTheMessageAloneAndShowsNumbersAsText) {
  // A single argument is the message, not the title, which stays empty.
  alert("x");
  EXPECT_EQ(fake().topAlert()->title, "");
  EXPECT_EQ(fake().topAlert()->message, "x");
  EXPECT_EQ(fake().topAlert()->buttons, (std::vector<std::string>{"確認"}));
  alert("t", 5);
  EXPECT_EQ(fake().topAlert()->title, "t");
  EXPECT_EQ(fake().topAlert()->message, "5");
  alert("t", "m", std::vector<std::string>{"A", "B"});
  EXPECT_EQ(fake().topAlert()->buttons, (std::vector<std::string>{"A", "B"}));
}

TEST_F(DialogsTest, StorePageInTheSimulatorAndOnADevice) {
  setLanguage("zh_tw");
  onDevice("android");
  gotoAppStore();
  EXPECT_EQ(fake().topAlert()->message, "gotoAppStore()\nandroid:com.morvane.quiz\nios:1234567890");
  // In the simulator the alert stands in for the store, so no page may be recorded.
  EXPECT_TRUE(fake().storePages().empty());
  EXPECT_EQ(rt.log.back(), "[gotoAppStore]");

  onDevice("ios", false);
  // Naming one package replaces that one alone; the iOS id checked below keeps its default.
  gotoAppStore({.android = "com.other"});
  ASSERT_EQ(fake().storePages().size(), 1u);
  const eng::StorePage& page = fake().storePages()[0];
  EXPECT_EQ(page.iosAppId, "1234567890");
  EXPECT_EQ(page.androidPackage, "com.other");
  EXPECT_EQ(page.stores, (std::vector<std::string>{"google"}));
}

TEST_F(DialogsTest, VibrationFollowsItsSwitch) {
  // The whole log is compared below, so lines written before this point must not remain.
  rt.log.clear();
  setVibrateEnabled(false);
  vibrate();
  EXPECT_EQ(fake().vibrations(), 0);
  EXPECT_TRUE(rt.log.empty());
  setVibrateEnabled(true);
  vibrate();
  EXPECT_EQ(fake().vibrations(), 1);
  EXPECT_EQ(rt.log, (std::vector<std::string>{"vibrate!"}));
}

}  // namespace
