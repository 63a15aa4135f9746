/*
 * Builds a round portrait whose picture slides into a masked container when a user joins and out
 * again when they leave. joined() copies the user's fields, sets caption and image and starts the
 * slide; left() moves the picture back to `from`, where the constructor first parked it. Both
 * slides share `slide_`, so a new one cancels the other. onFinalize() cancels the picture handling
 * and both tweens.
 */
#include "src/ui/roundPicture.hpp"

#include "lib/fileSystem.hpp"
#include "lib/i18n.hpp"
#include "lib/timing.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/ui/currentGame.hpp"
#include "src/ui/picture.hpp"

namespace morvane {

namespace {

constexpr const char* kModule = "src.ui.roundPicture";

// Reads a field as text: a number is converted, so a uid may arrive as number or string, while a
// missing field, another type or a record that is no object gives an empty string.
std::string textField(const Json& record, const char* key) {
  if (!record.is_object() || !record.contains(key)) return "";
  const Json& v = record[key];
  return v.is_string() ? v.get<std::string>() : v.is_number() ? numberToText(v.get<double>()) : "";
}

// The chat mark shows on the host's portrait for the host, and on a player's own for the players.
bool showsChatMark(const std::string& role) {
  const std::shared_ptr<GameRecord> game = peekGame();
  if (!game) return false;
  return (role == "host" && game->isHost) || (role == "p1" && game->isPlayer);
}

}  // namespace

void RoundPicture::onFinalize() {
  handleFacebookPicture.cancelAll();
  eng::cancelTween(fade_);
  eng::cancelTween(slide_);
}

void RoundPicture::showSpec(const Json& spec, bool fade) { showImageIn(*pic, fade_, spec, fade, kSize, kFadeMs); }

void RoundPicture::setImg(const Json& source, std::optional<bool> fade) {
  setFrameImg(*this, handleFacebookPicture, source, fade);
}

// Without an image the effect is just remembered in effectName, and isEffectSet stays false to
// tell that it has not been applied.
void RoundPicture::setFillEffect(const std::string& effect) {
  effectName = effect;
  isEffectSet = false;
  if (eng::DisplayPtr image = pic->img()) {
    image->setFillEffect(eng::FillEffect{.name = effect});
    isEffectSet = true;
  }
}

// Changes the caption alone, without the prefix joined() adds; the `name` field keeps its value.
void RoundPicture::setName(const Json& user) { lblRole->setText(textField(user, "name")); }

void RoundPicture::joined(const Json& user, bool atOnce) {
  // Anything but an object leaves the portrait as it was. An object without fields is accepted and
  // empties uid, name, fbid and avatar.
  if (!user.is_object()) return;
  uid = textField(user, "uid");
  name = textField(user, "name");
  fbid = textField(user, "fbid");
  avatar = textField(user, "avatar");
  lblRole->setText(_("主持人:") + name);
  setImg(user);
  // Needed for the instant case as well: a slide from left() still running would pull the picture
  // out again.
  eng::cancelTween(slide_);
  if (atOnce) pic->setPosition(0, 0);
  else slide_ = transition::play(pic, TransitionParams{.x = 0, .y = 0, .time = kSlideMs, .easing = eng::easing::outQuad});
}

void RoundPicture::left() {
  // The user's fields and the image stay as they are; caption and position are what change.
  lblRole->setText(_("已離開"));
  eng::cancelTween(slide_);
  slide_ = transition::play(pic, TransitionParams{.x = from.x, .y = from.y, .time = kSlideMs, .easing = eng::easing::inQuad});
}

void registerRoundPictureModule() {
  registerModule(kModule, [] {
    return std::any(UiConstructor([](UiRecord& record) -> eng::DisplayPtr {
      const Json& o = record.options;
      auto portrait = std::make_shared<RoundPicture>();
      // Has to be set before showsChatMark() reads it further down.
      if (o.contains("role") && o["role"].is_string()) portrait->role = o["role"].get<std::string>();
      // One full kSize up, which puts a picture of that size wholly above the background square.
      if (o.value("style", Json()) == Json("top")) portrait->from = {0, -RoundPicture::kSize};

      portrait->container = std::make_shared<eng::Group>();
      portrait->container->setId("container");
      // The mask clips what is inside the container, so the picture vanishes as it slides out.
      // Ring and caption are inserted into the portrait itself and are not clipped.
      portrait->container->setMask(eng::Mask{.file = "img/ui/marker/mask.png", .baseDir = fileLayer().getDir(DirCode()).value_or(""),
                                             .scaleX = 0.9, .scaleY = 0.9});
      portrait->insert(portrait->container);
      portrait->bg = std::make_shared<eng::Rect>(RoundPicture::kSize, RoundPicture::kSize);
      portrait->bg->setId("bg");
      portrait->bg->setFillColor({0x3A / 255.0, 0x86 / 255.0, 0xC3 / 255.0, 1});
      portrait->container->insert(portrait->bg);
      portrait->pic = std::make_shared<ImgHolder>();
      portrait->pic->setId("pic");
      portrait->pic->setPosition(portrait->from.x, portrait->from.y);
      portrait->container->insert(portrait->pic);
      portrait->hover = std::make_shared<eng::Rect>(RoundPicture::kSize, RoundPicture::kSize);
      portrait->hover->setId("hover");
      portrait->hover->setFillColor({1, 1, 1, 0});
      portrait->container->insert(portrait->hover);
      // Decided once, at construction: a match record that appears later does not add the mark.
      if (showsChatMark(portrait->role))
        portrait->icon = IMG(ImgOptions{.image = {.path = "img/icon/chat.png"},
                                        .set = {.width = 18, .height = 18, .x = -32, .y = -32, .id = "icon",
                                                .parent = portrait->container.get()}});
      portrait->ring = IMG(ImgOptions{.image = {.path = "img/ui/pic_round.png"},
                                      .set = {.scale = 0.47, .id = "ring", .parent = portrait.get()}});
      // The name is looked at as Json first, because reading a non-string value as std::string
      // would throw; such a name gives an empty caption.
      portrait->lblRole = LABEL({.text = o.value("name", Json("")).is_string() ? o.value("name", std::string()) : "",
                                 .fontSize = "-3",
                                 .set = {.anchor = eng::Point{0.5, 0}, .y = 55, .id = "lblRole", .parent = portrait.get()}});
      return portrait;
    }));
  });
}

}  // namespace morvane
