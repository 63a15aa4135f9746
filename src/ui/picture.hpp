// "ui.picture": the avatar frame of a player: a 100 x 100 square (`bg`) behind the picture (`pic`,
// a dynamic image always sized 100 x 100), the frame image (`border`) and the player's name under
// it. The picture comes from a source (src/ui/pictureSource.hpp): the player's social photo, the
// image of an avatar code, an avatar row or any image.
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

class PictureFrame : public eng::Group {
 public:
  static constexpr double kSize = 100;
  static constexpr double kFadeMs = 200;
  static constexpr double kNameSize = 14, kNameSmallSize = 10.5;

  PictureFrame();

  std::shared_ptr<eng::Rect> bg;
  std::shared_ptr<ImgHolder> pic;
  eng::DisplayPtr border;
  std::shared_ptr<ShadowLabel> nameLabel;

  std::optional<std::string> effectName;  // the remembered fill effect
  bool isEffectSet = false;               // whether it was put on a picture

  // `fade` true: the picture area is hidden at once and the new picture fades in; false: no
  // fade; absent: only a social photo fades in. The current picture stays until a photo is there.
  void setImg(const Json& source, std::optional<bool> fade = std::nullopt);
  // A record shows its `nick` when non-empty, else its `name`; a text shows as it is. Wider than
  // 100 at size 14, the name is shown at 10.5.
  void setName(const Json& name);
  // Mirrors the current picture; nothing without one.
  void flipImg();
  // Puts the effect on the background square and on the current picture, and remembers it.
  void setFillEffect(const std::string& name);
  // The photo downloads still running (cancelled when the frame is removed).
  std::size_t pendingDownloads() const { return requests_.running(); }
  // Puts the image of `spec` in place, faded in or not (setFrameImg calls it).
  void showSpec(const Json& spec, bool fade);

 protected:
  void onFinalize() override;

 private:
  PictureRequests requests_;
  eng::TweenHandle fade_;
};

// An image description of a picture source (a path text or a record) as an image source.
ImgSource pictureImgSource(const Json& spec);
// Puts the image of `spec` into the holder at size x size (the holder stays empty when none can be
// made), fading the holder in over `fadeMs` when asked; `fade` is the running fade, replaced.
void showImageIn(ImgHolder& pic, eng::TweenHandle& fade, const Json& spec, bool fadeIn, double size, double fadeMs);

// `setImg` of a frame (a display object with `pic`, `effectName`, `isEffectSet`, `setFillEffect`
// and `showSpec`) by the rules of showPicture: a remembered fill effect reaches a photo that lands
// later; nothing reaches a frame that is gone.
template <class Frame>
void setFrameImg(Frame& frame, PictureRequests& requests, const Json& source, std::optional<bool> fade) {
  if (fade == true) frame.pic->setAlpha(0);
  std::weak_ptr<eng::DisplayObject> weak = frame.shared_from_this();
  auto self = [weak] {
    auto f = std::static_pointer_cast<Frame>(weak.lock());
    return f && !f->isRemoved() ? f : nullptr;
  };
  showPicture(requests, weak, source, fade,
              {.show = [self](const Json& spec, bool f) {
                 if (auto shown = self()) shown->showSpec(spec, f);
               },
               .photoShown = [self] {
                 if (auto shown = self(); shown && shown->effectName && !shown->isEffectSet)
                   shown->setFillEffect(*shown->effectName);
               }});
}

// Makes "src.ui.picture" loadable by `_UI`; options `img` (a source) and `name`.
void registerPictureModule();

}  // namespace morvane
