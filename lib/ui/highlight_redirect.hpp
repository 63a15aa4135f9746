// A scene whose press light is at times another widget's (a panel open over it with a light of its
// own): the scene's hideHighlight asks it first.
#pragma once

namespace morvane {

class HighlightRedirect {
 public:
  virtual ~HighlightRedirect() = default;
  // Whether the light was someone else's and is now being cleared there.
  virtual bool redirectHideHighlight(bool immediate) = 0;
};

}  // namespace morvane
