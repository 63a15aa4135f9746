// The dialogs a purchase ends with, and the purchase's lock overlay, through the test driver; two
// of them are written to screens/ in the build tree for people to look at.
#include <gtest/gtest.h>


#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <string>

#include "engine/core/device.hpp"
#include "engine/display/text.hpp"
#include "engine/driver/driver.hpp"
#include "engine/net/http.hpp"
#include "engine/particles/particles.hpp"
#include "lib/ui/highlight.hpp"
#include "engine/render/renderer.hpp"
#include "engine/services/native.hpp"
#include "lib/_HTTP.hpp"
#include "lib/_R.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "lib/ui_core.hpp"
#include "src/_IAP.hpp"
#include "src/_SESSION.hpp"
#include "src/dialog/dialogs.hpp"
#include "tests/src/ext/user_fixture.hpp"
#include "tests/harness/screenshot.hpp"

namespace morvane::testing {
namespace {


// Drives the purchase dialogs through the test driver on a real storyboard and renderer. show()
// opens a dialog and runs it until it is fully shown, text() reads what it displays, and gone()
// lets the exit finish and looks for the scene. Tests that check the entrance itself call
// showOverlay() directly, since show() would step past it.
struct PurchaseDialogs : UserWorld {
  eng::Renderer renderer;
  eng::Driver driver{rt.engine};
  Iap* iap = nullptr;

  PurchaseDialogs() {
    renderer.installHooks();
    loadSession(ds);
    user.load();
    SESSION().did = "D";
    // Set after the user is loaded, so that loading cannot replace it. Together with the did above
    // it forms the start of the customer code in the support mail, "D-7-".
    user.data().attrs.set("uid", "7");
    loadHttp();
    loadR();
    loadStoryboard();
    iap = &loadIAP();
  }

