// "dialog.system.system": the settings screen "設定". A column of buttons (help, problem report,
// redeem codes or on iOS the notice inbox, rating, the question-set editor) and a column of on/off
// switches over the session's `sys`. Some labels count taps and open entries nobody is told about:
// the credits, the live-room password and, in test builds, three developer tools.
#include <array>
#include <regex>

#include "engine/core/device.hpp"
#include "engine/display/switch.hpp"
#include "lib/_APP.hpp"
#include "lib/_HTTP.hpp"
#include "lib/audioEx.hpp"
#include "lib/cowork.hpp"
#include "lib/dialogs.hpp"
#include "lib/facebookEx.hpp"
#include "lib/i18n.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/dialog/cellGrid.hpp"
#include "src/dialog/dialogs.hpp"
#include "src/dialog/panel.hpp"
#include "src/dialog/system/systemScreens.hpp"
#include "src/dialog/systemDialogs.hpp"
#include "src/ext/_USER/user_server.hpp"
#include "src/ui/fullscreenDialog.hpp"

namespace morvane::dialog {

namespace {

constexpr double kSlideMs = 300, kButtonGap = 44, kSwitchGap = 36;

struct SwitchRow {
  const char* label;
  // One key serves as the field in the session's `sys`, the tail of the label and switch ids, and
  // the case chosen in apply and fire, so renaming it means changing all of them.
  const char* key;
  int taps;        // releases of the label that fire its hidden entry; 0 for none
  bool testOnly;   // the entry fires only in test builds
};
// The hidden entries: "音樂" the credits, "震動" the password, then the three developer tools.
constexpr std::array<SwitchRow, 6> kRows{{{"音樂", "music", 15, false},
                                          {"音效", "sound", 0, false},
                                          {"震動", "vibrate", 5, false},
                                          {"對話", "chat", 5, true},
                                          {"廣告", "ad", 5, true},
                                          {"新版首頁", "home_v2", 5, true}}};

// Keeps what must outlast a single callback. The callbacks hold the scene weakly and reach this
// state through it; `chrome` is made once, while the other members are refilled by build before
// each entry.
class SettingsScene : public Scene {
 public:
  using Scene::Scene;
  std::shared_ptr<FullscreenDialog> chrome;
  std::shared_ptr<eng::Group> content;
  // Label releases so far, indexed like kRows.
  std::array<int, kRows.size()> counters{};
  std::array<std::shared_ptr<eng::Switch>, kRows.size()> switches{};
};

// An unset flag counts as a normal build, so the developer entries stay shut by default.
bool isTestBuild() { return APP().test.value_or(false); }

// The gate for the callbacks below: a tap during the slide in or out, or after the scene is gone,
// is dropped.
bool isShown(const std::weak_ptr<Scene>& weak) {
  auto s = weak.lock();
  return s && s->lifecycle == SceneDef::shown;
}

void open(const std::string& name, SceneParams params = {}) { storyboard().showOverlay(name, std::move(params)); }

// The language code as part of an address: only a plain code, else the default.
std::string helpLanguage() {
  const std::string lang = fieldText(USER().data().attrs.get("lang"));
  static const std::regex plain("[a-z_]{2,8}");
  // The whole text must match: "en" and "zh_tw" pass, while "pt-BR" or an empty text gives
  // "zh_tw".
  return std::regex_match(lang, plain) ? lang : "zh_tw";
}

// The access token may travel in the editor's address only over https or to this machine.
bool mayCarryToken(const std::string& base) {
  return base.rfind("https://", 0) == 0 || base.rfind("http://127.0.0.1", 0) == 0 || base.rfind("http://localhost", 0) == 0;
}

void openEditor() {
  playSound("click_3");
  const Json fbid = USER().data().attrs.get("fbid");
  std::optional<AccessToken> token;
  // The token is fetched only when the Facebook global exists and the player's stored id passes
  // its check; otherwise it stays unset and the login alert follows.
  if (globals().peek("_FACEBOOK") && Facebook::checkUserId(fbid)) token = FACEBOOK().getAccessToken();
  if (!token || token->token.empty()) {
    alert(_("必須先登入Facebook才能編輯自訂題庫"));
    return;
  }
  if (!mayCarryToken(APP().url.maker)) {
    ps("[settings] the editor's base is not secure; not opened");
    return;
  }
  HttpOptions opt{.url = APP().url.maker + "action/action_auth.php",
                  .method = "GET",
                  .data = Json{{"action", "login_from_device"}, {"fbid", fieldText(fbid)}, {"access_token", token->token}}};
  // The view below is given just `opt.url`, so the query fields must be written into it before
  // that line.
  buildQueryString(opt);
  WebViewOptions view{.title = "自訂題庫", .url = opt.url};
  // Closing the editor asks first. The callbacks hold the page weakly, since it may be gone by the
  // time the player answers.
  view.onClose = [](Scene& web) {
    std::weak_ptr<Scene> weak = web.self();
    confirm("", _("要離開自訂題庫編輯功能？"), std::nullopt,
            [weak] {
              if (auto w = weak.lock()) w->hide();
            },
            [weak] {
              // The player stays: the pressed close button is put back to normal so that it can be
              // used again. A page without the card or the button is left as it is.
              auto w = weak.lock();
              if (!w) return;
              auto card = std::dynamic_pointer_cast<eng::Group>(childById(*w, "dialog"));
              if (auto b = std::dynamic_pointer_cast<RoundButton>(card ? childById(*card, "btnClose") : nullptr)) b->reset();
            });
  };
  open("dialog.webView", {.options = view});
}

void openHelp() {
  playSound("click_3");
  open("dialog.webView", {.options = WebViewOptions{.title = "使用說明", .url = APP().url.help + helpLanguage() + "/"}});
}

// The effect of a switch whose state changed.
void apply(SettingsScene& s, const std::string& key, bool on) {
  // Runs after the new state is already in the session. "chat" and "ad" have no case here, as for
  // them storing the state is all that happens.
  if (key == "music" || key == "sound") {
    if (findAUDIO()) AUDIO().setEnabled(key, on);
    // Played after the sound was enabled, so the player hears that it is on; switching it off
    // stays silent.
    if (key == "sound" && on) playSound("click");
  } else if (key == "vibrate") {
    setVibrateEnabled(on);
    if (on) vibrate();
  } else if (key == "home_v2") {
    // Saved before the jump to "reload", so the new choice of home screen is stored before that
    // scene starts.
    SESSION().save();
    s.hide();
    storyboard().gotoScene("reload", {.effect = "fadeIn"}, {.data = Json{{"keep", {{"all", true}}}}});
  }
}

// A hidden entry whose count was reached.
void fire(SettingsScene& s, const std::string& key) {
  // Does not check for test builds itself; countTap does so before calling.
  if (key == "music") {
    alert(_("Morvane 製作團隊 2017"));
  } else if (key == "vibrate") {
    open("dialog.system.password");
  } else if (key == "chat") {
    SESSION().call("helper", "release_check");
    s.hide();
  } else if (key == "ad") {
    open("dialog.help");
    s.hide();
  } else if (key == "home_v2") {
    storyboard().gotoScene("simulator");
    s.hide();
  }
}

void countTap(SettingsScene& s, std::size_t i) {
  const SwitchRow& row = kRows[i];
  if (row.taps == 0) return;
  // With 5 taps, releases one to four end here, and the fifth goes on.
  if (++s.counters[i] < row.taps) return;
  // Reset before the build check, so in a normal build a developer label just starts counting
  // again, and a fired entry needs the full number of taps once more.
  s.counters[i] = 0;
  if (row.testOnly && !isTestBuild()) return;
  fire(s, row.key);
}

std::shared_ptr<eng::Group> columnButton(eng::Group& parent, const char* id, const std::string& text, double y,
                                         std::function<void()> onTap) {
  auto b = button(id, text, std::move(onTap));
  b->setY(y);
  parent.insert(b);
  return b;
}

// Runs before each entry and builds the column contents anew, so switches show the session's
// current state. The old group is removed first, or the two would lie on top of each other.
void build(SettingsScene& s) {
  if (s.content) s.content->removeSelf();
  s.content = std::make_shared<eng::Group>();
  s.content->setId("content");
  s.insert(s.content);
  // Taps from an earlier visit do not count towards a hidden entry.
  s.counters = {};
  std::weak_ptr<Scene> weak = s.self();
  // Wraps a button's action so that it runs only while the settings are shown.
  const auto tap = [weak](std::function<void()> fn) {
    return [weak, fn] {
      if (isShown(weak)) fn();
    };
  };

  auto buttons = std::make_shared<eng::Group>();
  buttons->setId("groupBtn");
  buttons->setX(-80);
  s.content->insert(buttons);
  // Five buttons centred on 0: -88, -44, 0, 44 and 88. Each `y += kButtonGap` moves on before its
  // button is placed.
  double y = -2 * kButtonGap;
  columnButton(*buttons, "btnHelp", _("使用說明"), y, tap(openHelp));
  columnButton(*buttons, "btnReport", _("問題回報"), y += kButtonGap, tap([] {
                 const SupportMail m = problemReport();
                 sendMail(m.subject, m.body);
               }));
  // One of the two takes the third place, so the buttons below keep their positions on both
  // platforms.
  if (eng::device().isIos())
    columnButton(*buttons, "btnMail", _("系統通知"), y += kButtonGap, tap([] { open("dialog.system.mail"); }));
  else
    columnButton(*buttons, "btnRedeem", _("兌換碼"), y += kButtonGap, tap([] { open("dialog.system.redeem"); }));
  columnButton(*buttons, "btnRating", _("給我們評價"), y += kButtonGap, tap([] { open("dialog.rating.rating_1"); }));
  columnButton(*buttons, "btnEditor", _("自訂題庫"), y += kButtonGap, tap(openEditor));

  auto column = std::make_shared<eng::Group>();
  column->setId("groupSwitch");
  column->setX(80);
  s.content->insert(column);
  const Session& session = SESSION();
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    const SwitchRow& row = kRows[i];
    // Centres the six rows on 0: row 0 lies at -90, row 5 at 90. Another row in kRows would need
    // 2.5 changed to half the last index.
    const double rowY = (static_cast<double>(i) - 2.5) * kSwitchGap;
    auto label = LABEL({.text = _(row.label), .align = "right",
                        .set = {.anchor = eng::Point{1, 0.5}, .x = -8, .y = rowY, .id = std::string("lbl_") + row.key, .parent = column.get()}});
    label->addListener("touch", [weak, i](eng::Event& e) {
      // Counts the end of a touch only, so one press adds one however many events it sends.
      auto* t = dynamic_cast<eng::TouchEvent*>(&e);
      if (t && t->phase == eng::TouchPhase::Ended && isShown(weak))
        countTap(static_cast<SettingsScene&>(*weak.lock()), i);
      return true;
    });
    const std::string key = row.key;
    auto sw = std::make_shared<eng::Switch>(eng::SwitchOptions{
        .x = 8 + eng::Switch::kWidth / 2, .y = rowY, .on = session.isSwitchOn(key), .onRelease = [weak, key](bool on) {
          if (!isShown(weak)) return;
          Session& session = SESSION();
          // A release that leaves the switch where it was has no effect: no sound, no vibration,
          // no reload.
          if (session.isSwitchOn(key) == on) return;
          // If `sys` is not a record, it is first filled with the defaults, so that writing one
          // key does not leave the others without a value.
          if (!session.sys.is_object()) session.sys = Session::defaultSwitches();
          // Written before apply, because the "home_v2" case saves the session at once.
          session.sys[key] = on;
          apply(static_cast<SettingsScene&>(*weak.lock()), key, on);
        }});
    sw->setId(std::string("sw_") + row.key);
    column->insert(sw);
    s.switches[i] = sw;
  }
  // Starts one screen height down and fully transparent; onEnter slides it up to 0 from there.
  s.content->setY(H());
  s.content->setAlpha(0);
}

}  // namespace

