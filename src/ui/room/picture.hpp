// "ui.room.picture": a player's portrait on the match screen, one per side (`style` "left" or
// "right"): the avatar frame, the thinking marks, the three answer marks, the chat bubble and a
// touch area. Only the left portrait takes taps (in a live room only for a player): they open the
// quick chat "dialog.chat".
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/tween.hpp"
#include "lib/base.hpp"
#include "src/ext/match/match_screens.hpp"
#include "src/ui/chatBubble.hpp"
#include "src/ui/picture.hpp"
#include "src/ui/room/steps.hpp"
#include "src/ui/room/thinking.hpp"

namespace morvane {

class RoomPortrait : public eng::Group, public match::RoomScreen::Portrait {
 public:
  static constexpr double kScale = 0.7, kSlideMs = 500, kShakeStepMs = 50, kMarkSize = 34;
  static constexpr double kPressedAlpha = 0.3;

  std::string style = "left";
  std::shared_ptr<PictureFrame> pic;
  std::shared_ptr<ThinkingMarks> thinkingMarks;
  eng::DisplayPtr imgWrong, imgCorrect, imgUnknow;
  std::shared_ptr<SpeechBubble> bubble;
  std::shared_ptr<eng::Rect> hover;

  // A player record (`uid`, `fbid`, `name`, `nick`, `avatar`); fields that are missing or not
  // texts count as empty. The name is `nick` when not empty, else `name`. In stage mode only the
  // avatar's image is shown; otherwise a valid social id gives the profile photo. On the right the
  // picture is mirrored, a profile photo never.
  void setPlayer(const Json& player);
  // Slides in to 50 below the top of the safe area and 50 from its side edge.
  void show();

  void reset() override;
  void correct() override;
  void wrong() override;  // also shakes up and down around its place
  void unknow() override;
  match::Toggle& thinking() override { return *thinkingMarks; }
  match::ChatBubble& chatBubble() override { return *bubble; }

  // Whether a touch on the portrait is taken now: the left one, and in a live room only for a player.
  bool takesTouches() const;

 protected:
  void onFinalize() override;

 private:
  void mark(const eng::DisplayPtr& shown);
  eng::TweenHandle slide_;
  StepsHandle shake_;
  std::optional<double> restY_;  // the place a running shake returns to
};

// A player's name and picture in a frame by the rules of RoomPortrait::setPlayer; `right` mirrors it.
void setSeatPicture(PictureFrame& pic, const Json& player, bool right);

void registerRoomPortraitModule();

}  // namespace morvane
