// "ui.roundPicture": a round picture of a user with a label under it, for the live room's host. The
// picture sits in a container clipped by a round mask; with the style "top" it starts above the
// frame, hidden by the mask, and slides down when a user arrives. It takes no touches.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/tween.hpp"
#include "lib/base.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_LABEL.hpp"
#include "src/ui/pictureSource.hpp"

namespace morvane {

class RoundPicture : public eng::Group {
 public:
  static constexpr double kSize = 100;
  static constexpr double kSlideMs = 500, kFadeMs = 200;

  std::shared_ptr<eng::Group> container;
  std::shared_ptr<eng::Rect> bg, hover;
  std::shared_ptr<ImgHolder> pic;
  eng::DisplayPtr ring, icon;  // icon: the chat mark, when shown
  std::shared_ptr<Label> lblRole;
  std::string role = "p1";
  eng::Point from;  // the picture's start offset
  std::string uid, name, fbid, avatar;
  std::optional<std::string> effectName;
  bool isEffectSet = false;

  // Shows the user (nothing without one): "主持人:" and the name, the picture, which moves from the
  // start offset into the frame (at once with `atOnce`).
  void joined(const Json& user, bool atOnce = false);
  // "已離開", and the picture moves back to the start offset.
  void left();
  void setName(const Json& user);
  // The user's picture by the rules of the player frames (src/ui/pictureSource.hpp).
  void setImg(const Json& source, std::optional<bool> fade = std::nullopt);
  // The fill effect of the picture, remembered for a photo still on its way.
  void setFillEffect(const std::string& effect);
  std::size_t pendingDownloads() const { return handleFacebookPicture.running(); }
  // Puts the image of `spec` in place, faded in or not.
  void showSpec(const Json& spec, bool fade);

  PictureRequests handleFacebookPicture;  // the photo downloads, cancelled when the portrait goes

 protected:
  void onFinalize() override;

 private:
  eng::TweenHandle fade_, slide_;
};

// Makes "src.ui.roundPicture" loadable by `_UI`; options `style`, `name` and `role`.
void registerRoundPictureModule();

}  // namespace morvane
