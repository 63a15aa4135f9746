/*
 * Turns incoming messages into bubbles that cross the screen from right to left. Each message
 * advances the row, is stripped and cut, becomes a chat bubble and gets a transition, whose end
 * removes both the bubble and its entry in the map of flights. The bubble keeps the sender's data,
 * so a tap by the host can still name the sender while it flies. That tap leads through a repeated
 * permission check to a confirmation, and only its yes sends the kick.
 */
#include "src/ui/barr.hpp"

#include "engine/text/utf8.hpp"
#include "lib/_NET.hpp"
#include "src/dialog/message.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/timing.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ui/playerText.hpp"

namespace morvane {

namespace {

constexpr const char* kModule = "src.ui.barr";
constexpr const char* kKickMark = "img/icon/no.png";
constexpr eng::Color kPressed{0.7, 0.7, 0.7, 1}, kWhite{1, 1, 1, 1};

// Ids may arrive as numbers or as strings, and both become text. Null, booleans, arrays and
// objects give an empty string.
std::string text(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) return numberToText(v.get<double>());
  return "";
}

// Only on the host's screen, and only for a sender who holds no seat.
bool mayKick(const std::string& uid) {
  const std::any* v = globals().peek("_GAME");
  const auto* game = v ? std::any_cast<std::shared_ptr<GameRecord>>(v) : nullptr;
  return game && *game && (*game)->isHost && SessionGame::isAudience(**game, Json(uid));
}

}  // namespace

void confirmKick(const std::string& uid, const std::string& name) {
  Storyboard* board = findStoryboard();
  if (!board) return;
  // Two forms of the name are kept: one limited to 20 characters for the dialog, and one without
  // that limit for the kick.
  const std::string shown = playerText(name, Barr::kKickNameMax);
  const std::string kicked = playerText(name);
  SceneParams params{.data = Json{{"title", _("踢出比賽")},
                                  {"icon", {{"texture", "img/head/fury.png"}, {"wh", 32}}},
                                  {"desc", _("確定要將") + "\"" + shown + "\"" + _("踢出比賽？")}}};
  params.options = dialog::ConfirmOptions{.onYes = [uid, kicked](Scene& confirm) {
    confirm.hide();
    // The connection is checked when yes is tapped, because it may have gone while the dialog was
    // open.
    if (globals().peek("_NET")) NET().kick(uid, kicked);
  }};
  board->showOverlay("dialog.confirm", std::move(params));
}

void Barr::add(const std::string& msg, const std::string& uid, const Json& bubble) {
  // A null bubble passes through here unchanged and becomes the default "talk" in addMessage.
  addMessage(Json{{"msg", msg}, {"uid", uid}, {"bubble", bubble}});
}

void Barr::addMessage(const Json& message) {
  // 1. The row advances first, also for a message that shows nothing.
  if (++yCounter >= opt.num) {
    // With 8 rows the first message takes row 1, since the counter advances before use. The eighth
    // wraps to row 0 and turns the shift on, so row 3 of that round is at 3 * 30 + 10 = 100
    // instead of 90.
    yCounter = 0;
    yOffset = yOffset == 0 ? kShift : 0;
  }
  // Anything but an object counts as an empty one, so the next check drops it instead of looking
  // up keys in a value that has none.
  const Json& m = message.is_object() ? message : Json::object();
  if (!m.contains("msg") || !m["msg"].is_string()) return;

  // Other players' text: damaged bytes replaced and control characters (line breaks too) dropped
  // before it is measured and cut.
  std::string line = playerText(m["msg"].get<std::string>());
  // The length is counted in characters, not bytes, so the cut cannot split a multi-byte
  // character. With the default of 50, a message of 51 characters keeps 50 and gains "...".
  if (eng::utf8::length(line) > static_cast<std::size_t>(opt.lengthMax))
    line = eng::utf8::sub(line, 1, opt.lengthMax) + "...";
  line = removeEmoji(line);

  ColorValue bg = m.contains("bg") && !m["bg"].is_null() ? ColorValue(m["bg"]) : ColorValue();
  if (!bg.present()) {
    // One value serves all three channels, which keeps the colour neutral: a roll of 95 gives 0.95
    // for each.
    const double grey = static_cast<double>(dice(90, 100)) / 100;
    bg = ColorValue{grey, grey, grey};
  }
  const std::string style = m.value("bubble", Json()).is_string() ? m["bubble"].get<std::string>() : "talk";
  const std::string uid = text(m.value("uid", Json()));
  const bool kick = mayKick(uid);

  // The screen edges are converted into the layer's own coordinates, so bubbles cross the full
  // screen wherever the layer stands.
  const double right = stageToLocal({RIGHT(0), 0}).x;
  const double left = stageToLocal({LEFT(0), 0}).x;
  // The number ties together the bubble's id, its entry in transList and the lookup by bubble().
  // It only goes up, so a finished flight cannot erase the entry of a later one.
  const int number = ++transCounter;
  auto b = CHAT({.text = line,
                 .bubble = style,
                 .bg = bg,
                 .icon = kick ? std::optional<std::string>(kKickMark) : std::nullopt,
                 .set = {.x = right, .y = yCounter * kRowHeight + yOffset, .id = "bubble" + std::to_string(number),
                         .parent = this}});
  b->uid = uid;
  b->name = text(m.value("name", Json()));
  b->fbid = text(m.value("fbid", Json()));
  b->avatar = text(m.value("avatar", Json()));
  if (kick) attachKick(b);

  const double time = static_cast<double>(dice(static_cast<std::int64_t>(opt.timeMin), static_cast<std::int64_t>(opt.timeMax)));
  std::weak_ptr<Barr> weak = std::static_pointer_cast<Barr>(shared_from_this());
  std::weak_ptr<BulletBubble> flying = b;
  // The flight ends 20 beyond the bubble's own width past the left edge, so that it is out of
  // sight when removed. With the edge at -160 and a bubble 100 wide, that is x -280.
  transList[number] = transition::play(
      b, TransitionParams{.x = left - b->artWidth() - 20, .time = time, .onComplete = [weak, flying, number] {
                            if (auto gone = flying.lock()) gone->removeSelf();
                            if (auto self = weak.lock()) self->transList.erase(number);
                          }});
}