ScenePtr makeSettings() {
  auto scene = storyboard().newScene<SettingsScene>();
  scene->isAutoRemove = true;
  declareSound("click_3");
  declareSound("click");
  scene->chrome = std::dynamic_pointer_cast<FullscreenDialog>(
      UI({.options = Json{{"path", "ui.fullscreenDialog"}, {"id", "fullscreenDialog"}, {"title", _("設定")}}, .parent = scene.get()}));
  // The content is built here and not in the factory, so each entry gets fresh labels and switches
  // inside the same frame.
  scene->on("beforeEnter", [](Scene& base) { build(static_cast<SettingsScene&>(base)); });
  scene->on("onEnter", [](Scene& base) {
    auto& s = static_cast<SettingsScene&>(base);
    s.transition(s.content, {.y = 0, .alpha = 1, .time = kSlideMs, .easing = eng::easing::outQuad});
    // Holds the handler for as long as the slide lasts, so the profile below is removed only after
    // the settings are in place.
    WAIT(kSlideMs);
    // Closing the settings returns to the main scene, not to the profile.
    if (s.board().getScene("dialog.profile")) s.board().removeScene("dialog.profile");
  });
  scene->on("beforeExit", [](Scene& s) {
    s.board().wakeupScene("#main");
    // The switches other than "home_v2" change the session in memory only; this is where they are
    // stored.
    SESSION().save();
  });
  scene->on("onExit", [](Scene& base) {
    auto& s = static_cast<SettingsScene&>(base);
    s.transition(s.content, {.y = H(), .alpha = 0, .time = kSlideMs});
    // Outlasts the 300 ms slide by 100 ms, so the content is out of sight before the highlight
    // goes; with the wait below the exit takes about 500 ms.
    WAIT(400);
    if (ScenePtr top = s.board().getScene("#top")) top->hideHighlight();
    WAIT(100);
  });
  return scene;
}

// The names are those passed to `open` with "src." in front. The password, rating, help and web
// view dialogs opened above are not registered by this function.
void registerSettingsScreens() {
  registerSceneModule("src.dialog.system.system", makeSettings);
  registerSceneModule("src.dialog.system.redeem", makeRedeem);
  registerSceneModule("src.dialog.system.mail", makeInbox);
}

}  // namespace morvane::dialog
