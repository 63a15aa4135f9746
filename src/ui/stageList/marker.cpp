/*
 * Builds a boss's marker and redraws it as its quest moves on. makeMarker constructs and builds
 * it; build stacks shadow, disc and masked picture, then hands over to updateStatus, which adds or
 * drops the label and the frame by the quest's status and can be called again when that changes. A
 * marker without a quest keeps the bare look from build.
 */
#include "src/ui/stageList/marker.hpp"

#include "engine/display/shapes.hpp"
#include "lib/fileSystem.hpp"
#include "lib/ui/_BITMAP_LABEL.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/kit.hpp"
#include "lib/vantleEx.hpp"
#include "src/_USER.hpp"
#include "src/ext/_UTIL.hpp"

namespace morvane {

namespace {

namespace status = data::status;

eng::DisplayPtr image(const std::string& path, SetOptions set) {
  return IMG(ImgOptions{.image = {.path = path}, .set = std::move(set)});
}

}  // namespace

std::shared_ptr<Marker> makeMarker(MarkerOptions options) {
  auto m = std::make_shared<Marker>(std::move(options));
  m->build();
  return m;
}

void Marker::build() {
  const MarkerOptions& o = opt;
  setId(quest ? "marker_" + std::to_string(quest->id) : "marker");
  setPosition(o.x, o.y);
  image("img/ui/marker/shadow_back.png", {.width = 94, .height = 94, .y = 5, .id = "shadow", .parent = this});
  avatar = quest ? data::findAvatar(USER().ds(), quest->code) : nullptr;
  if (!avatar) {
    if (logEnabled()) logText("[stageMap] ERROR: addMapItem: avatar not found");
    // Stands in for a missing quest or an unknown code. This lookup may find nothing either, hence
    // the test on avatar where the picture's path is chosen.
    avatar = data::findAvatar(USER().ds(), "giveup");
  }
  auto disc = std::make_shared<eng::Circle>(kRadius);
  disc->setId("bg");
  disc->setY(kDiscY);
  if (auto c = engColorOf(ColorValue(o.bg.value_or(Util::getAvatarRingColor(avatar.get()))))) disc->setFillColor(*c);
  insert(disc);
  bg = disc;
  auto holder = std::make_shared<eng::Group>();
  holder->setId("picHolder");
  holder->setY(-4);
  holder->setMask(eng::Mask{.file = "img/ui/marker/mask.png", .baseDir = fileLayer().getDir(DirCode()).value_or(""),
                            .scaleX = 0.56, .scaleY = 0.56});
  insert(holder);
  // The touch handlers sit on the picture, not on the marker, so updateStatus switches touch on
  // and off through pic. The dark tint leaves just the silhouette.
  pic = image(avatar ? avatar->pic.path : "", {.width = 66, .height = 66, .tint = ColorValue{0.2, 0.2, 0.2},
                                                .onPress = o.onPress, .onRelease = o.onRelease, .onCancel = o.onCancel,
                                                .id = "pic", .parent = holder.get()});
  updateStatus();
}

// Keeps the frame when it was drawn for the same status; otherwise removes the old one before
// adding the new, so frames do not pile up. Reads quest unchecked, since updateStatus has ruled
// out null by then. The frame's size comes to 2 * 35 + 4 = 74.
void Marker::setBorder(const std::string& path) {
  if (borderStatus && *borderStatus == quest->status && imgBorder) return;
  if (imgBorder) imgBorder->removeSelf();
  // The frame rings the disc (the generated frame is smaller than the disc at its nominal scale).
  imgBorder = image(path, {.width = 2 * kRadius + 4, .height = 2 * kRadius + 4, .y = kDiscY, .id = "imgBorder", .parent = this});
  borderStatus = quest->status;
}

// | status           | look                                                   |
// | disabled         | hidden, not touchable; label and frame removed         |
// | new, locked      | shown                                                  |
// | normal           | shown; "win/goal" label; frame circle_1                |
// | passed, finished | shown; disc and picture greyed; no label; frame circle_2 |
void Marker::updateStatus() {
  if (!quest) return;
  const int st = quest->status;
  // Both steps count: removeSelf takes the label off the marker, and the null makes the normal
  // branch create a new one.
  auto dropLabel = [this] {
    if (lblInfo) lblInfo->removeSelf();
    lblInfo = nullptr;
  };
  if (st == status::disabled) {
    setVisible(false);
    if (pic) pic->setHitTestable(false);
    dropLabel();
    if (imgBorder) imgBorder->removeSelf();
    imgBorder = nullptr;
    borderStatus.reset();
    return;
  }
  setVisible(true);
  if (pic) pic->setHitTestable(true);
  if (st == status::isNew || st == status::locked) return;
  if (st == status::normal) {
    const std::string text = std::to_string(quest->win) + "/" + std::to_string(quest->goal);
    if (auto* t = dynamic_cast<HasText*>(lblInfo.get())) t->setText(text);
    else
      lblInfo = BITMAP_LABEL({.text = text, .font = "number", .fontSize = 20, .set = {.y = 16, .id = "lblInfo", .parent = this}});
    setBorder("img/ui/marker/circle_1.png");
    // A frame just added lies above a label kept from an earlier call, so the label is raised
    // again. lblInfo is set here, whichever branch ran.
    lblInfo->toFront();
    return;
  }
  if (st == status::passed || st == status::finished) {
    bg->setFillColor({0.4, 0.4, 0.4, 1});
    if (pic) pic->setAlpha(0.6);
    dropLabel();
    setBorder("img/ui/marker/circle_2.png");
  }
}

}  // namespace morvane
