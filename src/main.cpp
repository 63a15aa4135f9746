/*
 * Brings the app from process start to the point where the initialisation script takes over. The
 * modules are registered first, then the device is set up and the configuration built; what
 * follows reads or writes that configuration, so it cannot move ahead of it. Deep links from the
 * launch and from later system events pass one check and share one slot in the configuration. The
 * helper layer, the platform services, and the game and ad services load after that, and the
 * script runs last, at once or after a short delay.
 */
#include "src/main.hpp"

#include "engine/core/device.hpp"
#include "engine/core/timer.hpp"
#include "engine/display/group.hpp"
#include "engine/input/input.hpp"
#include "engine/services/libraries.hpp"
#include "lib/_APP.hpp"
#include "lib/_DS.hpp"
#include "lib/_HTTP.hpp"
#include "lib/_R.hpp"
#include "lib/audioEx.hpp"
#include "lib/fileSystem.hpp"
#include "lib/launchImage.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/kit.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_GS.hpp"
#include "src/_IAP.hpp"
#include "src/_INIT.hpp"
#include "src/data/data_sets.hpp"
#include "src/dialog/devPanels.hpp"
#include "src/dialog/releaseCheck.hpp"
#include "src/devScenes.hpp"
#include "src/dialog/match.hpp"
#include "src/dialog/match_dialogs.hpp"
#include "src/dialog/message.hpp"
#include "src/dialog/options.hpp"
#include "src/dialog/room_dialogs.hpp"
#include "src/dialog/systemDialogs.hpp"
#include "src/dialog/system/systemScreens.hpp"
#include "src/dialog/store.hpp"
#include "src/ext/ads/_ADS.hpp"
#include "src/friendList.hpp"
#include "src/home.hpp"
#include "src/intro.hpp"
#include "src/loading.hpp"
#include "src/login.hpp"
#include "src/ui/_STATUSBAR.hpp"
#include "src/ui/commonWidgets.hpp"
#include "src/ui/roomWidgets.hpp"
#include "src/ui/room/answerArea.hpp"
#include "src/ui/room/bg.hpp"
#include "src/ui/room/sides.hpp"
#include "src/fin/fin.hpp"
#include "src/room/room.hpp"
#include "src/dialog/sp.hpp"
#include "src/dialog/safes.hpp"
#include "src/dialog/news.hpp"
#include "src/dialog/unlock.hpp"
#include "src/dialog/tutor.hpp"
#include "src/ext/tutor/tutor_home.hpp"
#include "src/ext/tutor/tutor_scripts.hpp"
#include "src/dialog/announce.hpp"
#include "src/dialog/challengeList.hpp"
#include "src/dialog/lottery.hpp"
#include "src/stageList.hpp"
#include "src/ui/bossTalk.hpp"
#include "src/ui/lobby/waitingRoom.hpp"
#include "src/lobby/lobby.hpp"
#include "src/test/unittest/all.hpp"
#include "src/test/unittest/modules.hpp"
#include "src/dialog/avatarList.hpp"
#include "src/dialog/collectionList.hpp"
#include "src/dialog/skillList.hpp"
#include "src/dialog/loginFacebook.hpp"
#include "src/dialog/profile.hpp"
#include "src/dialog/showPlayer.hpp"
#include "src/dialog/boosterOffer.hpp"
#include "src/dialog/itemList.hpp"
#include "src/dialog/showBoss.hpp"
#include "src/ui/race/race.hpp"
#include "src/box/box.hpp"
#include "src/dialog/chestList.hpp"
#include "src/dialog/gemToCoin.hpp"

