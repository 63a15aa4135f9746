/*
 * Builds the frame around a full-screen dialog and moves it in and out with its scene. The
 * constructor at the end places everything at rest, finds the owning scene and registers the
 * chrome with the storyboard, which then calls `onEnter` and `onExit`. `onEnter` moves the parts
 * to their starting points and back to `yTop` and `yButton`, so both must be set first. Backdrop
 * taps and the back key go through the close button, whose release calls `close`. `onFinalize`
 * takes the registration back.
 */
#include "src/ui/fullscreenDialog.hpp"

#include "engine/display/text.hpp"
#include "lib/display.hpp"
#include "lib/i18n.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/dialog/panel.hpp"
#include "src/ui/loading.hpp"

namespace morvane {

namespace {

constexpr const char* kModule = "src.ui.fullscreenDialog";
constexpr const char* kBackdrop = "img/bg/b4.jpg";
constexpr const char* kGear = "img/icon/gear.png";

// `contains` has to come first: `[]` on a const Json must not be used with a key that isn't there.
// A value that isn't a string gives the fallback too.
std::string textOr(const Json& o, const char* key, const std::string& fallback) {
  return o.contains(key) && o[key].is_string() ? o[key].get<std::string>() : fallback;
}

// A wide screen is one whose pixel height over pixel width is below 1.5.
double restingTop() { return TOP(IS_WIDE_SCREEN() ? 20 : 40, "safe"); }
// Only a screen that isn't wide and is higher than 550 gets 210: a height of 568 gives 210, one of
// 480 gives 200.
double restingButton() { return IS_WIDE_SCREEN() ? 200 : H() > 550 ? 210 : 200; }

}  // namespace

void setQuickShow(Scene& scene, bool quick) { objectData(scene).attr["isQuickShow"] = quick; }

bool isQuickShow(const Scene& scene) {
  // A scene without data, without an attribute object or without the mark counts as not quick.
  // `value` throws on anything but an object, hence the check before it.
  const ObjectData* d = findObjectData(scene);
  return d && d->attr.is_object() && d->attr.value("isQuickShow", false);
}

void FullscreenDialog::update() {
  // Casting a null pointer gives null, so a title bar without a wallet needs no check of its own,
  // and neither does a widget that can't be refreshed.
  if (auto* wallet = dynamic_cast<HasResourceUpdate*>(smallGemCoin.get())) wallet->update();
}

void FullscreenDialog::setMsg(const std::string& text) {
  // The label is made on the first call and only gets a new text afterwards. It is a child of
  // `title`, which must exist by then. Its anchor is the bottom right corner, so a longer text
  // grows to the left.
  if (lblMsg) return lblMsg->setText(text);
  lblMsg = LABEL({.text = text,
                  .align = "right",
                  .fontSize = getFontSize() - 4,
                  .color = "#ffffff",
                  .set = {.anchor = eng::Point{1, 1}, .x = RIGHT(10), .y = 12, .alpha = 0.6, .id = "lblMsg",
                          .parent = title.get()}});
}

void FullscreenDialog::onEnter(Scene& scene) {
  const double h = H();
  // The mark is read here, so the owner must have set it by its `beforeEnter`; set later, it has
  // no effect on this entry.
  if (isQuickShow(scene)) {
    bgbg->setAlpha(1);
    bg->setAlpha(1);
    title->setAlpha(1);
    title->setY(yTop);
    btnClose->setY(yButton);
    return;
  }
  bgbg->setAlpha(0);
  bg->setAlpha(0);
  transition::play(bgbg, TransitionParams{.alpha = 1, .time = kEnterMs, .easing = eng::easing::outQuad});
  transition::play(bg, TransitionParams{.alpha = 1, .time = kEnterMs, .easing = eng::easing::outQuad});
  // A transition runs from the present value, so each part is put at its start first: the title
  // half a screen up, the button at y = h, below the screen.
  title->setY(-h / 2);
  title->setAlpha(0);
  transition::play(title, TransitionParams{.y = yTop, .alpha = 1, .time = kSlideMs, .easing = eng::easing::outQuad});
  btnClose->setY(h);
  transition::play(btnClose, TransitionParams{.y = yButton, .time = kSlideMs, .easing = eng::easing::outQuad});
}

void FullscreenDialog::onExit(Scene&) {
  const double h = H();
  // The band lets go of touches at once, not at the end of the 500 ms fade, so it doesn't block
  // what lies under a dialog that is leaving.
  rectHit->setVisible(false);
  rectHit->setHitTestable(false);
  objectData(*rectHit).swallowsTouches = false;
  transition::play(bgbg, TransitionParams{.alpha = 0, .time = kExitMs, .easing = eng::easing::outQuad});
  transition::play(bg, TransitionParams{.alpha = 0, .time = kExitMs, .easing = eng::easing::inQuad});
  transition::play(title, TransitionParams{.y = -h / 2, .alpha = 0, .time = kSlideMs, .easing = eng::easing::outQuad});
  transition::play(btnClose, TransitionParams{.y = h / 2, .time = kSlideMs, .easing = eng::easing::outQuad});
}

void FullscreenDialog::close() {
  dialog::playSound("click_2");
  // The owner is held weakly and may be gone, or may never have been found; then the sound is all
  // that happens.
  ScenePtr scene = owner.lock();
  if (!scene) return;
  // An owner with this handler decides for itself whether and when to hide; nothing here hides it
  // afterwards.
  if (scene->hasHandler("onFullscreenDialogClose")) scene->trigger("onFullscreenDialogClose");
  else scene->hide();
}

void FullscreenDialog::onFinalize() {
  // The counterpart of `registerAutoTrigger` in the constructor, skipped when there is no
  // storyboard.
  if (Storyboard* board = findStoryboard()) board->removeAutoTrigger(this);
}

void registerFullscreenDialogModule() {
  registerModule(kModule, [] {
    return std::any(UiConstructor([](UiRecord& record) -> eng::DisplayPtr {
      const Json& o = record.options;
      const double w = W(), h = H();
      auto chrome = std::make_shared<FullscreenDialog>();
      chrome->yTop = restingTop();
      chrome->yButton = restingButton();
      // The handlers below are stored in children of the chrome. A strong pointer in them would
      // make a cycle, and the chrome would never be freed.
      std::weak_ptr<FullscreenDialog> weak = chrome;

      auto bgbg = std::make_shared<eng::Rect>(w, h);
      bgbg->setId("bgbg");
      bgbg->setFillColor({0, 0, 0, 1});
      chrome->insert(bgbg);
      chrome->bgbg = bgbg;
      // Triggers the button instead of calling `close`, so a tap on the backdrop takes the same
      // way as a press. `btnClose` is made further down, which is fine because it is read only at
      // the tap. Returning true marks the touch as handled.
      auto pressClose = [weak](eng::TouchEvent&) {
        if (auto self = weak.lock()) self->btnClose->trigger();
        return true;
      };
      chrome->bg = IMG(ImgOptions{.image = {.texture = ImgTexture(kBackdrop)},
                                  .set = {.width = w, .height = h, .onRelease = pressClose, .id = "bg",
                                          .parent = chrome.get()}});
      if (!chrome->bg) {  // no backdrop art: a dark plate takes its place and its taps
        chrome->bg = RECT({.set = {.width = w, .height = h, .fillColor = {0.1, 0.1, 0.14}, .onRelease = pressClose,
                                   .id = "bg", .parent = chrome.get()}});
      }

      auto bar = std::make_shared<eng::Group>();
      bar->setId("title");
      bar->setY(chrome->yTop);
      chrome->insert(bar);
      chrome->title = bar;
      RECT({.set = {.width = w, .height = 1, .y = 14, .fillColor = "#ffffff", .alpha = 0.15, .id = "line", .parent = bar.get()}});
      IMG(ImgOptions{.image = {.texture = ImgTexture(kGear)},
                     .set = {.width = 12, .height = 12, .x = LEFT(20), .id = "gear", .parent = bar.get()}});
      chrome->titleLabel = LABEL({.text = _(textOr(o, "title", "")),
                                  .align = "left",
                                  .fontSize = getFontSize() + 5,
                                  .color = "#ffffff",
                                  .set = {.anchor = eng::Point{0, 0.5}, .x = LEFT(30), .id = "lblTitle", .parent = bar.get()}});
      if (o.value("smallGemCoin", false)) {
        chrome->smallGemCoin = UI({.options = {{"path", "ui.smallGemCoin"}, {"noShowShop", o.value("noShowShop", false)},
                                               {"id", "smallGemCoin"}, {"y", -9}},
                                   .parent = bar.get()});
      }

      // With `yTop` -240 and `yButton` 210 the band is 420 high and centred at -23, so it reaches
      // from -233 to 187, just short of the button's upper edge at 187.5.
      const double band = chrome->yButton - chrome->yTop - 30;
      // Lies above the backdrop and takes touches although its alpha is 0, thanks to
      // `isHitTestable`. Without it a tap between the dialog's contents would reach the backdrop
      // and close the dialog.
      chrome->rectHit = RECT({.set = {.width = w, .height = band, .y = chrome->yTop / 2 + 97, .alpha = 0,
                                      .isHitTestable = true, .noTouch = true, .id = "rectHit", .parent = chrome.get()}});

      // The icon may be null when its picture can't be made; the button is then built without one.
      eng::DisplayPtr icon = makeImage(ImgSource{.texture = ImgTexture(textOr(o, "iconButtonClose", "img/icon/yes.png"))});
      if (icon) icon->setSize(12, 12);
      chrome->btnClose = ROUND_BUTTON({.onRelease = [weak](eng::TouchEvent&) {
                                         if (auto self = weak.lock()) self->close();
                                       },
                                       .isAutoCancel = false,
                                       .width = 150,
                                       .height = 45,
                                       .text = _(textOr(o, "textButtonClose", "關閉")),
                                       .icon = icon,
                                       .set = {.y = chrome->yButton, .id = "btnClose", .parent = chrome.get()}});

      if (chrome->btnClose->icon) {  // the icon just left of the text
        // Measures the button's own text in its own font and size, as the width depends on the
        // language. A text 40 wide puts the icon at -30; being 12 wide, it ends 4 before the text.
        const eng::Text measure(eng::TextStyle{.text = chrome->btnClose->getText(), .font = chrome->btnClose->label->style().font,
                                               .size = chrome->btnClose->label->style().size});
        chrome->btnClose->icon->setX(-measure.width() / 2 - 10);
      }
      // Comes after the title bar is built, since `setMsg` hangs its label there.
      if (o.contains("msg") && o["msg"].is_string()) chrome->setMsg(_(o["msg"].get<std::string>()));

      // Without a given parent the default one decides the owner. If no scene is found, the chrome
      // still shows but follows no scene events.
      ScenePtr scene = owningScene(record.parent ? record.parent : defaultParent());
      chrome->owner = scene;
      if (scene) {
        scene->board().registerAutoTrigger({"beforeEnter", "onEnter", "onExit", "onAndroidBack"}, chrome, scene);
        // The back key is the close button's: an owner without its own back handler still consumes it.
        if (!scene->hasHandler("onAndroidBack")) scene->on("onAndroidBack", [](Scene&) { return true; });
      }
      return chrome;
    }));
  });
}

}  // namespace morvane
