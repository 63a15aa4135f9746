// "dialog.unfinishedGame": the result of a stage match that was abandoned mid-way. Before it shows,
// the loss booked when that match began is applied to the player record (the buffs' charges, the
// coins, the booking emptied, saved, uploaded without waiting, the server's match lock released);
// then it shows the coins lost and the opponent's best run. "確認" and the back key close it.
#include "lib/cowork.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "lib/ui_core.hpp"
#include "lib/uiEx.hpp"
#include "src/dialog/band_dialog.hpp"
#include "src/dialog/match_dialogs.hpp"
#include "src/dialog/panel.hpp"
#include "src/home.hpp"
#include "src/ui/itemLabel.hpp"

namespace morvane::dialog {

namespace {

constexpr double kPanelHeight = 210, kFaceSize = 32;

struct UnfinishedState {
  UnfinishedBooking booking;
  bool closing = false;
  std::shared_ptr<eng::Rect> bg;
  std::shared_ptr<eng::Group> dialog;
  std::shared_ptr<Label> title;
  eng::DisplayPtr msg, face;
};

// The booking applied, in the order the record expects. The unlock's reply is awaited and not
// checked: the loss stands whatever the server says.
void applyBooking(const UnfinishedBooking& b) {
  for (const char* buff : {"useBuffScore", "useBuffCoin", "useBuffExp", "useBuffDrop"})
    portUser(buff, Json::array({0}));
  portUser("add", Json::array({Json{{"coin", b.lose}}}));
  portUser("setGame", Json::object());
  portUser("save");
  portUser("upload", true);
  portUser("unlock");
}

void close(Scene& s, UnfinishedState& st) {
  if (st.closing || s.lifecycle > SceneDef::shown) return;
  st.closing = true;
  playSound("click_2");
  s.hide();
}

void build(Scene& s, const std::shared_ptr<UnfinishedState>& st) {
  auto rootPtr = dialogRoot(s, "dialog.unfinishedGame");
  eng::Group& root = *rootPtr;
  const auto ok = pressOf(s, st, &close);
  st->bg = backdrop();
  st->bg->setAlpha(0);
  root.insert(st->bg);
  st->dialog = std::make_shared<eng::Group>();
  st->dialog->setId("dialog");
  st->dialog->insert(band(kPanelHeight, "skies", "tb_lr"));
  root.insert(st->dialog);
  st->face = picture("img/head/anger.png", kFaceSize, kFaceSize);
  st->face->setId("face");
  st->face->setAlpha(0);
  st->face->setY(-kPanelHeight / 2 + 10);
  st->dialog->insert(st->face);
  st->title = LABEL({.text = _("上次未完成的比賽結果"), .fontSize = getFontSize() + 4, .color = "#ffc",
                     .set = {.x = W(), .y = -50, .id = "title", .parent = st->dialog.get()}});
  st->msg = UI({.options = Json{{"path", "ui.itemLabel"}, {"id", "msg"}, {"y", -12}}, .parent = st->dialog.get()});
  if (auto label = std::dynamic_pointer_cast<ItemLabel>(st->msg))
    label->update(ItemLabelOptions{.rs = Json{{"coin", st->booking.lose}}, .mode = "list", .title = _("損失金幣:")});
  if (st->msg) st->msg->setAlpha(0);
  auto combo = std::make_shared<eng::Group>();
  combo->setId("groupCombo");
  combo->setY(26);
  auto box = std::make_shared<eng::RoundedRect>(136, 20, 6);
  box->setFillColor(*engColorOf(ColorValue("#80350A")));
  combo->insert(box);
  auto value = LABEL({.text = _F("對手連續答對 %i 題", st->booking.comboMax), .fontSize = getFontSize() - 2,
                      .set = {.parent = nullptr}});
  value->setId("value");
  fitWidth(*value, 130);
  combo->insert(value);
  st->dialog->insert(combo);
  iconButton(*st->dialog, "btnYes", _("確認"), "img/icon/yes.png", 0, 72, ok, 110, 34);
  st->dialog->setScale(2.5, 2.5);
  st->dialog->setAlpha(0);
}

}  // namespace

ScenePtr makeUnfinishedGame() {
  ScenePtr scene = storyboard().newScene();
  scene->isAutoRemove = true;
  for (const char* sound : {"click_2", "impact"}) declareSound(sound);
  auto st = std::make_shared<UnfinishedState>();
  scene->on("beforeEnter", [st](Scene& s, const SceneParams& p) {
    st->booking = unfinishedBooking(p.data);
    st->closing = false;
    build(s, st);
    applyBooking(st->booking);
  });
  scene->on("onEnter", [st](Scene& s) {
    s.transition(st->bg, {.alpha = 0.7, .time = 500, .easing = eng::easing::outQuad});
    s.transition(st->dialog, {.alpha = 1, .xScale = 1, .yScale = 1, .time = 300, .easing = eng::easing::outQuad});
    WAIT(200);
    s.transition(st->title, {.x = 0, .time = 300, .easing = eng::easing::outQuad});
    if (st->msg) s.transition(st->msg, {.alpha = 1, .time = 300});
    bounceIcon(st->face, -80);  // settles 90 above the panel's centre
    WAIT(300);
    playSound("impact");
  });
  scene->on("onExit", [st](Scene& s) {
    s.transition(st->dialog, {.y = -H() / 2, .alpha = 0.2, .time = 300, .easing = eng::easing::inQuad});
    s.transition(st->bg, {.alpha = 0, .time = 500});
    WAIT(500);
    if (auto home = storyboard().getScene("home"))
      if (auto* tiles = dynamic_cast<HomeScene*>(home.get())) tiles->updateTile();
  });
  scene->on("onAndroidBack", [st](Scene& s) {
    close(s, *st);
    return true;
  });
  return scene;
}

}  // namespace morvane::dialog
