// Small effects of the kit: a repeating glow on an object, scaling a background to cover the
// screen or a box, and a mask of a generic shape.
#pragma once

#include <optional>
#include <string>

#include "engine/display/display_object.hpp"

namespace morvane {

// The object glows: every fadeIn + hold + fadeOut + pause ms (speed-scaled) its alpha rises to
// `alpha` over fadeIn after `pause`, and falls to 0 over fadeOut after pause + fadeIn + hold. The
// first cycle starts at once. Nothing happens when it already glows. Removing the object ends the
// glow.
void showGlowEffect(const eng::DisplayPtr& object, double fadeIn, double hold, double fadeOut, double pause,
                    double alpha);
// Ends the glow and leaves the object hidden at alpha 0; nothing without a parent or a glow.
void hideGlowEffect(const eng::DisplayPtr& object);
bool isGlowing(const eng::DisplayObject& object);

struct FitResult {
  double scale = 1;   // the scale applied, or the width ratio when nothing was scaled
  bool scaled = false;
  double xRatio = 0, yRatio = 0;
};
// Scales the object uniformly to cover the box (default the content area; with a display object,
// its own size for the ratios and its on-screen size for the test whether to scale). `extra` is
// added to both ratios; unless `ignoreOffset`, an object off the centre gets more by |x / width|
// and |y / height|. It scales when its x scale is exactly 1 or it does not cover the box. An
// object of width or height 0 is left alone. Nothing for no object.
std::optional<FitResult> scaleToFit(eng::DisplayObject* object, std::optional<eng::Size> box = std::nullopt,
                                    double extra = 0, bool ignoreOffset = false);
std::optional<FitResult> scaleToFit(eng::DisplayObject* object, const eng::DisplayObject& box, double extra = 0,
                                    bool ignoreOffset = false);

// Masks the object with "img/mask/generic_mask_<shape>.png" of the resources (drawn for 200 × 200)
// scaled to width × height, moved to (x, y) when given.
void setDynamicMask(eng::DisplayObject& object, const std::string& shape = "rect", double width = 80,
                    double height = 80, std::optional<double> x = std::nullopt, std::optional<double> y = std::nullopt);

}  // namespace morvane
