/*
 * Shows the prize of an online match. setPrize asks the user object for the prize's record, swaps
 * the picture and writes the line, with a sponsor found among the seats of the current game.
 * `picture` and `fade_` belong together: the fade is cancelled before its picture is removed and
 * when the display goes.
 */
#include "src/ui/prize.hpp"

#include "lib/i18n.hpp"
#include "lib/helpers.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/_USER.hpp"
#include "src/ui/currentGame.hpp"

namespace morvane {

namespace {

constexpr const char* kModule = "src.ui.prize";

Json prizeInfo(const std::string& prize) {
  const std::any* v = globals().peek("_USER");
  const auto* p = v ? std::any_cast<std::shared_ptr<User>>(v) : nullptr;
  // No user object, no such method or an answer that is not an object all end as null, which
  // setPrize takes as "no prize".
  if (!p || !*p || !(*p)->has("getOnlinePrizeInfo")) return nullptr;
  const Json info = (*p)->call("getOnlinePrizeInfo", Json::array({prize}));
  return info.is_object() ? info : Json();
}

// The name of the seat holder (host, pa, pb, in this order; a later match wins) whose uid is `uid`.
std::optional<std::string> sponsorOf(const std::string& uid) {
  const std::shared_ptr<GameRecord> game = peekGame();
  // An empty uid is refused up front, so prize info without a uid cannot match a seat whose uid is
  // empty.
  if (!game || uid.empty()) return std::nullopt;
  std::optional<std::string> name;
  if (game->host && game->host->uid == uid) name = game->host->name;
  for (const auto& seat : {game->pa, game->pb})
    if (seat && seat->uid == uid) name = seat->name;
  return name;
}

}  // namespace

std::string PrizeDisplay::emptyLine() {
  const std::shared_ptr<GameRecord> game = peekGame();
  return _(game && game->isHost ? "請設定獎品" : "獎品");
}

void PrizeDisplay::onFinalize() { eng::cancelTween(fade_); }

void PrizeDisplay::setPrize(const std::string& prize, bool atOnce, bool ownLine) {
  const Json info = prizeInfo(prize);
  if (info.is_null()) {
    if (picture) {
      eng::cancelTween(fade_);
      picture->removeSelf();
      picture = nullptr;
      lblPrize->setText(emptyLine());
    }
    return;
  }
  eng::cancelTween(fade_);
  if (picture) picture->removeSelf();
  const Json pic = info.value("pic", Json::object());
  // A missing or non-numeric scale counts as 1. The picture is then drawn at 0.9 of it: 0.5 gives
  // 0.45.
  const double scale = pic.is_object() ? toNumber(pic.value("scale", Json(1))).value_or(1) : 1;
  picture = makeImage(imgSourceFromJson(pic.is_object() ? pic : Json::object()));
  // When no image can be made, the picture stays null and the prize line is still written.
  if (picture) {
    picture->setScale(scale * 0.9, scale * 0.9);
    insert(picture);
    if (!atOnce) {
      picture->setAlpha(0);
      fade_ = transition::play(picture, TransitionParams{.alpha = 1, .time = kFadeMs, .easing = eng::easing::inQuad});
    }
  }
  std::string line = _("獎品: ") + info.value("name", std::string()) + " ";
  if (const auto sponsor = sponsorOf(info.value("uid", std::string()))) {
    const std::string part = _F("(由\"%s\"贊助)", *sponsor);
    // With `ownLine` the sponsor part gets a line break before and after it; otherwise it follows
    // the name and its space directly.
    line += ownLine ? "\n" + part + "\n" : part;
  }
  lblPrize->setText(line);
}

void registerPrizeModule() {
  registerModule(kModule, [] {
    return std::any(UiConstructor([](UiRecord& record) -> eng::DisplayPtr {
      auto display = std::make_shared<PrizeDisplay>();
      display->setId("groupPrize");
      // The pointer form of any_cast gives null when `typed` is empty or holds another type; the
      // handler then stays empty and a tap does nothing.
      if (const auto* o = std::any_cast<PrizeOptions>(&record.typed)) display->onRelease = o->onRelease;
      // The tap handler is stored in the display and in its button, so a strong pointer here would
      // make the display keep itself alive.
      std::weak_ptr<eng::DisplayObject> weak = display;
      auto tapped = [weak](eng::TouchEvent&) {
        auto self = std::static_pointer_cast<PrizeDisplay>(weak.lock());
        if (self && self->onRelease) self->onRelease();
      };
      display->upper = IMG(ImgOptions{.image = {.path = "img/ui/live/upper_bound.png"},
                                      .set = {.y = -30, .scale = 0.5, .parent = display.get()}});
      display->lower = IMG(ImgOptions{.image = {.path = "img/ui/live/lower_bound.png"},
                                      .set = {.y = 30, .scale = 0.5, .parent = display.get()}});
      display->btnPrize = ROUND_BUTTON({.onRelease = tapped,
                                        .width = 60,
                                        .height = 50,
                                        .noText = true,
                                        .colorBorder = ColorValue{1, 1, 1, 0},
                                        .bg = ColorValue{1, 1, 1, 0.1},
                                        .corner = 3,
                                        .set = {.id = "btnPrize", .parent = display.get()}});
      // Anchored at its top edge, so the extra lines of a sponsor grow downwards, away from the
      // button.
      display->lblPrize = LABEL({.text = PrizeDisplay::emptyLine(), .fontSize = "-3", .color = {0.8, 0.9, 0.9},
                                 .set = {.anchor = eng::Point{0.5, 0}, .y = 38, .id = "lblPrize", .parent = display.get()}});
      display->glow = IMG(ImgOptions{.image = {.path = "img/particle/snow.png"},
                                     .set = {.scale = 0.5, .blendMode = "add", .alpha = 0.2, .parent = display.get()}});
      // The rest of the display takes the tap too; the button's own protocol consumes its touches.
      set(display, SetOptions{.onRelease = tapped});
      return display;
    }));
  });
}

}  // namespace morvane