namespace morvane {

namespace {

// Where the status bar sits above this height (a tall iOS screen with a home indicator).
constexpr double kTallContentHeight = 690;

// The bar stays visible only on iOS above the limit: a content height of 812 shows it, while 667,
// or exactly 690, hides it. Other platforms hide it at any height.
void setStatusBar() {
  eng::Device& device = eng::device();
  if (device.isIos() && device.actualContentHeight() > kTallContentHeight) {
    device.setStatusBarHidden(false);
    device.setHomeIndicatorAutoHide(true);
  } else {
    device.setStatusBarHidden(true);
  }
}

// A rejected link leaves the one already kept, and a newer accepted link replaces it. It writes to
// APP(), so the configuration must exist before the first call.
void keepDeepLink(const std::string& url) {
  if (acceptDeepLink(url)) APP().deeplinkUrl = url;
}

// Step 9: the helper layer and what it loads, in its order.
void loadRuntimeCore() {
  loadHelperLayer();  // strict globals, `_TMP`, the screen globals and banner, the seed, the texts
  loadStoryboard();
  loadAudioEx();
  createScreenBlocker();
  // The local pointer is kept so that the snapshot folder can be set at the end of this function,
  // after `_FILE` has been published.
  auto files = std::make_shared<FILE>();
  declareGlobal("_FILE", files);
  loadR();
  loadHttp();  // the single request slot every sign-in, version check and account call waits on
  loadUiKit();
  // The data sets are added before `_DS` is declared, so nobody can find the global without them.
  // The pointer is moved, so `ds` must not be used afterwards.
  auto ds = std::make_shared<DS>();
  data::addGameDataSets(*ds);
  declareGlobal("_DS", std::move(ds));
  // The same name as the snapshot that runMain writes into APP().vars; the two have to change
  // together.
  files->setSnapshotDir("default");
}

// The store library is loaded before the purchase layer starts. Any OS name other than "ios" takes
// the Android pair.
void loadPlatformServices() {
  eng::PlatformLibraries& libraries = eng::platformLibraries();
  if (OS() == "ios") {
    libraries.load("ios.store");
    libraries.load("ios.gameNetwork");
  } else {
    libraries.load("android.store");
    libraries.load("android.gameServices");
  }
  loadIAP().init();
  libraries.load("social");
  libraries.load("analytics");
}

}  // namespace

// Judges length and encoding, not the scheme or the target. The loop takes one code point per
// pass: the lead byte tells how many continuation bytes follow, and their bits are gathered in
// `cp` for the range test. For E4 B8 AD, `cp` goes 0x4, 0x138, 0x4E2D, and `i` moves on by 3.
bool acceptDeepLink(std::string_view url) {
  if (url.empty() || url.size() > kMaxDeepLinkBytes) return false;
  std::size_t i = 0;
  while (i < url.size()) {
    // Unsigned, because a plain char may be negative for bytes from 0x80 up, and the range tests
    // below would then fail.
    const auto c = static_cast<unsigned char>(url[i]);
    int extra = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      // C2 is the lowest lead accepted, since C0 and C1 could encode just values below 0x80.
      // Two-byte forms therefore need no overlong test further down.
      extra = 1, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      // F4 can still lead to values above 0x10FFFF, which the later range test turns away.
      extra = 3, cp = c & 0x07;
    } else {
      // A continuation byte where a lead is due, C0, C1, or anything from F5 up.
      return false;
    }
    // The last continuation byte sits at i + extra, which must be inside the string. A lone C3 at
    // the end gives 0 + 1 >= 1 and is refused; C3 A9 gives 0 + 1 >= 2, which is false, and goes
    // on.
    if (i + extra >= url.size()) return false;  // cut short
    for (int k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(url[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: C3 A9 starts at 3 and becomes 3 * 64 + 0x29 = 0xE9.
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values beyond the last code point.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += extra + 1;
  }
  return true;
}

// runMain calls this before anything else, so names such as "src.login" can be loaded by the time
// the initialisation script runs.
void registerStartUpModules() {
  registerLoadingScene();
  registerIntroScene();
  registerReloginScene();
  registerReloadScene();
  registerStatusBarModule();
  registerCommonWidgets();
  registerRoomWidgets();
  registerRoomSideModules();
  registerRoomBackgroundModules();
  registerMatchOverlays();
  dialog::registerMessageDialogs();
  dialog::registerOptionPickers();
  dialog::registerRoomDialogs();
  dialog::registerStoreDialogs();
  registerAdsModules();
  dialog::registerSystemDialogs();
  registerRoomAnswerModules();
  registerHomeScenes();
  registerRoomScene();
  dialog::registerSuperpowerDialogs();
  dialog::registerDeveloperPanels();
  dialog::registerSafeDialogs();
  registerStageListModules();
  dialog::registerUnlockDialog();
  dialog::registerNewsDialogs();
  registerBossScreenWidgets();
  registerFriendListScene();
  registerWaitingRoomWidgets();
  registerLobbyScene();
  registerBoxScene();
  dialog::registerChestList();
  dialog::registerMatchDialogs();
  registerFinScene();
  unittest::registerSelfTestRunner();
  dialog::registerAvatarDialogs();
  dialog::registerCollectionDialogs();
  dialog::registerSkillDialogs();
  dialog::registerReleaseCheck();
  registerDeveloperScenes();
  dialog::registerBeatBossDialog();
  dialog::registerLevelUpDialog();
  dialog::registerLotteryDialog();
  dialog::registerChallengeListDialog();
  dialog::registerLoginFacebookDialog();
  dialog::registerProfileDialog();
  dialog::registerShowPlayerDialog();
  dialog::registerBossScreen();
  dialog::registerBoosterOffers();
  dialog::registerExchangeDialogs();
  registerRaceModules();
  dialog::registerSettingsScreens();
  dialog::registerTutorPresenter();
  tutor::registerHomeTutorials();
  tutor::registerTutorScripts();
  dialog::registerItemDialogs();
  unittest::registerSelfTestScenes();
}

void runMain(const MainOptions& options) {
  registerStartUpModules();
  setStatusBar();                                         // 1
  eng::device().setAudioSessionAmbient();                 // 2
  const eng::Device& device = eng::device();              // 3
  // Puts the stage's origin at the middle of the content area, so (0, 0) is the screen centre: for
  // 320 by 480 the stage sits at (160, 240).
  eng::stage().setPosition(device.contentWidth() / 2, device.contentHeight() / 2);
  AppConfig& app = options.settings ? loadApp(*options.settings) : loadApp();  // 4
  // Runs before `startup` is read, so a first scene chosen here decides both the launch image and
  // the delay of the script.
  if (options.configure) options.configure(app);
  keepDeepLink(eng::input().launchArgs().url);            // 5
  // Covers links that arrive while the app is running; the launch arguments above cover the one
  // that started it. Events of other types, or with an empty url, are ignored.
  eng::input().onSystem([](const eng::SystemEvent& e) {   // 6
    if ((e.type == "openUrl" || e.type == "applicationOpen") && !e.url.empty()) keepDeepLink(e.url);
  });
  if (app.startup == "loading") launchImage::create();    // 7
  eng::device().setBackgroundColor(0.145, 0.145, 0.192);  // 8
  loadRuntimeCore();                                      // 9
  // Assigns the whole record, so anything put into `vars` earlier is replaced.
  APP().vars = AppVars{.snapshot = "default", .testDid = std::nullopt};  // 10
  // A simulator has no platform libraries or purchase layer loaded, so code that runs there cannot
  // count on them.
  if (!IS_SIMULATOR()) loadPlatformServices();            // 11
  loadGS().init();                                        // 12
  loadADS().init();
  // With "loading" the script runs from a timer after runMain has returned; with any other first
  // scene it has already run when runMain returns.
  if (APP().startup == "loading")                         // 13
    eng::after(kInitDelayMs, [](const eng::TimerEvent&) { runInitScript(); });
  else
    runInitScript();
}

}  // namespace morvane
