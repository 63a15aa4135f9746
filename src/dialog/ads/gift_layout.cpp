/*
 * Builds, moves and closes the dialog that the gift scenes share. A scene calls `buildGift` before
 * it enters, which leaves the parts in their starting places, then `enterGift` and `exitGift` from
 * its handlers, both of which wait for their movements. Button callbacks go through `takePress`
 * first and then either close the gift or start the next video. The effects module is looked up at
 * each use, and without it the bounce and the shake are left out.
 */
#include "src/dialog/ads/gift_layout.hpp"

#include "lib/cowork.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/dialog/panel.hpp"
#include "src/ext/_UTIL.hpp"
#include "src/ext/ads/_ADS.hpp"

namespace morvane::dialog {

namespace {

}  // namespace

Util* findUtil() {
  const std::any* v = globals().peek("_UTIL");
  // `any_cast` on a pointer gives null when the stored value has another type, so a wrong entry
  // counts as no module.
  const auto* p = v ? std::any_cast<std::shared_ptr<Util>>(v) : nullptr;
  return p ? p->get() : nullptr;
}

bool takePress(Scene& scene, GiftLayout& parts) {
  // The `pressed` flag is shared by both buttons, and `buildGift` returns it cleared for each new
  // dialog.
  if (parts.pressed || scene.lifecycle != storyboard().def.shown) return false;
  parts.pressed = true;
  return true;
}

void closeGiftDialog(Scene& scene) {
  if (Ads* ads = findADS()) ads->closeGift();
  scene.hide();
}

void watchNextVideo(Scene& scene) {
  // The task holds the scene strongly, so it stays valid through the wait although it is being
  // hidden.
  SYNC([scene = scene.self()] {
    lockScreen();
    scene->hide();
    // `exitGift` takes 300 ms, so the old dialog has moved out before the video starts; the lock
    // keeps taps away until then.
    WAIT(400);
    if (Ads* ads = findADS()) ads->show();
    unlockScreen();
  });
}

GiftLayout buildGift(Scene& scene, const GiftLayoutOptions& o) {
  GiftLayout parts;
  parts.bg = backdrop();
  parts.bg->setAlpha(0);
  scene.insert(parts.bg);

  parts.dialog = std::make_shared<eng::Group>();
  parts.dialog->setId("dialog");
  parts.band = band(o.bandHeight, o.gradient, "tb_lr");
  parts.dialog->insert(parts.band);
  parts.icon = picture(o.icon, o.iconSize, o.iconSize);
  parts.icon->setId("icon");
  // With a band of 200 and an icon of 48 this is -100 - 24 + 10 = -114: the icon's lower edge at
  // -90 overlaps the band by 10.
  parts.icon->setY(-o.bandHeight / 2 - o.iconSize / 2 + 10);
  parts.dialog->insert(parts.icon);

  auto title = line(o.title, 18, {1, 1, 0.8, 1});
  title->setId("title");
  title->setY(-o.bandHeight / 2 + 50);
  fitWidth(*title, W() - 20);
  auto msg = line(o.msg, 14);
  msg->setId("msg");
  msg->setY(title->y() + 32);
  fitWidth(*msg, W() - 20);
  parts.title = title;
  parts.msg = msg;
  parts.dialog->insert(title);
  parts.dialog->insert(msg);

  // For a band of 200 the buttons sit at 60, which is 40 above its lower edge.
  const double by = o.bandHeight / 2 - 40;
  parts.btnYes = button("btnYes", o.textYes, o.onYes);
  if (!o.textNo.empty()) {
    parts.btnNo = button("btnNo", o.textNo, o.onNo);
    parts.btnNo->setPosition(-60, by);
    parts.btnYes->setPosition(60, by);
    parts.dialog->insert(parts.btnNo);
  } else {
    parts.btnYes->setY(by);
  }
  parts.dialog->insert(parts.btnYes);

  // The band's top edge starts half a band below the screen, which leaves room for the icon that
  // stands out above it.
  parts.dialog->setY(H() / 2 + o.bandHeight);
  scene.insert(parts.dialog);
  // Moved only after `fitWidth` has limited the width to `W() - 20`, so at `W()` the whole title
  // lies right of the screen.
  title->setX(W());
  msg->setAlpha(0);
  return parts;
}

void enterGift(Scene& scene, GiftLayout& parts, double dim) {
  scene.transition(parts.bg, {.alpha = dim, .time = 500});
  scene.transition(parts.dialog, {.y = -20, .time = 300, .easing = eng::easing::outQuad});
  // 200 + 300 ms covers the backdrop's 500 ms, the longest of these transitions.
  WAIT(200);
  scene.transition(parts.title, {.x = 0, .time = 300, .easing = eng::easing::outQuad});
  scene.transition(parts.msg, {.alpha = 1, .time = 300});
  bounceIn(parts.icon);
  WAIT(300);
}

void exitGift(Scene& scene, GiftLayout& parts) {
  scene.transition(parts.dialog, {.y = -H() / 2 - 200, .time = 300});
  scene.transition(parts.bg, {.alpha = 0, .time = 300});
  WAIT(300);
}

void bounceIn(const std::shared_ptr<eng::DisplayObject>& picture) {
  if (Util* util = findUtil()) util->bounceUp(picture, picture->y() - 10);  // the bounce settles 10 below its top
}

void shakeObject(const std::shared_ptr<eng::DisplayObject>& object, double amount, double time) {
  if (Util* util = findUtil()) util->shake(object, amount, time);
}

}  // namespace morvane::dialog
