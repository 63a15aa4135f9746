// "ui.card": a playing card that turns from its back to its front in pseudo-3D. Layers from the
// bottom: the shadow, the front (its picture rendered once into a snapshot), the front's
// reflection, the back and the back's dark reflection. The turn moves the corners of the back and
// the front (quad images) so that the card seems to rotate about its vertical axis.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/display/group.hpp"
#include "engine/display/image.hpp"
#include "engine/display/quad_image.hpp"
#include "lib/base.hpp"
#include "lib/storyboardEx.hpp"

namespace morvane {

class CardFlip : public eng::Group, public SceneListener {
 public:
  using Durations = std::array<double, 4>;  // delay, first half, second half, fade delay

  double cardWidth = 128, cardHeight = 256;
  Durations time{100, 200, 400, 50};
  std::shared_ptr<eng::Image> shadow;
  std::shared_ptr<eng::QuadImage> front, frontReflect, back, backReflect;

  // Turns the card over (speed-scaled durations; the card's own without).
  void flip(std::optional<Durations> durations = std::nullopt);
  bool flipping() const { return frame_ != 0; }
  // Renders the front again (the app came back from the background).
  void onResume(Scene&) override;
  void onResume();
  // Empties the front's picture first.
  void removeSelf() override;

  // The corners edge-on: the left edge at the middle stretched by an eighth of the height and the
  // right edge shrunk by it (`leftNear`), or the mirror of that.
  eng::QuadImage::Corners edgeOn(bool leftNear) const;

 protected:
  void onFinalize() override;

 private:
  void step(double elapsed, const Durations& d);
  eng::ListenerId frame_ = 0;
};

// Makes "src.ui.card" loadable by `_UI`; options `content` ({color, img}), `width`, `height`, `time`.
void registerCardModule();

}  // namespace morvane
