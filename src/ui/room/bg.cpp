/*
 * Builds the match room's backdrop in two stages: the registered constructor makes a transparent
 * filter and glow, and `show` later adds the room picture, picks the filter colour and starts the
 * fades. Game rule, quest and room table are read afresh on each call, with "default" standing in
 * for a room that is not found. `setEffect` builds a weather without starting it; `show` starts
 * whichever weather is present, so the weather is normally set first.
 */
#include "src/ui/room/bg.hpp"

#include <algorithm>
#include <array>

#include "lib/_DS.hpp"
#include "lib/fileSystem.hpp"
#include "lib/helpers.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/ext/_UTIL.hpp"

namespace morvane {

namespace {

// Each name is also the tail of a module path: `setEffect` appends it to "ui.room.bg.", so an
// entry here needs a module registered under the same name.
constexpr std::array<const char*, 5> kWeathers = {"cloud", "grid", "rain", "snow", "storm"};

// The pointer form of `any_cast` gives null for a value of another type instead of throwing, so
// callers get null both for a missing and for a mistyped data set.
DS* findDs() {
  const std::any* v = globals().peek("_DS");
  const auto* p = v ? std::any_cast<std::shared_ptr<DS>>(v) : nullptr;
  return p ? p->get() : nullptr;
}

std::shared_ptr<data::RoomRecord> findRoom(const std::string& code) {
  DS* ds = findDs();
  return ds ? std::dynamic_pointer_cast<data::RoomRecord>(ds->find("room", code)) : nullptr;
}

}  // namespace

bool RoomBackground::isWeather(const std::string& name) {
  return std::find(kWeathers.begin(), kWeathers.end(), name) != kWeathers.end();
}

std::shared_ptr<data::RoomRecord> RoomBackground::roomOfRule() {
  const std::shared_ptr<GameRecord> game = findGame();
  const std::string code = game && game->rule.room ? *game->rule.room : "default";
  if (auto room = findRoom(code)) return room;
  return findRoom("default");
}

// An empty string counts as no name. The room is then looked up without the "default" fallback of
// `roomOfRule`, so a rule naming an unknown room leaves the weather as it is.
void RoomBackground::setEffect(std::optional<std::string> name) {
  if (name && name->empty()) name.reset();
  if (!name) {
    const std::shared_ptr<GameRecord> game = findGame();
    const std::string code = game && game->rule.room ? *game->rule.room : "default";
    if (auto room = findRoom(code); room && room->effect && !room->effect->empty()) name = room->effect;
  }
  if (!name) return;  // the current weather stays
  // The old weather goes before the new name is checked, so "normal", "clear" and an unknown name
  // all end with no weather.
  if (stageEffect) stageEffect->removeSelf();
  stageEffect = nullptr;
  if (*name == "normal" || *name == "clear") return;
  // The name comes from the room table or the stage's reply: only the five weathers are built.
  if (!isWeather(*name)) {
    ps("[ui.room.bg] setEffect: no weather \"" + *name + "\"");
    return;
  }
  // At the bottom, where the picture (added by `show`) goes below it; once the picture is there,
  // right above it, so a weather set later is not hidden behind it.
  const bool hasPicture = picture && !picture->isRemoved();
  stageEffect = std::dynamic_pointer_cast<RoomWeather>(UI(
      {.options = Json{{"path", "ui.room.bg." + *name}, {"id", "stageEffect"}, {"index", hasPicture ? 2 : 1}}, .parent = this}));
}

// `filterName` is set only when the gradient exists; with an empty or unknown name it stays "" and
// the filter gets a shadow picture, the boss one in a boss battle.
void RoomBackground::fillFilter(const std::string& name) {
  filterName.clear();
  if (!name.empty() && getGradientColor(name)) {
    Util::fillBackgroundColor(*filter, name, "tb_lr");
    filterName = name;
    return;
  }
  if (!name.empty()) ps("[ui.room.bg] show: no gradient \"" + name + "\", the shadow instead");
  const std::shared_ptr<GameRecord> game = findGame();
  filter->setFill(eng::Paint::fromImage({.file = game && game->isBossBattle ? kBossShadow : kShadow,
                                         .baseDir = fileLayer().getDir(DirCode()).value_or("")}));
}

void RoomBackground::show() {
  std::shared_ptr<data::RoomRecord> room = roomOfRule();
  // A second `show` may arrive while the first is still animating. Its tweens are stopped before
  // the picture is replaced, so that old and new ones do not drive the same objects.
  for (const eng::TweenHandle& t : {zoom_, glowIn_, filterIn_}) transition::cancel(t);
  if (picture) picture->removeSelf();
  picture = room ? toui(this, room->bg) : nullptr;
  // The fallback is skipped when the room already is "default", since it would try the same
  // picture again.
  if (!picture && (!room || room->code != "default"))
    if (auto fallback = findRoom("default")) picture = toui(this, fallback->bg);
  if (picture) {
    picture->setId("picture");
    const double pw = picture->width(), ph = picture->height();
    // The larger ratio makes the picture cover both directions, and 0.01 adds a small margin. A
    // 640 x 480 picture on 320 x 480 content gives max(0.5, 1) + 0.01 = 1.01, and the zoom starts
    // at 1.2 * 1.01 = 1.212. A picture with no size counts as ratio 1.
    coverScale = (pw > 0 && ph > 0 ? std::max(W() / pw, H() / ph) : 1) + 0.01;
    picture->setScale(kStartZoom * coverScale, kStartZoom * coverScale);
    zoom_ = transition::play(picture, TransitionParams{.xScale = coverScale, .yScale = coverScale, .time = kZoomMs,
                                                       .easing = eng::easing::outQuad});
  }
  // The quest's own colour, else one of the room's; "" counts as none.
  std::string colour;
  const std::shared_ptr<GameRecord> game = findGame();
  if (game && game->quest && !game->quest->filter.empty()) colour = game->quest->filter;
  else if (room && !room->filter.empty())
    colour = room->filter[static_cast<std::size_t>(dice(1, static_cast<std::int64_t>(room->filter.size())) - 1)];
  fillFilter(colour);
  if (stageEffect) stageEffect->show();
  // Neither alpha is set back to 0 here, so a repeated `show` fades on from the present values.
  glowIn_ = transition::play(glow, TransitionParams{.alpha = kGlowAlpha, .time = kGlowMs, .easing = eng::easing::outQuad});
  filterIn_ = transition::play(filter, TransitionParams{.alpha = kFilterAlpha, .time = kFilterMs, .delay = kFilterDelayMs});
}

void RoomBackground::shake(double pixels, double durationMs) {
  // The whole scene moves when there is a parent, otherwise the background alone. The tween ends
  // at y = 0, so the target is expected to rest there.
  eng::DisplayPtr target = parent() ? parent()->shared_from_this() : shared_from_this();
  transition::cancel(shake_);
  target->setY(pixels);
  shake_ = transition::play(target, TransitionParams{.y = 0, .time = durationMs, .easing = eng::easing::outElastic});
}

void RoomBackground::onFinalize() {
  for (const eng::TweenHandle& t : {zoom_, glowIn_, filterIn_}) transition::cancel(t);
}

void registerRoomBackgroundModules() {
  registerCloudWeather();
  registerGridWeather();
  registerRainWeather();
  registerSnowWeather();
  registerStormWeather();
  registerModule("src.ui.room.bg", [] {
    return std::any(UiConstructor([](UiRecord&) -> eng::DisplayPtr {
      auto bg = std::make_shared<RoomBackground>();
      // The filter is inserted before the glow, which puts the glow above it. Both start at alpha
      // 0 and stay unseen until `show`.
      bg->filter = std::make_shared<eng::Rect>(W(), H());
      bg->filter->setId("filter");
      bg->filter->setAlpha(0);
      bg->insert(bg->filter);
      bg->glow = IMG(ImgOptions{.image = {.texture = ImgTexture("img/ui/glow.png")},
                                .set = {.y = TOP(80), .alpha = 0, .id = "glow", .parent = bg.get()}});
      return bg;
    }));
  });
}

}  // namespace morvane
