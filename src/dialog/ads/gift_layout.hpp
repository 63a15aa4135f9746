// The layout the gift dialogs share: a dark backdrop, a band across the screen with a gradient, an
// icon above the band, a title, a message and one or two buttons. The dialog moves in and out as one.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "lib/storyboardEx.hpp"

namespace morvane {
class Util;
}

namespace morvane::dialog {

struct GiftLayout {
  std::shared_ptr<eng::Rect> bg, band;
  std::shared_ptr<eng::Group> dialog;
  std::shared_ptr<eng::DisplayObject> icon, title, msg;
  std::shared_ptr<eng::Group> btnNo, btnYes;
  bool pressed = false;  // a button was pressed: the others do nothing any more
};

struct GiftLayoutOptions {
  double bandHeight = 200;
  std::string gradient = "skies";
  std::string icon = {};
  double iconSize = 40;
  std::string title = {}, msg = {};
  std::string textNo = {};  // none: a single button
  std::string textYes = {};
  std::function<void()> onNo = {}, onYes = {};
};

// Builds the parts into the scene (texts already passed through the text functions): the backdrop
// transparent, the dialog below the screen, the title right of it and the message transparent, ready
// for `enterGift`.
GiftLayout buildGift(Scene& scene, const GiftLayoutOptions& options);
// The dialog comes in: the backdrop to `dim` in 500 ms, the band up in 300 ms, then the title slides in
// and the message fades in. Waits until they are done (inside the scene's handler).
void enterGift(Scene& scene, GiftLayout& parts, double dim);
// The band slides up and out and the backdrop fades out in 300 ms; waits until done.
void exitGift(Scene& scene, GiftLayout& parts);

// True for the first press while the dialog is shown.
bool takePress(Scene& scene, GiftLayout& parts);
// Closes the gift and hides the dialog.
void closeGiftDialog(Scene& scene);
// Hides the dialog under the screen lock and plays the next video of the gift 400 ms later.
void watchNextVideo(Scene& scene);

// The effects module when it is loaded, else null.
Util* findUtil();

// Bounces a picture in, with the shared effect when the effects module is loaded.
void bounceIn(const std::shared_ptr<eng::DisplayObject>& picture);
// Shakes an object, with the shared effect when the effects module is loaded.
void shakeObject(const std::shared_ptr<eng::DisplayObject>& object, double amount, double time);

}  // namespace morvane::dialog