  ScenePtr show(const std::string& name, Json options) {
    ScenePtr s = storyboard().showOverlay(name, {.data = std::move(options)});
    // Gives up after 300 frames, so a dialog that never finishes its entrance fails the test
    // instead of hanging it.
    for (int i = 0; i < 300 && s->lifecycle != storyboard().def.shown; ++i) rt.engine.step();
    EXPECT_EQ(s->lifecycle, storyboard().def.shown) << name;
    return s;
  }
  // The text of a label, glow label or button.
  std::string text(const std::string& idPath) {
    eng::DisplayPtr o = driver.find(idPath);
    if (auto t = std::dynamic_pointer_cast<eng::Text>(o)) return t->text();
    if (auto g = std::dynamic_pointer_cast<EffectLabel>(o)) return g->opt().text;
    if (auto b = std::dynamic_pointer_cast<RoundButtonBase>(o)) return b->getText();
    // Returned as text so that a wrong path shows up in the failure message.
    return "<no text at " + idPath + ">";
  }
  bool gone(const std::string& name) {
    // A fixed wait that must cover the longest exit. The scene is then looked up by name, so a
    // dialog of the same name opened meanwhile would count as still there.
    driver.advance(1500);
    return storyboard().getScene(name) == nullptr;
  }
  void shoot(const std::string& file) {
    // ASSERT leaves only this helper; the calling test goes on after a failed picture.
    ASSERT_TRUE(writeScreenshot(renderer, file));
  }
};

TEST_F(PurchaseDialogs, AlertClosesByItsButtonItsBackdropOrTheBackKey) {
  // The icon gives a texture but no size, which lets the first check show that defaults are also
  // merged into nested options.
  const Json options{{"title", "交易失敗"}, {"msg", "請放心，沒有扣除任何款項"}, {"icon", {{"texture", "img/head/wow.png"}}}};
  for (const char* how : {"button", "backdrop", "back"}) {
    SCOPED_TRACE(how);
    ScenePtr alert = show("dialog.alert", options);
    EXPECT_EQ(alert->opt.data["icon"]["wh"], 32);  // a nested option keeps the default size
    EXPECT_TRUE(alert->isWaiting);
    // The id holds dots of its own, so it is quoted to keep the driver from reading them as steps
    // of the path.
    const std::string id = "'" + alert->id() + "'";
    EXPECT_EQ(text(id + ".title"), "交易失敗");
    EXPECT_EQ(text(id + ".btnYes"), "確認");
    if (std::string(how) == "button") driver.tap(id + ".btnYes");
    // A point 4 units inside the edge of the stage, clear of the panel in the middle.
    if (std::string(how) == "backdrop") driver.tap(0, H() / 2 - 4);
    if (std::string(how) == "back") driver.pressKey("back");
    driver.advance(100);
    // Whoever waits on the dialog is released while it is still closing, well before gone() finds
    // it removed.
    EXPECT_FALSE(alert->isWaiting);  // from the moment it begins to close
    EXPECT_TRUE(gone("dialog.alert"));
  }
}

TEST_F(PurchaseDialogs, ThanksShowsTheProductItsGoodsAndALineAndWritesItsScreen) {
  eng::device().setPixelSize(640, 1136);
  const Json product = iap->getSpec()["product"]["pack_mix_2"];
  ScenePtr thanks = show("dialog.thanks", {{"product", product}});
  const std::string id = "'" + thanks->id() + "'";
  EXPECT_EQ(text(id + ".title"), "購買成功");
  EXPECT_EQ(text(id + ".name"), "進階綜合包");
  EXPECT_EQ(text(id + ".gains"), "金幣 x150000\n寶石 x200\n小福袋 x1\n");
  const std::string line = text(id + ".msg");
  // The line is one of several, so the test checks that it belongs to the list rather than which
  // one it is.
  EXPECT_NE(std::find(dialog::thanksLines().begin(), dialog::thanksLines().end(), line), dialog::thanksLines().end());
  EXPECT_GE(driver.childIds(id + ".product").size(), 4u);  // the light, then the glow, coin and amounts
  // Tapping the panel itself does nothing; the backdrop closes it, and the waiting flag clears at once.
  driver.pressKey("x");
  // A key other than back leaves the dialog open.
  EXPECT_TRUE(thanks->isWaiting);
  driver.tap(0, H() / 2 - 4);
  rt.engine.step();
  EXPECT_FALSE(thanks->isWaiting);
  EXPECT_TRUE(gone("dialog.thanks"));

  // Without a product: the lucky bag.
  ScenePtr bag = show("dialog.thanks", Json::object());
  EXPECT_EQ(text("'" + bag->id() + "'.name"), "寶箱禮包");
  driver.pressKey("back");
  EXPECT_TRUE(gone("dialog.thanks"));
}

TEST_F(PurchaseDialogs, IapErrorComposesTheSupportMailOrOnlyCloses) {
  eng::device().setPixelSize(640, 1136);
  eng::device().setSimulator(false);
  eng::device().setSimulatedOs("android");
  // The country, the language and the version set here end up in the customer code:
  // "D-7-TW-zh-Hant-1.0".
  eng::device().setLocale({.country = "TW"});
  eng::device().setUiLanguage("zh-Hant");
  APP().version = "1.0";
  ScenePtr error = show("dialog.iapError", {{"title", "訂單重複或驗證失敗"}, {"msg", "請通知客服人員為您處理"},
                                            {"orderId", "GPA.1234-5678"}, {"returnCode", 12}});
  const std::string id = "'" + error->id() + "'";
  shoot("iap-error.png");
  driver.tap(0, H() / 2 - 4);  // the backdrop does not answer
  // Unlike in the alert and the thanks dialog, a tap beside the panel is ignored, so the customer
  // does not lose the offer of help by accident.
  EXPECT_TRUE(error->isWaiting);
  EXPECT_TRUE(driver.tap(id + ".btnYes"));
  EXPECT_TRUE(gone("dialog.iapError"));
  ASSERT_EQ(eng::native().mails().size(), 1u);
  const eng::Mail& mail = eng::native().mails()[0];
  EXPECT_EQ(mail.to, "morvane.support+zh_tw@gmail.com");
  EXPECT_EQ(mail.subject, "Morvane-內購問題回報");
  // The device lines are built from the same source the dialog reads, so the check holds whatever
  // model the test device reports. The number 12 passed as returnCode appears as plain text.
  EXPECT_EQ(mail.body, "客服代碼:D-7-TW-zh-Hant-1.0\n作業系統:" + eng::device().platformName() + " " +
                           eng::device().platformVersion() + "\n硬體型號:" + eng::device().manufacturer() + " " +
                           eng::device().model() + "\n訂單編號:\nGPA.1234-5678\n驗證代碼:12\n\n");

  // "不了" and the back key only close; the defaults fill what is missing.
  ScenePtr plain = show("dialog.iapError", Json::object());
  EXPECT_EQ(plain->opt.data["orderId"], "0000.0000");
  // The default is a text, although a caller may also pass a number, as above.
  EXPECT_EQ(plain->opt.data["returnCode"], "000");
  EXPECT_EQ(text("'" + plain->id() + "'.title"), "訂單重複或驗證失敗");
  driver.tap("'" + plain->id() + "'.btnNo");
  EXPECT_TRUE(gone("dialog.iapError"));
  show("dialog.iapError", Json::object());
  driver.pressKey("back");
  EXPECT_TRUE(gone("dialog.iapError"));
  // Still the one mail from the first dialog: neither the No button nor the back key wrote
  // another.
  EXPECT_EQ(eng::native().mails().size(), 1u);

  // iOS hands the mail over as a link; the simulator only shows it.
  eng::device().setSimulatedOs("ios");
  show("dialog.iapError", {{"orderId", "1000"}});
  driver.tap("'src.dialog.iapError'.btnYes");
  ASSERT_TRUE(gone("dialog.iapError"));
  ASSERT_EQ(eng::native().openedUrls().size(), 1u);
  // rfind with position 0 tests for a prefix. The subject is percent-encoded UTF-8, and %E5%85%A7
  // is its first Chinese character, 內.
  EXPECT_EQ(eng::native().openedUrls()[0].rfind("mailto:support@morvane.example?subject=Morvane-%E5%85%A7", 0), 0u);
  eng::device().setSimulator(true);
  show("dialog.iapError", {{"orderId", "1000"}});
  driver.tap("'src.dialog.iapError'.btnYes");
  ASSERT_TRUE(gone("dialog.iapError"));
  // The simulator has no mail to hand over to, so the text is put into a native alert, which must
  // exist before its message is read.
  ASSERT_NE(eng::native().topAlert(), nullptr);
  EXPECT_EQ(eng::native().topAlert()->message.rfind("TO:support@morvane.example\nsubject:Morvane-內購問題回報\nbody:客服代碼:", 0), 0u);
}

TEST_F(PurchaseDialogs, ThanksRunsItsSpotLightFromTheEnter) {
  eng::device().setPixelSize(640, 1136);
  eng::Fx::startUpdates();  // as the start-up does
  // Opened without show(), which would run past the 100 ms after which the light starts.
  ScenePtr thanks = storyboard().showOverlay("dialog.thanks", {.data = Json::object()});
  rt.engine.step();
  // A plain pointer that does not own the emitter. It must not be used once the dialog is gone,
  // which is why the last check looks the name up again.
  const eng::Emitter* light = eng::Fx::find("dialog.thanks.spot_light");
  ASSERT_NE(light, nullptr);
  EXPECT_FALSE(light->running()) << "it starts with the backdrop, after 100 ms";
  driver.advance(150);
  EXPECT_TRUE(light->running());
  EXPECT_EQ(light->attachedTypes().at(0).type, "spot_light");
  // y grows downwards, so the smaller value is the higher place.
  EXPECT_LT(driver.get("'" + thanks->id() + "'.spotLight")->y(), driver.get("'" + thanks->id() + "'.name")->y())
      << "behind the heading, above the name";
  // Brings the time to a little over a second after opening, when particles are in the air and the
  // entrance is over.
  driver.advance(900);
  EXPECT_GT(light->particleCount(), 0);
  EXPECT_EQ(thanks->lifecycle, storyboard().def.shown);
  shoot("iap-thanks.png");
  driver.pressKey("back");
  EXPECT_TRUE(gone("dialog.thanks"));
  EXPECT_EQ(eng::Fx::find("dialog.thanks.spot_light"), nullptr) << "removed with the dialog";
}

TEST_F(PurchaseDialogs, IapErrorEntersInStepsAndCallsOnCompleteIntoItsExit) {
  // A scene beneath the dialog is needed because the highlight under test belongs to that scene
  // and not to the dialog.
  registerSceneModule("src.t.main", [] { return storyboard().newScene(); });
  storyboard().gotoScene("t.main");
  driver.advance(100);
  ScenePtr main = storyboard().getScene("t.main");
  auto row = std::make_shared<eng::Group>();
  row->insert(std::make_shared<eng::Rect>(100, 30));
  main->insert(row);

  ScenePtr error = storyboard().showOverlay("dialog.iapError", {.data = Json::object()});
  const std::string id = "'src.dialog.iapError'";
  const double start = rt.engine.nowMs();
  // Runs to a time counted from the opening, not from the last call, in steps of 1 ms so that the
  // checks hit the intended moment of the entrance.
  const auto at = [&](double ms) {
    while (rt.engine.nowMs() - start < ms) rt.engine.step(1);
  };
  at(150);
  EXPECT_EQ(driver.get(id + ".title")->alpha(), 0) << "the title waits for the rise";
  EXPECT_EQ(driver.get(id + ".msg")->alpha(), 0);
  // Midway through the fade, so the wide range from 0.2 to 0.8 shows that it is under way without
  // fixing its curve.
  at(350);
  EXPECT_GT(driver.get(id + ".msg")->alpha(), 0.2);
  EXPECT_LT(driver.get(id + ".msg")->alpha(), 0.8);
  EXPECT_LT(driver.get(id + ".title")->x(), 0) << "sliding in";
  EXPECT_NE(error->lifecycle, storyboard().def.shown);
  at(520);
  EXPECT_EQ(error->lifecycle, storyboard().def.shown);
  EXPECT_DOUBLE_EQ(driver.get(id + ".title")->x(), 0);
  EXPECT_DOUBLE_EQ(driver.get(id + ".icon")->alpha(), 1);

  // Without onComplete the top scene's highlight is cleared 300 ms into the exit.
  main->showHighlight(*row);
  driver.tap(id + ".btnNo");
  const double exitStart = rt.engine.nowMs();
  while (rt.engine.nowMs() - exitStart < 280) rt.engine.step(1);
  // The checks at 280 and 320 ms close in on the 300 ms mark from both sides.
  EXPECT_FALSE(highlightState(main)->isHighlightCancelling);
  while (rt.engine.nowMs() - exitStart < 320) rt.engine.step(1);
  // Either the highlight is still being cleared or it is already gone, in which case the weak
  // pointer no longer locks.
  EXPECT_TRUE(highlightState(main)->isHighlightCancelling || !highlightState(main)->activeHighlight.lock());
  ASSERT_TRUE(gone("dialog.iapError"));

  // With it: called with the dialog instead, and the highlight stays.
  driver.advance(300);
  main->showHighlight(*row);
  // Only compared with null afterwards. The dialog has been removed by then, so the pointer must
  // not be followed.
  Scene* called = nullptr;
  double calledAt = 0;
  // The callback travels in the typed options, apart from the Json data. It writes to locals of
  // this test, which must therefore outlive the dialog.
  storyboard().showOverlay("dialog.iapError", {.data = Json::object(), .options = dialog::IapErrorOptions{.onComplete = [&](Scene& s) {
                                                   called = &s;
                                                   calledAt = rt.engine.nowMs();
                                                 }}});
  // Lets the entrance, finished by 520 ms, pass before the back key is pressed.
  driver.advance(600);
  driver.pressKey("back");
  const double backAt = rt.engine.nowMs();
  while (rt.engine.nowMs() - backAt < 600) rt.engine.step(1);
  ASSERT_TRUE(gone("dialog.iapError"));
  ASSERT_NE(called, nullptr);
  EXPECT_NEAR(calledAt - backAt, 300, 5);
  EXPECT_FALSE(highlightState(main)->isHighlightCancelling);
  EXPECT_TRUE(highlightState(main)->activeHighlight.lock());
}

// A loopback port that takes connections and never answers.
struct SilentPort {
  // Opened before the constructor body runs, which binds it.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  int port = 0;
  // The port in the address is left at 0, so the system picks a free one and getsockname() reads
  // it back. If any step fails, port stays 0 and the test stops on it. listen() alone is enough
  // for clients to connect; nothing accepts them or replies.
  SilentPort() {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 4) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0)
      port = ntohs(a.sin_port);
  }
  ~SilentPort() { ::close(fd); }
};

