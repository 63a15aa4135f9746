// The parts the pop-up dialogs of the store and of shortages share: a black backdrop over the whole
// screen and a panel that rises into place from below and leaves upwards.
#pragma once

#include <functional>
#include <memory>

#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "lib/storyboardEx.hpp"

namespace morvane::dialog {

struct Popup {
  std::shared_ptr<eng::Rect> bg;
  std::shared_ptr<eng::Group> panel;  // id "dialog"
};

// The backdrop (clear until the enter; `onBackdrop` runs on a tap) and an empty panel, both in the scene.
Popup buildPopup(Scene& scene, std::function<void()> onBackdrop);
// A rounded plate of the panel, `w` × `h`, filled with the gradient `bg` in the direction `dir`,
// swallowing touches.
std::shared_ptr<eng::RoundedRect> popupPlate(Popup& popup, double w, double h, const std::string& bg,
                                             const std::string& dir = "tb");

// Inside the enter: darkens the backdrop to `dim` over 500 ms while the panel rises over 300 ms.
void enterPopup(Scene& scene, Popup& popup, double dim);
// Inside the enter of a card: enterPopup, then 200 ms later the title slides in from the left and
// the picture bounces up (either may be null); returns 300 ms after that.
void enterCard(Scene& scene, Popup& popup, double dim, const eng::DisplayPtr& title, const eng::DisplayPtr& picture);
// Inside the exit: the panel leaves upwards over 300 ms while the backdrop clears over `clearMs`;
// 300 ms in, `at300` runs (none: the top scene's highlight is cleared); the exit ends 200 ms later.
void exitPopup(Scene& scene, Popup& popup, double clearMs, const std::function<void()>& at300 = nullptr);

// When the item bag "dialog.itemList" is open beneath, it rebuilds its list and its badges, so that
// what a pop-up over it changed shows at once.
void refreshItemBag(Storyboard& board);

// Calls `fn` with the live scene, when it is still there and shown.
std::function<void()> whileShown(Scene& scene, std::function<void(Scene&)> fn);

}  // namespace morvane::dialog
