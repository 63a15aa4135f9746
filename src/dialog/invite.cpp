// "dialog.invite": the form that invites one friend to a two-player match for a prize. The two
// players face each other over three prize cards; "送出邀請" asks the game server's invite service
// and tells how it went. Shown with the friend's record {uid, name, fbid, avatar (a numeric id)}.
#include "lib/_DS.hpp"
#include "lib/i18n.hpp"
#include "lib/ui/_EMITTER.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "lib/helpers.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"
#include "lib/ui_core.hpp"
#include "src/data/avatar.hpp"
#include "src/data/item.hpp"
#include "src/dialog/message.hpp"
#include "src/dialog/panel.hpp"
#include "src/dialog/room_dialogs.hpp"
#include "src/dialog/room_ports.hpp"
#include "src/ui/fullscreenDialog.hpp"
#include "src/ui/picture.hpp"

namespace morvane::dialog {

namespace {

// Lays out the invite form and sends the invite, with an InviteState shared by the scene's
// handlers. makeInvite() creates the surrounding chrome at once; beforeEnter stores the friend's
// record and has build() make the players, cards and button, which onEnter slides into place and
// onExit slides away. send() does the request in a task that reports through an alert and then
// hides the form. build() has to come before startFlares(), which takes its positions from the
// finished cards.
constexpr const char* kBags[] = {"chest_free", "chest_1", "chest_5"};
constexpr double kCardWidth = 88, kCardHeight = 112, kSlideMs = 300;
const std::string kInviting = "inviting";  // the status of a sent invite, as the server keeps it

// The scene's handlers own this state. Callbacks of the cards and the send button hold it weakly,
// because the state owns those widgets in turn and a strong pointer would close a cycle that is
// not freed.
struct InviteState {
  Json friendRecord = Json::object();
  std::shared_ptr<FullscreenDialog> chrome;
  std::shared_ptr<eng::Group> content;
  std::shared_ptr<PictureFrame> me, rival;
  std::vector<std::shared_ptr<eng::Group>> cards;
  std::shared_ptr<eng::Rect> frame;
  std::vector<std::shared_ptr<EmitterWidget>> flares;
  int selected = 1;
  // Set by send() and not set back, so one form sends at most one invite, whether it succeeds or
  // fails.
  bool sending = false;
  TaskRef task;
};

// Ids may come as text or numbers: 123 and "123" both give "123". Null and other types give an
// empty string, so a missing field does not throw.
std::string textOf(const Json& v) { return v.is_string() ? v.get<std::string>() : v.is_number() ? v.dump() : ""; }

// The friend's avatar row by its numeric id, else the row "giveup".
std::shared_ptr<data::AvatarRecord> friendAvatar(const Json& id) {
  DS& ds = singleton<DS>("_DS");
  const auto giveup = data::findAvatar(ds, "giveup");  // also loads the set
  std::optional<double> n;
  if (id.is_number()) n = id.get<double>();
  else if (id.is_string()) n = toNumber(id);
  // The range is tested before the cast because converting a double that does not fit an int is
  // undefined. "12" looks up row 12, and 7.9 is cut to 7; 0, NaN and a number above a million fall
  // through to "giveup".
  if (n && *n >= 1 && *n <= 1e6)
    if (auto row = std::dynamic_pointer_cast<data::AvatarRecord>(ds.get("avatar", static_cast<int>(*n)))) return row;
  // Can itself be null when the set has no such row, which is why callers test the result before
  // reading its code.
  return giveup;
}

// Makes one prize card as a round button. The index counts from 1, and (index - 2) * 98 puts the
// three cards at x = -98, 0 and 98. The press hands the index on to onPick, so the card knows
// nothing of the selection.
std::shared_ptr<eng::Group> card(int index, const std::string& code, std::function<void(int)> onPick) {
  auto g = ROUND_BUTTON({.onRelease = [onPick, index](eng::TouchEvent&) { onPick(index); },
                         .width = kCardWidth,
                         .height = kCardHeight,
                         .text = "",
                         .bg = ColorValue{1, 1, 1, 0.12},
                         .bgPress = ColorValue{1, 1, 1, 0.35},
                         .set = {.x = (index - 2) * (kCardWidth + 10), .id = "card" + std::to_string(index)}});
  auto pic = picture("img/item/" + code + ".png", 56, 56);
  pic->setPosition(0, -22);
  g->insert(pic);
  // The item row may be absent; the card then shows the bare code as its name and no price.
  const auto item = data::findItem(singleton<DS>("_DS"), code);
  LABEL({.text = item ? _(item->name) : code, .fontSize = 12.0, .set = {.y = 20, .id = "name", .parent = g.get()}});
  // The gem price: a bag without one shows no line.
  if (item && item->price && item->price->gem > 0)
    LABEL({.text = "@ " + numberToText(item->price->gem), .fontSize = 12.0, .color = ColorValue{1, 0.9, 0.4},
           .set = {.y = 40, .id = "price", .parent = g.get()}});
  return g;
}

void send(Scene& s, InviteState& st) {
  // The flag is set before the task starts, so a second tap while the request is under way is
  // ignored, as is a tap during the slides.
  if (st.sending || s.lifecycle != SceneDef::shown) return;
  st.sending = true;
  // The task keeps a weak scene and its own copy of the friend's record, so a request under way
  // neither keeps the form alive nor reads its state after it is gone.
  std::weak_ptr<Scene> weak = s.self();
  const Json f = st.friendRecord;
  st.task = SYNC(
      [weak, f] {
        const Json user = roomUser();
        const auto avatar = friendAvatar(f.value("avatar", Json()));
        // This record travels as text in the request's "data" field. The two names are also sent
        // beside it at the top level, taken from here so that both places agree.
        const Json data{{"reward", 1},
                        {"bet", 0},
                        {"p1name", user.value("name", Json(""))},
                        {"p1fbid", user.value("fbid", Json(""))},
                        {"p1avatar", user.value("avatar", Json(""))},
                        {"p2name", textOf(f.value("name", Json()))},
                        {"p2fbid", textOf(f.value("fbid", Json()))},
                        {"p2avatar", avatar ? avatar->code : "giveup"}};
        const HttpEvent e = roomSetInvite(Json{{"mode", 2},
                                               {"status", kInviting},
                                               {"p1", user.value("uid", Json(""))},
                                               {"p2", textOf(f.value("uid", Json()))},
                                               {"p1name", data["p1name"]},
                                               {"p2name", data["p2name"]},
                                               {"data", data.dump()}});
        // Either flag counts as a failure and shows the event's own title and message. The alert
        // goes through the storyboard, so it does not need the form to exist.
        if (e.isError || e.isFailed)
          storyboard().showOverlay("dialog.alert", SceneParams{.data = Json{{"title", e.errorTitle},
                                                                            {"msg", e.errorMsg},
                                                                            {"icon", "img/head/dizzy.png"}}});
        else
          storyboard().showOverlay("dialog.alert", SceneParams{.data = Json{{"title", _("邀請已送出")},
                                                                            {"msg", _("請耐心等待")},
                                                                            {"icon", "img/head/happy.png"}}});
        // The form closes after a failure too; trying again means opening it anew.
        if (auto live = weak.lock()) live->hide();
      },
      "dialog.invite:send");
}

void build(Scene& s, InviteState& st, std::weak_ptr<InviteState> held) {
  std::weak_ptr<Scene> weak = s.self();
  st.content = std::make_shared<eng::Group>();
  st.content->setId("content");
  s.insert(st.content);
  // Every row hangs on y0: the prize label 95 below it, the cards 175 and the button 275. Without
  // the chrome it falls back to -150.
  const double y0 = st.chrome ? st.chrome->yTop + 90 : -150;

  const Json user = roomUser();
  // The cast gives null when the created widget is not a PictureFrame, hence the tests on me and
  // rival here and in the slide handlers.
  st.me = std::dynamic_pointer_cast<PictureFrame>(
      UI({.options = Json{{"path", "ui.picture"}, {"img", Json{{"fbid", user.value("fbid", Json())}, {"avatar", user.value("avatar", Json())}}},
                          {"name", user.value("name", Json(""))}},
          .parent = st.content.get()}));
  const auto avatar = friendAvatar(st.friendRecord.value("avatar", Json()));
  st.rival = std::dynamic_pointer_cast<PictureFrame>(
      UI({.options = Json{{"path", "ui.picture"},
                          {"img", Json{{"fbid", st.friendRecord.value("fbid", Json())}, {"avatar", avatar ? avatar->code : "giveup"}}},
                          {"name", textOf(st.friendRecord.value("name", Json()))}},
          .parent = st.content.get()}));
  if (st.me) {
    st.me->setId("p1");
    // The resting x of -85, and 85 for the rival, is written again in onEnter and onExit. Change
    // them together, or the slide ends away from the place set here.
    st.me->setPosition(-85, y0);
  }
  if (st.rival) {
    st.rival->setId("p2");
    st.rival->setPosition(85, y0);
  }
  LABEL({.text = _("VS"), .fontSize = 26.0, .color = ColorValue{1, 0.85, 0.3}, .set = {.y = y0, .id = "vs", .parent = st.content.get()}});
  LABEL({.text = _("請選擇比賽獎品"), .fontSize = 15.0, .set = {.y = y0 + 95, .id = "lblPrize", .parent = st.content.get()}});

  auto cards = std::make_shared<eng::Group>();
  cards->setId("cards");
  cards->setPosition(0, y0 + 175);
  st.content->insert(cards);
  // 94 by 118, which leaves a margin of 3 on each side of an 88 by 112 card.
  st.frame = std::make_shared<eng::Rect>(kCardWidth + 6, kCardHeight + 6);
  st.frame->setId("frame");
  st.frame->setFillColor({1, 1, 1, 0});
  st.frame->setStroke({1, 1, 0.8, 0.9}, 2);
  cards->insert(st.frame);
  auto pick = [held](int index) {
    auto state = held.lock();
    if (!state) return;
    playSound("click");
    state->selected = index;
    // The index counts from 1 and the vector from 0, so card 3 is cards[2]. Frame and cards share
    // a parent, so the card's x can be used as it is.
    state->frame->setX(state->cards[static_cast<std::size_t>(index - 1)]->x());
  };
  for (int i = 1; i <= 3; ++i) {
    auto c = card(i, kBags[i - 1], pick);
    cards->insert(c);
    st.cards.push_back(c);
  }
  // Matches the initial selected = 1.
  st.frame->setX(st.cards[0]->x());

  auto sendButton = ROUND_BUTTON({.onRelease =
                                      [weak, held](eng::TouchEvent&) {
                                        auto scene = weak.lock();
                                        auto state = held.lock();
                                        if (scene && state) send(*scene, *state);
                                      },
                                  .width = 160,
                                  .height = 36,
                                  .text = _("送出邀請"),
                                  .fontSize = 16.0,
                                  .bg = ColorValue{0.95, 0.6, 0.2, 1},
                                  .icon = picture("img/icon/invite.png", 22, 22),
                                  .set = {.y = y0 + 275, .id = "btnSend", .parent = st.content.get()}});
  if (sendButton->icon) sendButton->icon->setX(-54);
  if (sendButton->label) sendButton->label->setX(12);
}

// The sparkles of the second and third cards: started as the form is shown, calmer after 200 ms.
void startFlares(InviteState& st) {
  // Cards 2 and 3 are cards[1] and cards[2]. Each emitter goes into the cards' own parent, so the
  // card's x and y apply directly; -22 is the offset card() gives the picture.
  for (int i = 2; i <= 3; ++i) {
    auto& c = st.cards[static_cast<std::size_t>(i - 1)];
    auto emitter = EMITTER({.particle = Json{{"name", "chestFlare"}},
                            .set = {.x = c->x(), .y = c->y() - 22, .id = "flare" + std::to_string(i), .parent = c->parent()}});
    // A missing emitter is left out of the list, so the exit handlers can use the entries without
    // a null test.
    if (!emitter) continue;
    emitter->change("chestFlare", 1, 200);
    st.flares.push_back(emitter);
  }
}

}  // namespace

ScenePtr makeInvite() {
  ScenePtr scene = storyboard().newScene();
  scene->isAutoRemove = true;
  declareSound("click");
  auto st = std::make_shared<InviteState>();
  std::weak_ptr<InviteState> held = st;
  // Made before beforeEnter because build() reads its yTop to place the content.
  st->chrome = std::dynamic_pointer_cast<FullscreenDialog>(
      UI({.options = Json{{"path", "ui.fullscreenDialog"},
                          {"title", _("邀請比賽")},
                          {"smallGemCoin", true},
                          {"textButtonClose", _("取消")},
                          {"iconButtonClose", "img/icon/close.png"}},
          .parent = scene.get()}));
  scene->on("beforeEnter", [st, held](Scene& s, const SceneParams& p) {
    // Anything but an object leaves the record empty, and the form then shows the "giveup" avatar
    // with an empty name.
    if (p.data.is_object()) st->friendRecord = p.data;
    build(s, *st, held);
    // Sets the start of the entry: content a third of the screen lower and transparent, players
    // half a screen further out. This has to follow build(), which puts them at their resting
    // places.
    st->content->setY(H() / 3);
    st->content->setAlpha(0);
    if (st->me) st->me->setX(st->me->x() - W() / 2);
    if (st->rival) st->rival->setX(st->rival->x() + W() / 2);
  });
  scene->on("onEnter", [st](Scene& s) {
    startFlares(*st);
    s.transition(st->content, {.y = 0, .alpha = 1, .time = kSlideMs, .easing = eng::easing::outQuad});
    if (st->me) s.transition(st->me, {.x = -85, .time = kSlideMs, .easing = eng::easing::outQuad});
    if (st->rival) s.transition(st->rival, {.x = 85, .time = kSlideMs, .easing = eng::easing::outQuad});
    // All three slides take kSlideMs, so one wait covers them.
    WAIT(kSlideMs);
  });
  scene->on("onExit", [st](Scene& s) {
    for (const auto& flare : st->flares) {
      flare->stop();
      flare->clear();
    }
    if (st->me) s.transition(st->me, {.x = -85 - W() / 2, .alpha = 0, .time = kSlideMs});
    if (st->rival) s.transition(st->rival, {.x = 85 + W() / 2, .alpha = 0, .time = kSlideMs});
    s.transition(st->content, {.alpha = 0, .time = kSlideMs});
    WAIT(kSlideMs);
    s.board().hideTopSceneHighlight();
  });
  scene->on("afterExit", [st](Scene&) {
    // Runs after the exit slide, so the stopped emitters stay in place until the form has faded.
    // Clearing the list drops the last references held here.
    for (const auto& flare : st->flares) flare->removeSelf();
    st->flares.clear();
  });
  // A request still under way is cancelled with the form.
  scene->on("onDestroy", [st](Scene&) { CANCEL(st->task); });
  return scene;
}

}  // namespace morvane::dialog