TEST_F(PurchaseDialogs, TheLockOverlaySwallowsTouchesTurnsItsGearAndGoesAway) {
  bool touched = false;
  auto under = std::make_shared<eng::Rect>(400, 800);
  // The assignment also gives the return value, so the listener reports the tap as handled.
  under->addListener("tap", [&](eng::Event&) { return touched = true; });
  eng::stage().insert(1, under);
  // Must live until the purchase has ended: closing the socket early would give a refused
  // connection instead of a silent one.
  SilentPort silent;
  ASSERT_GT(silent.port, 0);
  APP().url.iap = "http://127.0.0.1:" + std::to_string(silent.port) + "/";
  iap->timeouts.check = 0.6;  // the check goes unanswered until then
  bool bought = false;
  // buy() waits for its outcome inside the coroutine, so control comes back here while the
  // purchase is still running, and `bought` turns true only at its end.
  SYNC([&] {
    iap->buy("gem_120");
    bought = true;
  });
  rt.engine.step();
  rt.engine.step();
  ASSERT_TRUE(driver.exists("iapLock"));
  auto gear = driver.get("iapLock.gear");
  EXPECT_DOUBLE_EQ(gear->width(), 18);
  // The gear grows into place, from less than half its size now to full size 300 ms later.
  EXPECT_LT(gear->xScale(), 0.5);
  driver.advance(300);
  EXPECT_DOUBLE_EQ(gear->xScale(), 1);
  EXPECT_DOUBLE_EQ(driver.get("iapLock")->alpha(), 1);
  EXPECT_GT(gear->rotation(), 0);
  driver.tap(0, 0);
  EXPECT_FALSE(touched);
  for (int i = 0; i < 2000 && !bought; ++i) {
    // Waits for network activity while a request is open, so the loop does not use up its 2000
    // rounds before the check times out.
    if (eng::net::http().pending() > 0) eng::net::http().waitForActivity(100);
    rt.engine.step();
  }
  ASSERT_TRUE(bought);
  EXPECT_EQ(iap->event.code, 3);
  EXPECT_EQ(iap->event.errorTitle, "無法連線訂單伺服器");
  // The purchase has already returned while the overlay is still on the stage; 250 ms later it is
  // removed.
  EXPECT_TRUE(driver.exists("iapLock"));  // fading out
  driver.advance(250);
  EXPECT_FALSE(driver.exists("iapLock"));
  // Closes any dialog left after the failed purchase, which could otherwise take the last tap.
  storyboard().hideOverlay();
  driver.advance(1500);
  // The same tap at the same place as before. That it now arrives proves the first one was held
  // back by the overlay and did not just miss.
  driver.tap(0, 0);
  EXPECT_TRUE(touched);
}

}  // namespace
}  // namespace morvane::testing
