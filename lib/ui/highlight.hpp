// The press highlight: a soft additive rounded rectangle that marks the touched row of a list. An
// owner (any object: a scene, a dialog) has at most one; showing it on another row moves it there,
// hiding fades it out over 100 ms, and while it fades the owner shows none.
#pragma once

#include <memory>
#include <optional>

#include "engine/display/group.hpp"
#include "lib/display.hpp"

namespace morvane {

struct HighlightOptions {
  // What gives the size: the target's child at that position, or that object; default the target.
  std::optional<int> sizeRef = {};
  eng::DisplayPtr sizeRefObject = {};
  eng::Point offset = {0, 0};
  eng::Size padding = {0, 0};  // added to the width and the height
  double corner = 2;
  std::optional<eng::Point> anchor = {};  // applied only when the highlight is made
  ColorValue fillColor = {};              // default (1, 1, 0.8, 0.3)
  std::optional<int> index = {}, zindex = {};  // 1-based among the target's children; default on top
};

// The owner's side record.
struct HighlightState {
  eng::DisplayWeak activeHighlight;
  bool isHighlightCancelling = false;
};

using HighlightOwner = std::shared_ptr<const void>;

// The owner's highlight in `target`: made, or moved and resized; null while it fades out.
eng::DisplayPtr showHighlight(const HighlightOwner& owner, eng::Group& target, const HighlightOptions& options = {});
// Fades the highlight out (removes it at once when `immediate`); nothing without one or while it
// fades. The owner's marks are cleared when the fade ends, 100 ms (speed-scaled) later, or when
// the highlight is removed, whichever comes first.
void hideHighlight(const HighlightOwner& owner, bool immediate = false);
// The owner's record; null when it never had a highlight.
const HighlightState* highlightState(const HighlightOwner& owner);

}  // namespace morvane
