/*
 * Builds a player's portrait for one side of the match screen and drives its marks, movement and
 * touches. The constructor places it off-screen, setPlayer fills the frame and show slides it in.
 * The answer marks all go through mark, which keeps at most one visible and ends the thinking
 * marks. The slide and the shake keep handles so that a new one replaces the old and removal can
 * cancel both.
 */
#include "src/ui/room/picture.hpp"

#include "lib/facebookEx.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/ui/playerText.hpp"
#include "src/ui/pictureSource.hpp"

namespace morvane {

namespace {

std::string textField(const Json& record, const char* key) {
  if (!record.is_object()) return {};
  const auto it = record.find(key);
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A social id that can become a photo: set (checkUserId) and 1 to 32 digits (getPicPathInfo).
bool photoId(const Json& fbid) {
  // The pointer form of any_cast gives null for another type instead of throwing, so a global that
  // is absent or of another type just means no photo.
  if (!Facebook::checkUserId(fbid)) return false;
  const std::any* v = globals().peek("_FACEBOOK");
  const auto* fb = v ? std::any_cast<std::shared_ptr<Facebook>>(v) : nullptr;
  return fb && *fb && (*fb)->getPicPathInfo(fbid).path.has_value();
}

}  // namespace

void setSeatPicture(PictureFrame& pic, const Json& player, bool right) {
  const std::string nick = textField(player, "nick");
  pic.setName(playerText(nick.empty() ? textField(player, "name") : nick));
  const std::shared_ptr<GameRecord> game = findGame();
  Json source{{"avatar", textField(player, "avatar")}};
  // Any other id shows the avatar, as a player without a social profile.
  if (!game || game->mode != "pve")
    if (const Json fbid = player.is_object() ? player.value("fbid", Json()) : Json(); photoId(fbid)) source["fbid"] = fbid;
  pic.setImg(source, false);
  // choosePicture is asked about the same source the frame got, so the mirroring depends on
  // whether a photo was chosen and not merely on an id being present.
  if (right && choosePicture(source).fbid.is_null()) pic.flipImg();
}

void RoomPortrait::setPlayer(const Json& player) { setSeatPicture(*pic, player, style == "right"); }

void RoomPortrait::show() {
  // A slide still running would pull the portrait along with the new one.
  transition::cancel(slide_);
  const bool left = style != "right";
  slide_ = transition::play(shared_from_this(), TransitionParams{.x = left ? LEFT(50) : RIGHT(50),
                                                                  .y = TOP(50, "safe"),
                                                                  .time = kSlideMs,
                                                                  .easing = eng::easing::outQuad});
}

void RoomPortrait::mark(const eng::DisplayPtr& shown) {
  for (const eng::DisplayPtr& m : {imgWrong, imgCorrect, imgUnknow})
    if (m) m->setVisible(m == shown);
  thinkingMarks->stop();
}

void RoomPortrait::reset() { mark(nullptr); }
void RoomPortrait::correct() { mark(imgCorrect); }
void RoomPortrait::unknow() { mark(imgUnknow); }

void RoomPortrait::wrong() {
  mark(imgWrong);
  TweenSteps::cancel(shake_);
  // The place is kept until a shake has finished. If a second one starts while the portrait stands
  // at 97 instead of 100, it still swings around 100 and the portrait does not creep away.
  if (!restY_) restY_ = y();
  const double rest = *restY_;
  std::vector<TransitionParams> steps;
  // From a rest of 100 the stops are 97, 103, 99, 101 and 100, 50 ms each; the last one must be 0
  // to end at rest.
  for (double d : {-3.0, 3.0, -1.0, 1.0, 0.0}) steps.push_back(TransitionParams{.y = rest + d, .time = kShakeStepMs});
  std::weak_ptr<eng::DisplayObject> weak = shared_from_this();
  shake_ = TweenSteps::play(shared_from_this(), std::move(steps), [weak] {
    if (auto self = std::static_pointer_cast<RoomPortrait>(weak.lock())) self->restY_.reset();
  });
}

bool RoomPortrait::takesTouches() const {
  if (style == "right") return false;
  const std::shared_ptr<GameRecord> game = findGame();
  // With no game the left portrait takes touches, as it does in modes other than "live".
  return !game || game->mode != "live" || game->isPlayer;
}

void RoomPortrait::onFinalize() {
  // Tweens still running are stopped before the portrait goes away.
  transition::cancel(slide_);
  TweenSteps::cancel(shake_);
}

void registerRoomPortraitModule() {
  // The constructor below makes a "ui.room.thinking" part, so that module has to be registered
  // too.
  registerThinkingModule();
  registerModule("src.ui.room.picture", [] {
    return std::any(UiConstructor([](UiRecord& record) -> eng::DisplayPtr {
      auto p = std::make_shared<RoomPortrait>();
      // Any style other than "right", a missing one included, counts as "left".
      p->style = record.options.value("style", Json()) == "right" ? "right" : "left";
      const bool left = p->style == "left";
      p->setScale(RoomPortrait::kScale, RoomPortrait::kScale);
      // Outside the screen, above the top edge and beyond its side edge, until `show`.
      p->setPosition(left ? LEFT(-100) : RIGHT(-100), TOP(-100));
      p->pic = std::dynamic_pointer_cast<PictureFrame>(UI({.options = Json{{"path", "ui.picture"}, {"id", "pic"}}, .parent = p.get()}));
      p->thinkingMarks = std::dynamic_pointer_cast<ThinkingMarks>(
          UI({.options = Json{{"path", "ui.room.thinking"}, {"id", "thinking"}}, .parent = p.get()}));
      if (left) {
        p->thinkingMarks->setPosition(-45, -45);
        // The negative x scale mirrors the marks for the left side.
        p->thinkingMarks->setScale(-1.5, 1.5);
      } else {
        p->thinkingMarks->setPosition(45, -45);
        p->thinkingMarks->setScale(1.3, 1.3);
      }
      const double markX = left ? -47 : 47;
      const auto markImage = [&](const char* id, const char* path) {
        return IMG(ImgOptions{.image = {.texture = ImgTexture(path)},
                              .set = {.wh = RoomPortrait::kMarkSize, .x = markX, .y = -47, .isVisible = false,
                                      .id = id, .parent = p.get()}});
      };
      p->imgWrong = markImage("imgWrong", "img/icon/pictureWrong.png");
      p->imgCorrect = markImage("imgCorrect", "img/icon/pictureCorrect.png");
      p->imgUnknow = markImage("imgUnknow", "img/icon/pictureUnknow.png");
      p->bubble = std::dynamic_pointer_cast<SpeechBubble>(
          UI({.options = Json{{"path", "ui.chatBubble"}, {"style", p->style}, {"fontSize", getFontSize()},
                              {"id", "chatBubble"}, {"x", 5}, {"y", 96}},
              .parent = p.get()}));
      p->bubble->setVisible(false);
      p->hover = std::make_shared<eng::Rect>(100, 120);
      p->hover->setId("hover");
      p->hover->setY(10);
      p->hover->setFillColor({1, 1, 0.8, 1});
      // Invisible at rest but hit-testable, so it still receives touches; pressing raises its
      // alpha to 0.3 as feedback.
      p->hover->setAlpha(0);
      p->insert(p->hover);
      // The portrait owns the hover area and that holds these handlers; a strong pointer in them
      // would form a cycle and keep the portrait alive.
      std::weak_ptr<eng::DisplayObject> weak = p;
      const auto lit = [weak](double alpha) {
        auto self = std::static_pointer_cast<RoomPortrait>(weak.lock());
        // Asked anew at each touch event, so a change of game counts at once. False leaves the
        // touch unhandled.
        if (!self || !self->takesTouches()) return false;
        self->hover->setAlpha(alpha);
        return true;
      };
      set(p->hover, SetOptions{.isHitTestable = true,
                               .onPress = [lit](eng::TouchEvent&) { return lit(RoomPortrait::kPressedAlpha); },
                               .onRelease =
                                   [lit](eng::TouchEvent&) {
                                     // The highlight is cleared first; if touches are no longer
                                     // taken, the chat does not open.
                                     if (!lit(0)) return false;
                                     storyboard().showOverlay("dialog.chat");
                                     return true;
                                   },
                               .onCancel = [lit](eng::TouchEvent&) { return lit(0); }});
      return p;
    }));
  });
}

}  // namespace morvane