void Barr::attachKick(const std::shared_ptr<BulletBubble>& b) {
  std::weak_ptr<BulletBubble> weak = b;
  // The right to kick is checked again at each press and release, since the sender may have taken
  // a seat while the bubble was flying. An empty uid gives null, as there is nobody to kick.
  auto still = [weak]() -> std::shared_ptr<BulletBubble> {
    auto self = weak.lock();
    return self && !self->uid.empty() && mayKick(self->uid) ? self : nullptr;
  };
  SetOptions touch{.onPress = [still](eng::TouchEvent&) {
                     if (auto self = still()) self->tintArt(kPressed);
                   },
                   .onRelease =
                       [still](eng::TouchEvent&) {
                         auto self = still();
                         if (!self) return;
                         self->tintArt(kWhite);
                         confirmKick(self->uid, self->name);
                       },
                   .onCancel = [weak](eng::TouchEvent&) {
                     if (auto self = weak.lock()) self->tintArt(kWhite);
                   }};
  set(b, std::move(touch));
}

// The bubble is found by the id it got in addMessage, so the result is null once its flight has
// ended.
std::shared_ptr<BulletBubble> Barr::bubble(int number) const {
  return std::dynamic_pointer_cast<BulletBubble>(field(*this, "bubble" + std::to_string(number)));
}

void Barr::onFinalize() {
  // Flights still under way are cancelled with the layer, so no transition goes on moving its
  // bubbles.
  for (auto& [number, flight] : transList) transition::cancel(flight);
  transList.clear();
}

void registerBarrModule() {
  registerModule(kModule, [] {
    return std::any(UiConstructor([](UiRecord& record) -> eng::DisplayPtr {
      const Json& o = record.options;
      BarrOptionsUi opt;
      if (auto v = numberOption(o, "lengthMax")) opt.lengthMax = static_cast<int>(*v);
      // A count below 1 is ignored and the default stays, as the rows need at least one. Fractions
      // are cut, so 2.7 gives 2.
      if (auto v = numberOption(o, "num"); v && *v >= 1) opt.num = static_cast<int>(*v);
      if (auto v = numberOption(o, "timeMin")) opt.timeMin = *v;
      if (auto v = numberOption(o, "timeMax")) opt.timeMax = *v;
      // The upper time is raised to the lower one where needed, because the random pick takes them
      // as a range. A timeMin of 12000 alone would otherwise stand above the default timeMax of
      // 10000.
      opt.timeMax = std::max(opt.timeMax, opt.timeMin);
      opt.showRange = flagOption(o, "showRange").value_or(false);
      auto layer = std::make_shared<Barr>(opt);
      // The band's y is its middle: 8 rows give a height of 240 at y 120, covering 0 to 240 from
      // the layer's position.
      if (opt.showRange)
        RECT({.set = {.width = W(), .height = opt.num * Barr::kRowHeight, .y = opt.num * Barr::kRowHeight / 2,
                      .fillColor = "#000000", .alpha = 0.3, .id = "range", .parent = layer.get()}});
      return layer;
    }));
  });
}

}  // namespace morvane
