// How a button hands a touch on to the widget that encloses it. A scroll-enabled button that sees
// its finger move gives up the press and offers the touch to its parent's parent's parent; when that
// object implements HasTakeFocus (a scroll view's content holder does), it takes the touch over as
// its own drag. Otherwise the stage's touch focus goes to the button's parent.
#pragma once

#include "engine/input/input.hpp"

namespace morvane {

// Beside HasFocusLook (lib/display.hpp): an object that can take over a touch under way.
struct HasTakeFocus {
  virtual ~HasTakeFocus() = default;
  // Called with the "moved" event of the touch being handed on; the callee makes itself the stage's
  // touch focus and treats the event as the start of its own gesture.
  virtual void takeFocus(eng::TouchEvent& event) = 0;
};

}  // namespace morvane
