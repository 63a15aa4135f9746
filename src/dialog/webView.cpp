// "dialog.webView": a web page or a local HTML file shown full screen with a title and "關閉". The
// platform's web view stands over the browser area once the page has slid in; the spinner turns
// until the first page has loaded or failed. "關閉" (and the back key) plays "click_2" and calls
// `onClose`, or closes; backdrop taps are swallowed. The web view is stopped and removed before the
// page slides out, since a native view would cover the animation. The address is logged and shown
// without its query, which may carry a token; an address whose query carries the social token is
// never offered to the system browser.
#include "engine/services/native.hpp"
#include "engine/services/web_view.hpp"
#include "lib/_APP.hpp"
#include "lib/cowork.hpp"
#include "lib/fileSystem.hpp"
#include "lib/i18n.hpp"
#include "lib/ui_core.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/dialog/band_dialog.hpp"
#include "src/dialog/panel.hpp"
#include "src/dialog/systemDialogs.hpp"
#include "src/ui/loading.hpp"

namespace morvane::dialog {

namespace {

constexpr double kSlideMs = 300, kBrowserMargin = 80, kBrowserRise = 15;

struct WebViewState {
  WebViewOptions opt;
  std::shared_ptr<eng::Rect> bg;
  std::shared_ptr<eng::Group> dialog;
  std::shared_ptr<Spinner> spinner;
  std::unique_ptr<eng::WebView> view;
  bool isFile = false;   // the address is a local file's full path
  bool settled = false;  // the first page has loaded or failed
};

WebViewOptions mergeWebViewOptions(const SceneParams& params) {
  WebViewOptions o = typedOptions<WebViewOptions>(params);
  const Json& d = params.data;
  takeText(d, "title", o.title);
  takeText(d, "url", o.url);
  takeText(d, "path", o.path);
  takeText(d, "dir", o.dir);
  return o;
}

// The local file of `path` in its directory kind (an unknown kind is the documents), else nothing.
std::optional<std::string> fileOf(const WebViewOptions& o) {
  if (!o.path) return std::nullopt;
  return fileLayer().getPath(*o.path, o.dir == "res" || o.dir == "tmp" ? o.dir : std::string("doc"));
}

// Whether the address's query holds the social network's token.
bool carriesAccessToken(const std::string& address) {
  const std::size_t q = address.find('?');
  if (q == std::string::npos) return false;
  std::size_t at = q + 1;
  while (at <= address.size()) {
    const std::size_t end = std::min(address.find('&', at), address.find('#', at));
    const std::string field = address.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (field.substr(0, field.find('=')) == "access_token") return true;
    if (end == std::string::npos || address[end] == '#') break;
    at = end + 1;
  }
  return false;
}

void pressClose(Scene& s, WebViewState& st) {
  if (s.lifecycle != SceneDef::shown) return;
  playSound("click_2");
  if (st.opt.onClose) return st.opt.onClose(s);
  s.hide();
}

void settle(WebViewState& st) {
  if (st.settled) return;
  st.settled = true;
  if (st.spinner) st.spinner->hide();
}

void build(Scene& s, WebViewState& st, const std::function<void()>& close) {
  const double w = W(), h = H();
  const double top = TOP(0, "safe"), bottom = BOTTOM(0, "safe");
  const double browserH = SAH() - kBrowserMargin, browserY = -kBrowserRise;
  const double browserTop = browserY - browserH / 2, browserBottom = browserY + browserH / 2;

  st.bg = backdrop();
  st.bg->setAlpha(0);
  s.insert(st.bg);

  auto dialog = std::make_shared<eng::Group>();
  dialog->setId("dialog");
  auto page = std::make_shared<eng::Rect>(w + 4, h + 4);
  page->setId("page");
  page->setFillColor({0.92, 0.92, 0.93, 1});
  page->addListener("touch", [](eng::Event&) { return true; });
  page->addListener("tap", [](eng::Event&) { return true; });
  dialog->insert(page);

  const bool showAddress = IS_SIMULATOR();
  // With the address under it, the title moves up and both shrink to share the strip.
  auto title = line(_(st.opt.title), showAddress ? 12 : 15, {0.2, 0.2, 0.25, 1});
  title->setId("title");
  title->setY(showAddress ? top + 8 : (top + browserTop) / 2);
  fitWidth(*title, w - 20);
  dialog->insert(title);

  for (const auto& [id, y] : {std::pair{"lineTop", browserTop - 1}, std::pair{"lineBottom", browserBottom + 1}}) {
    auto hairline = std::make_shared<eng::Rect>(w, 1);
    hairline->setId(id);
    hairline->setFillColor({0.7, 0.7, 0.72, 1});
    hairline->setY(y);
    dialog->insert(hairline);
  }
  auto browser = std::make_shared<eng::Rect>(w, browserH);
  browser->setId("browser");
  browser->setFillColor({0.3, 0.3, 0.32, 1});
  browser->setY(browserY);
  dialog->insert(browser);

  const double barY = (browserBottom + bottom) / 2;
  const ColorValue dark{0.35, 0.36, 0.4, 1};
  keptButton(dialog.get(), "btnClose", _("關閉"), 0, barY, close, dark);

  st.spinner = std::dynamic_pointer_cast<Spinner>(
      UI({.options = {{"path", "ui.loading"}, {"y", browserY}, {"id", "loading"}}, .parent = dialog.get()}));

  if (showAddress) {
    const std::string address = eng::withoutQuery(st.opt.url.value_or(""));
    auto shown = line(address, 7, {0.4, 0.4, 0.45, 1});
    shown->setId("address");
    shown->setY(top + 20);
    fitWidth(*shown, w - 20);
    dialog->insert(shown);
    if (!carriesAccessToken(st.opt.url.value_or(""))) {
      std::weak_ptr<Scene> weak = s.self();
      ROUND_BUTTON({.onRelease =
                        [weak](eng::TouchEvent&) {
                          auto live = weak.lock();
                          if (!live) return;
                          if (const WebViewOptions* o = webViewOptions(*live)) eng::native().openUrl(o->url.value_or(""));
                        },
                    .width = 100,
                    .height = 26,
                    .text = _("在瀏覽器顯示"),
                    .fontSize = 12.0,
                    .bg = dark,
                    .set = {.x = w / 2 - 55, .y = barY, .id = "btnBrowser", .parent = dialog.get()}});
    }
  }

  dialog->setY(h);  // below the screen until the entry slides it up
  s.insert(dialog);
  st.dialog = dialog;
}

void openView(WebViewState& st, const std::weak_ptr<WebViewState>& held) {
  const double browserH = SAH() - kBrowserMargin;
  const double left = CX() - W() / 2, top = CY() - kBrowserRise - browserH / 2;
  auto settleHeld = [held] {
    if (auto live = held.lock()) settle(*live);
  };
  st.view = std::make_unique<eng::WebView>(
      left, top, W(), browserH,
      eng::WebViewEvents{.loaded = [settleHeld](const std::string&) { settleHeld(); },
                         .error = [settleHeld](const std::string&, const std::string&) { settleHeld(); }});
  if (st.isFile) st.view->loadFile(*st.opt.url);
  else st.view->load(*st.opt.url);
  if (st.spinner && !st.settled) st.spinner->show(_("載入中"));
}

}  // namespace

const WebViewOptions* webViewOptions(const Scene& dialog) { return std::any_cast<WebViewOptions>(&dialog.opt.options); }

ScenePtr makeWebView() {
  ScenePtr scene = storyboard().newScene();
  scene->isAutoRemove = true;
  auto state = std::make_shared<WebViewState>();
  declareSound("click_2");

  scene->on("beforeEnter", [state](Scene& s, const SceneParams& p) {
    state->opt = mergeWebViewOptions(p);
    const std::optional<std::string> file = fileOf(state->opt);
    state->isFile = file.has_value();
    if (file) state->opt.url = *file;
    else if (!state->opt.url || state->opt.url->empty()) state->opt.url = APP().url.api + "help/zh_tw/";
    s.opt.options = state->opt;
    if (!s.opt.data.is_object()) s.opt.data = Json::object();
    s.opt.data["url"] = *state->opt.url;
    logText("[webView] url:" + eng::withoutQuery(*state->opt.url));
    std::weak_ptr<Scene> weak = s.self();
    std::weak_ptr<WebViewState> held = state;
    build(s, *state, [weak, held] {
      auto live = weak.lock();
      auto st = held.lock();
      if (live && st) pressClose(*live, *st);
    });
  });
  scene->on("onEnter", [state](Scene& s) {
    s.transition(state->bg, {.alpha = 0.6, .time = kSlideMs});
    s.transition(state->dialog, {.y = 0, .time = kSlideMs, .easing = eng::easing::outQuad});
    WAIT(kSlideMs);
    openView(*state, state);
  });
  scene->on("onExit", [state](Scene& s) {
    if (auto view = std::move(state->view)) {
      view->stop();
      view->remove();
    }
    s.transition(state->dialog, {.y = H(), .time = kSlideMs});
    s.transition(state->bg, {.alpha = 0, .time = kSlideMs});
    WAIT(kSlideMs);
  });
  scene->on("onAndroidBack", [state](Scene& s) {
    pressClose(s, *state);
    return true;
  });
  return scene;
}

}  // namespace morvane::dialog
