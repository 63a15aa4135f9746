// "dialog.collection", the card of one owned piece (its picture in a glow, its name and its text),
// and "dialog.collectionExchange", the one-button notice with a gem under a sale light.
#include "lib/cowork.hpp"
#include "lib/i18n.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui_core.hpp"
#include "lib/uiEx.hpp"
#include "src/dialog/collectionList.hpp"
#include "src/dialog/panel.hpp"
#include "src/dialog/popup.hpp"

namespace morvane::dialog {

namespace {

constexpr double kCardW = 280, kCardH = 300, kPictureY = -50, kPictureSide = 120;

// Shared by both popups of this file: the exchange notice derives from it and uses the same popup,
// picture and `closing` flag.
class CardScene : public Scene {
 public:
  using Scene::Scene;
  Popup popup;
  std::shared_ptr<eng::Text> title;
  eng::DisplayPtr picture;
  // Set by the first close, so later taps are ignored; it is also set when there is no piece to
  // show.
  bool closing = false;
};

// The cast is unchecked, so this may be passed only scenes created as CardScene or a type derived
// from it.
void closeCard(Scene& base, bool withSound) {
  auto& s = static_cast<CardScene&>(base);
  if (s.closing) return;
  s.closing = true;
  if (withSound) playSound("click_2");
  s.hide();
}

}  // namespace

ScenePtr makeCollection() {
  auto scene = storyboard().newScene<CardScene>();
  scene->isAutoRemove = true;
  declareSound("click_2");

  scene->on("beforeEnter", [](Scene& base, const SceneParams& p) {
    auto& s = static_cast<CardScene&>(base);
    std::shared_ptr<data::CollectionRecord> piece;
    // The card refers to its list cell weakly. Options of another type or a cell that is already
    // gone leave `piece` null.
    if (const auto* card = std::any_cast<PieceCard>(&p.options))
      if (auto cell = card->cell.lock()) piece = cell->rowAs<data::CollectionRecord>();
    // Leaves before the popup is built, so its panel stays null; onEnter and onExit test the panel
    // for this case.
    if (!piece) {
      s.closing = true;
      s.hide();
      return;
    }
    // The backdrop closes without a sound, the button below with a click; both go through
    // closeCard.
    s.popup = buildPopup(s, whileShown(s, [](Scene& sc) { closeCard(sc, false); }));
    popupPlate(s.popup, kCardW, kCardH, "blue_3", "tb");
    eng::Group* panel = s.popup.panel.get();
    IMG(ImgOptions{.image = {.path = "img/ui/light/light_bank.png"},
                   .set = {.width = 180, .height = 180, .y = kPictureY, .blendMode = "add", .alpha = 0.5, .id = "glow", .parent = panel}});
    // A scale of zero or less counts as 1. A scale of 1.5 makes the picture 180 wide.
    const double scale = piece->pic.scale > 0 ? piece->pic.scale : 1;
    // The offset is added to the normal place: an offset of (4, 10) puts the picture at x = 4, y =
    // -40.
    const double dx = piece->pic.offset ? (*piece->pic.offset)[0] : 0, dy = piece->pic.offset ? (*piece->pic.offset)[1] : 0;
    s.picture = IMG(ImgOptions{.image = {.path = piece->pic.path},
                               .set = {.width = kPictureSide * scale, .height = kPictureSide * scale, .x = dx, .y = kPictureY + dy,
                                       .id = "picture", .parent = panel}});
    s.title = line(_(piece->name), 18, {1, 1, 0.8, 1});
    s.title->setId("title");
    s.title->setY(-kCardH / 2 + 20);
    panel->insert(s.title);
    auto desc = LABEL({.text = _(piece->desc), .width = kCardW - 40, .align = "left", .fontSize = 12,
                       .set = {.y = 62, .id = "desc", .parent = panel}});
    auto ok = button("btnYes", _("關閉"), whileShown(s, [](Scene& sc) { closeCard(sc, true); }));
    ok->setY(kCardH / 2 - 30);
    panel->insert(ok);
  });

  scene->on("onEnter", [](Scene& base) {
    auto& s = static_cast<CardScene&>(base);
    if (s.popup.panel) enterCard(s, s.popup, 0.6, s.title, s.picture);
  });
  scene->on("onExit", [](Scene& base) {
    auto& s = static_cast<CardScene&>(base);
    if (s.popup.panel) exitPopup(s, s.popup, 500);
  });
  // whileShown returns a callable, hence the second pair of parentheses. The key counts as handled
  // even when the close is ignored.
  scene->on("onAndroidBack", [](Scene& s) {
    whileShown(s, [](Scene& sc) { closeCard(sc, false); })();
    return true;
  });
  return scene;
}

namespace {

class ExchangeScene : public CardScene {
 public:
  using CardScene::CardScene;
  // The scene keeps its own copy, because the hooks and button callbacks read it long after
  // "beforeEnter" has returned.
  CollectionExchangeOptions o;
};

// With onYes set, the popup neither hides itself nor sets `closing`: the callback receives the
// scene and decides what happens to it. Without it, the first press closes and later ones are
// ignored.
void pressExchange(Scene& base) {
  auto& s = static_cast<ExchangeScene&>(base);
  if (s.closing) return;
  playSound("click_2");
  if (s.o.onYes) {
    s.o.onYes(s);
    return;
  }
  s.closing = true;
  s.hide();
}

// Typed options come first, then fields in the data override them one by one, but only with the
// right type: a number under "title" is ignored. The callbacks can come only from the typed
// options.
CollectionExchangeOptions exchangeOptions(const SceneParams& p) {
  CollectionExchangeOptions o;
  if (const auto* typed = std::any_cast<CollectionExchangeOptions>(&p.options)) o = *typed;
  if (!p.data.is_object()) return o;
  const auto text = [&](const char* key, std::string& into) {
    if (auto it = p.data.find(key); it != p.data.end() && it->is_string()) into = it->get<std::string>();
  };
  const auto flag = [&](const char* key, bool& into) {
    if (auto it = p.data.find(key); it != p.data.end() && it->is_boolean()) into = it->get<bool>();
  };
  text("title", o.title), text("desc", o.desc), text("msg", o.msg), text("btnTextYes", o.btnTextYes);
  text("bg", o.bg), text("bgDir", o.bgDir);
  flag("isAutoCancel", o.isAutoCancel), flag("isBackExit", o.isBackExit);
  return o;
}

}  // namespace

ScenePtr makeCollectionExchange() {
  auto scene = storyboard().newScene<ExchangeScene>();
  scene->isAutoRemove = true;
  declareSound("click_2");

  scene->on("beforeEnter", [](Scene& base, const SceneParams& p) {
    auto& s = static_cast<ExchangeScene&>(base);
    s.o = exchangeOptions(p);
    // A tap beside the panel counts as a press of the button, onYes included, but only with
    // isAutoCancel.
    s.popup = buildPopup(s, whileShown(s, [](Scene& sc) {
                           if (static_cast<ExchangeScene&>(sc).o.isAutoCancel) pressExchange(sc);
                         }));
    popupPlate(s.popup, kCardW, 240, s.o.bg, s.o.bgDir);
    eng::Group* panel = s.popup.panel.get();
    IMG(ImgOptions{.image = {.path = "img/ui/dialog/shop/bg_light_1.png"},
                   .set = {.width = 200, .height = 200, .y = -40, .blendMode = "add", .alpha = 0.7, .id = "light", .parent = panel}});
    IMG(ImgOptions{.image = {.path = "img/icon/gem.png"}, .set = {.width = 64, .height = 64, .y = -40, .id = "gem", .parent = panel}});
    s.picture = IMG(ImgOptions{.image = {.path = "img/ui/dialog/shop/confetti_1.png"},
                               .set = {.width = 90, .height = 90, .x = 80, .y = -70, .id = "sale", .parent = panel}});
    auto yes = button("btnYes", _(s.o.btnTextYes), whileShown(s, pressExchange));
    yes->setY(82);
    panel->insert(yes);
  });

  scene->on("onEnter", [](Scene& base) { {
    auto& s = static_cast<ExchangeScene&>(base);
    // This notice has no title object, so null is passed in its place, and the sale picture takes
    // the role of the card's picture.
    enterCard(s, s.popup, 0.6, nullptr, s.picture);
  } });

  scene->on("onExit", [](Scene& base) {
    auto& s = static_cast<ExchangeScene&>(base);
    s.transition(s.popup.panel, {.alpha = 0, .time = 300});
    s.transition(s.popup.bg, {.alpha = 0, .time = 300});
    // The fades of 300 ms end before onComplete runs, so the callback finds the popup already
    // invisible. When one is given, the top scene's highlight is not removed here.
    WAIT(300);
    if (s.o.onComplete) s.o.onComplete(s);
    else s.board().hideTopSceneHighlight();
    WAIT(200);
  });

  scene->on("onAndroidBack", [](Scene& base) {
    auto& s = static_cast<ExchangeScene&>(base);
    std::weak_ptr<Scene> weak = s.self();
    // The handler takes the same path as the button, including the checks in whileShown and
    // `closing`, and holds the scene weakly.
    return backKey(s.o.isBackExit, [weak] {
      if (auto live = weak.lock()) whileShown(*live, pressExchange)();
    });
  });
  return scene;
}

}  // namespace morvane::dialog
