// The seats and the online-user counter of the waiting rooms.
#include "lib/facebookEx.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_CONTAINER.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/ui_core.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/dialog/panel.hpp"
#include "src/ui/currentGame.hpp"
#include "src/ui/lobby/waitingRoom.hpp"
#include "src/ui/lobby/waitingRoomParts.hpp"
#include "src/ui/picture.hpp"

namespace morvane {

// Defined with the button layer; declared here so that `registerWaitingRoomWidgets` can register
// both sets in one call.
void registerWaitingRoomButtons();

namespace {

std::string textField(const Json& record, const char* key) {
  const Json v = record.value(key, Json());
  // Numbers become text, so an id sent as 42 and one sent as "42" compare equal; a missing or
  // other value gives an empty text.
  return v.is_string() ? v.get<std::string>() : v.is_number() ? v.dump() : "";
}

void shareInvite() {
  if (globals().peek("_SESSION")) SESSION().shareInvite();
}

// `from` is the offset the picture slides in from and leaves towards; `style` is handed to the
// "ui.picture" module.
struct RoleLook {
  const char* role;
  eng::Point from;
  const char* label;
  const char* style;
};
constexpr RoleLook kRoles[] = {
    {"host", {0, -100}, "主持人", "left"},
    {"p1", {-100, 0}, "玩家1", "left"},
    {"p2", {100, 0}, "玩家2", "right"},
    {"audience", {0, 100}, "觀眾", "left"},
};

const RoleLook& roleLook(const std::string& role) {
  for (const RoleLook& r : kRoles)
    if (role == r.role) return r;
  // An unknown role is treated as "p1", found by its position, so the order of `kRoles` matters.
  return kRoles[1];
}

// The lobby's place of a seat by role.
eng::Point lobbyPlace(const std::string& role) {
  const bool wide = IS_WIDE_SCREEN();
  const double low = wide ? 80 : 90;
  if (role == "host") return {0, -40};
  if (role == "p2") return {100, low};
  if (role == "audience") return {0, wide ? 170.0 : 210.0};
  return {-100, low};
}

}  // namespace

// ------------------------------------------------------------------ seat

void Seat::onFinalize() {
  eng::cancelTween(slide_);
  releaseUI(kind == WaitingRoomKind::box ? "ui.box.picture" : "ui.lobby.picture");
}

void Seat::addMark(const char* path, double size) {
  // `icon` stays null if the picture cannot be made, which is why its users test it.
  icon = IMG(ImgOptions{.image = {.path = path}, .set = {.wh = size, .x = -44, .y = -54, .id = "icon",
                                                          .parent = container.get()}});
}

void Seat::joined(const Json& user, bool atOnce) {
  // Anything but an object leaves the seat as it was.
  if (!user.is_object()) return;
  uid = textField(user, "uid");
  name = textField(user, "name");
  fbid = textField(user, "fbid");
  avatar = textField(user, "avatar");
  pic->setName(user);
  pic->setImg(user);
  if (role == "p2") {
    // The two kinds judge the id differently: a box room has `checkUserId` examine the raw value,
    // a lobby accepts any non-empty text. Only "p2" is ever flipped.
    const bool noSocialId = kind == WaitingRoomKind::box ? !Facebook::checkUserId(user.value("fbid", Json()))
                                                         : fbid.empty();
    if (noSocialId) pic->flipImg();
  }
  // A slide still under way, such as one begun by `left`, has to stop first, or it would go on
  // moving the picture after it was placed.
  eng::cancelTween(slide_);
  if (atOnce)
    pic->pic->setPosition(0, 0);
  else
    slide_ = transition::play(pic->pic, TransitionParams{.x = 0, .y = 0, .time = kSlideMs, .easing = eng::easing::outQuad});
  const auto g = peekGame();
  // Only the host sees kick marks, and never on their own seat. The `!icon` test keeps an existing
  // mark, so a repeated join does not stack a second one.
  if (g && g->isHost && uid != g->uid && !icon) {
    addMark("img/icon/no.png", kind == WaitingRoomKind::box ? 16 : 18);
    // Follows the picture, so without its art the seat does not count as marked and a lobby tap
    // will not kick.
    isKickMark = icon != nullptr;
  }
}

void Seat::left() {
  pic->setName(Json(_("已離開")));
  if (icon) icon->removeSelf();
  // Cleared so that the next `joined` can add a mark again.
  icon = nullptr;
  isKickMark = false;
  eng::cancelTween(slide_);
  slide_ = transition::play(pic->pic, TransitionParams{.x = from.x, .y = from.y, .time = kSlideMs,
                                                       .easing = eng::easing::inQuad});
}

bool Seat::lights() const {
  const auto g = peekGame();
  // A host can light up every seat, a player only "p1", the audience none.
  return g && (g->isHost || (g->isPlayer && role == "p1"));
}

void Seat::press() {
  if (lights()) hover->setVisible(true);
}

void Seat::cancel() {
  if (lights()) hover->setVisible(false);
}

SeatOwner* Seat::owner() const {
  // The nearest ancestor that is a `SeatOwner` wins; otherwise "#main" is tried, and the result is
  // null if that is not one either.
  for (eng::Group* p = parent(); p; p = p->parent())
    if (auto* o = dynamic_cast<SeatOwner*>(p)) return o;
  return dynamic_cast<SeatOwner*>(storyboard().getScene("#main").get());
}

void Seat::release() {
  // Done without asking `lights`, so the highlight goes even if the role changed during the press.
  hover->setVisible(false);
  const auto g = peekGame();
  SeatOwner* o = owner();
  if (kind == WaitingRoomKind::box) {
    // An empty seat shares an invitation whoever taps it, so this comes before the tests for game
    // and owner.
    if (uid.empty()) {
      dialog::playSound("click_2");
      return shareInvite();
    }
    if (!g || !o) return;
    // A box room tells one's own seat by `uid`, while the lobby branch below goes by `role`. The
    // own-seat test comes first, so a host speaks there and does not kick themselves.
    if (uid == g->uid) {
      dialog::playSound("click_3");
      o->speak();
    } else if (g->isHost) {
      dialog::playSound("click_3");
      o->kick(uid, name);
    }
    return;
  }
  if (uid.empty()) return shareInvite();
  if (!g || !o) return;
  // In a lobby the host kicks only through a seat that carries the kick mark; on other seats the
  // tap does nothing.
  if (g->isHost) {
    if (role == "host") o->speak();
    else if (isKickMark) o->kick(uid, name);
  } else if (g->isPlayer && role == "p1") {
    o->speak();
  }
}

namespace {

std::shared_ptr<Seat> makeSeat(WaitingRoomKind kind, const Json& options) {
  auto seat = std::make_shared<Seat>();
  seat->kind = kind;
  const Json role = options.value("role", Json("p1"));
  seat->role = role.is_string() ? role.get<std::string>() : "p1";
  const RoleLook& look = roleLook(seat->role);
  // The matched role is written back, so an unknown role is stored as "p1" and the later
  // comparisons see only names from `kRoles`.
  seat->role = look.role;
  seat->from = look.from;

  seat->container = CONTAINER({.width = 108, .height = 128, .set = {.id = "container", .parent = seat.get()}});
  seat->pic = std::dynamic_pointer_cast<PictureFrame>(
      UI({.options = Json{{"path", "ui.picture"}, {"style", look.style}, {"y", -10}, {"id", "pic"}},
          .parent = seat->container.get()}));
  if (!seat->pic) {  // the picture module always gives a frame; keep the seat whole all the same
    seat->pic = std::make_shared<PictureFrame>();
    seat->container->insert(seat->pic);
  }
  // The picture waits at its offset, for example (-100, 0) for "p1", until `joined` brings it to
  // (0, 0).
  seat->pic->pic->setPosition(seat->from.x, seat->from.y);
  seat->hover = RECT({.set = {.width = 110, .height = 135, .fillColor = {1, 1, 0.8, 0.5}, .isVisible = false,
                              .id = "hover", .parent = seat->container.get()}});
  const auto g = peekGame();
  // Marks the user's own seat. As `icon` is then set, `joined` will not put a kick mark there.
  if (g && ((g->isHost && seat->role == "host") || (g->isPlayer && seat->role == "p1")))
    seat->addMark("img/icon/chat.png", 18);
  seat->lblRole = LABEL({.text = _(look.label), .fontSize = "-3",
                         .set = {.y = 64 + 12, .id = "lblRole", .parent = seat.get()}});

  const bool wide = IS_WIDE_SCREEN();
  const double scale = seat->role == "audience" ? 0.55 : wide ? 0.6 : 0.8;
  seat->setScale(scale, scale);
  eng::Point at = lobbyPlace(seat->role);
  // A box room narrows the players' distance to 75 each side and takes the height from the
  // options; an unreadable `y` counts as 0.
  if (kind == WaitingRoomKind::box) {
    if (seat->role == "p1") at.x = -75;
    if (seat->role == "p2") at.x = 75;
    at.y = toNumber(options.value("y", Json(0))).value_or(0);
  }
  seat->setPosition(at.x, at.y);

  waitingParts::touchRules(seat);
  return seat;
}

}  // namespace

// ------------------------------------------------------------------ online-user counter

void OnlineUserCounter::cancelPop() {
  eng::cancelTween(pop_);
  eng::cancelTween(back_);
  // Both stages are dropped together, since either the growing or the return may be the one
  // running.
  pop_ = back_ = nullptr;
}

void OnlineUserCounter::onFinalize() {
  cancelPop();
  releaseUI("ui.lobby.onlineUser");
}

void OnlineUserCounter::show(int number, bool atOnce) {
  // An unchanged count returns before `cancelPop`, so a pop already running plays to its end.
  if (number == value) return;
  value = number;
  cancelPop();
  label->setText(std::to_string(number));
  // Has to follow `setText`, because the width depends on the new digits. Both anchors are on the
  // right, so with the label at 0 and 20 wide the icon goes to -24, leaving a gap of 4.
  if (icon) icon->setX(label->x() - label->width() - 4);
  if (atOnce) return;
  // The completion callback holds the counter weakly and also checks `isRemoved`, as the counter
  // may have been taken off the screen meanwhile.
  std::weak_ptr<OnlineUserCounter> weak = std::static_pointer_cast<OnlineUserCounter>(shared_from_this());
  pop_ = transition::play(shared_from_this(),
                          TransitionParams{.alpha = 1, .xScale = kPopScale, .yScale = kPopScale, .time = kPopMs,
                                           .easing = eng::easing::outQuad, .onComplete = [weak] {
                                             auto self = weak.lock();
                                             if (!self || self->isRemoved()) return;
                                             // The return is kept in its own handle, so a new
                                             // count arriving during the hold or the shrinking can
                                             // cancel it.
                                             self->back_ = transition::play(
                                                 self, TransitionParams{.alpha = kRestAlpha, .xScale = 1, .yScale = 1,
                                                                        .time = kBackMs, .delay = kHoldMs});
                                           }});
}

namespace {

std::shared_ptr<OnlineUserCounter> makeCounter() {
  auto counter = std::make_shared<OnlineUserCounter>();
  counter->setPosition(RIGHT(15), TOP(15, "safe"));
  counter->setAlpha(OnlineUserCounter::kRestAlpha);
  counter->label = LABEL({.text = "0", .fontSize = "-2",
                          .set = {.anchor = eng::Point{1, 0.5}, .id = "label", .parent = counter.get()}});
  counter->icon = IMG(ImgOptions{.image = {.path = "img/icon/avatar.png"},
                                 .set = {.wh = 16, .anchor = eng::Point{1, 0.5}, .id = "icon", .parent = counter.get()}});
  // Repeats the placing done in `show`, so the icon is right for the initial "0" before any count
  // arrives.
  if (counter->icon) counter->icon->setX(counter->label->x() - counter->label->width() - 4);
  return counter;
}

}  // namespace

void registerWaitingRoomWidgets() {
  registerWaitingRoomButtons();
  for (const WaitingRoomKind kind : {WaitingRoomKind::lobby, WaitingRoomKind::box}) {
    // One seat builder serves both room kinds under two module names; the counter below is
    // registered under the lobby's name only.
    registerModule(kind == WaitingRoomKind::box ? "src.ui.box.picture" : "src.ui.lobby.picture", [kind] {
      return std::any(UiConstructor([kind](UiRecord& record) -> eng::DisplayPtr { return makeSeat(kind, record.options); }));
    });
  }
  registerModule("src.ui.lobby.onlineUser", [] {
    return std::any(UiConstructor([](UiRecord&) -> eng::DisplayPtr { return makeCounter(); }));
  });
}

}  // namespace morvane
