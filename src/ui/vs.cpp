/*
 * Builds the versus intro out of sight, plays it in timed steps and later sends it off again.
 * `show` first has the parts made one by one with a short wait after each, the models' resting
 * places worked out last, and then runs the steps, which start transitions and wait between them.
 * Other code can run during those waits and remove the widget, so each wait but the final one is
 * followed by a check that it still exists. `hide` works on the same part members and skips those
 * that are null.
 */
#include "src/ui/vs.hpp"

#include "lib/_DS.hpp"
#include "lib/cowork.hpp"
#include "lib/timing.hpp"
#include "lib/i18n.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/data/avatar.hpp"
#include "src/dialog/panel.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/ui/match/parts.hpp"
#include "src/ui/pictureSource.hpp"

namespace morvane {

namespace {

constexpr const char* kModule = "src.ui.vs";
constexpr const char* kDir = "img/ui/vs/";

// The pointer is borrowed, not owned. A `_DS` global of another type makes any_cast give null, and
// the session's data sets are used instead; with neither the result is null, which modelOf copes
// with.
DS* findDataSets() {
  if (const std::any* v = globals().peek("_DS"))
    if (const auto* p = std::any_cast<std::shared_ptr<DS>>(v)) return p->get();
  if (Session* s = findSession()) return &s->ds();
  return nullptr;
}

// The full-body picture of an avatar code: its row's model, else the row "user_1".
data::Picture modelOf(const std::string& code) {
  DS* ds = findDataSets();
  std::shared_ptr<data::AvatarRecord> row = ds ? data::findAvatar(*ds, code) : nullptr;
  if (!row && ds) row = data::findAvatar(*ds, kFallbackAvatar);
  if (row) return row->model;
  // Reached without data sets or without the fallback row. Only the path is set, so scale and
  // offset keep the defaults of Picture.
  return data::Picture{.path = std::string("img/avatar/") + kFallbackAvatar + "/m.png"};
}

std::string modeOfGame() {
  const std::shared_ptr<GameRecord> g = findGame();
  return g ? g->mode : "";
}

// Shakes the widget: vertically -4, 4, -2, 2, -1, 1, 0 (50 ms each); horizontally -4 in 25 ms,
// then 4, -2, 2, -1, 1, 0 (50 ms each).
void shake(const eng::DisplayPtr& widget) {
  // Two chains run at once. The shorter first horizontal step puts them 25 ms out of step (350 ms
  // against 325 ms in all), and both end at 0, so the widget comes to rest at its origin.
  TransitionChain vertical, horizontal;
  for (double y : {-4.0, 4.0, -2.0, 2.0, -1.0, 1.0, 0.0}) vertical.steps.push_back({.y = y, .time = 50});
  bool first = true;
  for (double x : {-4.0, 4.0, -2.0, 2.0, -1.0, 1.0, 0.0}) {
    horizontal.steps.push_back({.x = x, .time = first ? 25.0 : 50.0});
    first = false;
  }
  transition::play(widget, std::move(vertical));
  transition::play(widget, std::move(horizontal));
}

}  // namespace

VsPlayer VsPlayer::fromJson(const Json& r) {
  VsPlayer p;
  if (!r.is_object()) return p;
  const auto text = [&r](const char* key, std::string& out) {
    if (auto it = r.find(key); it != r.end() && it->is_string()) out = it->get<std::string>();
  };
  text("name", p.name);
  text("fbid", p.fbid);
  text("avatar", p.avatar);
  return p;
}

ModelPlace userModelPlace(double h, double halfH, double top, double offsetX) {
  // With halfH 300: h 280 gives y -155 (lower edge -15), h 295 gives -137.5 (lower edge 10), h 400
  // gives -85 (upper edge -285). The inset `top` is then added in all three cases.
  double y = 0;
  if (h < halfH - 10) y = -15 - h / 2;     // lower edge 15 above the centre line
  else if (h < halfH) y = 10 - h / 2;      // lower edge 10 below it
  else y = -halfH + 15 + h / 2;            // upper edge 15 below the top edge
  return {.x = -80 + offsetX, .y = y + top};
}

// The upper edge lies 30 below the centre line, or 20 for a model at least halfH high: with halfH
// 300, h 200 gives y 130 and h 300 gives 170. The offset is subtracted because this model is drawn
// mirrored; an offset of 10 puts the user at -70 and the rival at 70.
ModelPlace rivalModelPlace(double h, double halfH, double offsetX) {
  return {.x = 80 - offsetX, .y = (h < halfH ? 30 : 20) + h / 2};
}

// Starts transparent, so the parts stay unseen while they are built; the first step of the intro
// fades the whole group in.
VsIntro::VsIntro() {
  setId("vs");
  setAlpha(0);
  dialog::declareSound("impact");
}

void VsIntro::show(VsOptions options) {
  if (isRunning) return;
  // Set before the first wait, so that a second `show` during the build is already turned away.
  isRunning = true;
  std::weak_ptr<eng::DisplayObject> weak = shared_from_this();
  build(options);
  // The build may outlast the widget, hence the weak pointer across it. From here `self` keeps the
  // object alive until the intro returns.
  auto self = std::static_pointer_cast<VsIntro>(weak.lock());
  if (!self || self->isRemoved()) return;
  self->playIntro(options);
  if (auto again = std::static_pointer_cast<VsIntro>(weak.lock())) again->isRunning = false;
}

void VsIntro::build(const VsOptions& o) {
  // `k` stretches the panels in proportion to the content height: a height of 964 gives 1.125.
  const double w = W(), h = H(), k = (h / 2) / 482 * 1.125;
  const double modelScale = IS_WIDE_SCREEN() ? 0.9 : 1;
  std::weak_ptr<eng::DisplayObject> weak = shared_from_this();
  partsBuilt = 0;
  // Counts the part, gives up the frame and tells whether to go on. After the wait only the
  // captured weak pointer is used, as the object may be gone; callers must return at once on
  // false. A full build counts 10 parts, 11 with a stake.
  const auto made = [&] {
    ++partsBuilt;
    WAIT(kPartWaitMs);
    auto self = weak.lock();
    return self && !self->isRemoved();
  };
  const auto portrait = [this](const VsPlayer& p, double x, double y, const char* id) {
    // Only the default name is a text of the game; a player's own name is shown as it is.
    const std::string name = p.name == "???" ? _("???") : p.name;
    UiRecord r{.options = Json{{"path", "ui.picture"}, {"name", name},
                               {"img", Json{{"fbid", p.fbid}, {"avatar", p.avatar}}}},
               .parent = this};
    auto frame = std::dynamic_pointer_cast<PictureFrame>(UI(std::move(r)));
    // A widget that is not a PictureFrame leaves null here, which is why later uses of picP1 and
    // picP2 are guarded.
    if (frame) {
      frame->setId(id);
      frame->setScale(0.8, 0.8);
      frame->setPosition(x, y);
    }
    return frame;
  };
  const auto model = [this, modelScale, w](const VsPlayer& p, bool rival, std::string& path) {
    const data::Picture m = modelOf(p.avatar);
    path = m.path;
    const double s = m.scale * modelScale;
    eng::DisplayPtr img = matchui::picture(*this, m.path, {.tint = ColorValue{0.1, 0.1, 0.1}, .alpha = 0,
                                                           .id = rival ? "rivalModel" : "userModel"});
    // The negative x scale mirrors the rival so that the two face opposite ways. Both wait one
    // screen width out to their own side; their y follows at the end of the build.
    img->setScale(rival ? -s : s, s);
    img->setX(rival ? w : -w);
    return img;
  };

  bgUp = matchui::picture(*this, std::string(kDir) + "bg_1.png", {.width = w + 10, .y = -h, .id = "bgUp"});
  bgUp->setYScale(k);
  if (!made()) return;
  // The band starts on the side opposite to its model, so the two cross as they slide in.
  userSd = matchui::picture(*this, std::string(kDir) + "sd.png",
                            {.width = w + 5, .height = 240, .x = w, .y = -150, .alpha = 0.3, .id = "userSd"});
  if (!made()) return;
  bgDown = matchui::picture(*this, std::string(kDir) + "bg_2.png", {.width = w + 10, .y = h, .id = "bgDown"});
  bgDown->setScale(-1, -k);
  if (!made()) return;
  rivalSd = matchui::picture(*this, std::string(kDir) + "sd.png",
                             {.width = w + 5, .height = 240, .x = -w, .y = 150, .alpha = 0.3, .id = "rivalSd"});
  // Negative on both axes: the same picture turned by half a turn serves the lower band.
  rivalSd->setScale(-1, -1);
  if (!made()) return;
  picP1 = portrait(o.user, 80, -h, "picP1");
  if (!made()) return;
  picP2 = portrait(o.rival, -80, h, "picP2");
  if (picP2 && modeOfGame() == "pve") picP2->flipImg();
  if (!made()) return;
  sp = matchui::picture(*this, std::string(kDir) + "separate.png",
                        {.width = w, .height = 0.072 * h, .isVisible = false, .id = "sp"});
  if (!made()) return;
  vs = matchui::picture(*this, std::string(kDir) + "vs.png", {.scale = 0.5, .isVisible = false, .id = "vs"});
  if (!made()) return;
  userModel = model(o.user, false, userModelPath);
  if (!made()) return;
  rivalModel = model(o.rival, true, rivalModelPath);
  if (!made()) return;
  if (o.bet > 0) {
    betAnimation = std::make_shared<BetAnimation>();
    insert(betAnimation);
    if (!made()) return;
  }
  const double halfH = h / 2;
  const data::Picture um = modelOf(o.user.avatar), rm = modelOf(o.rival.avatar);
  const auto offsetX = [](const data::Picture& p) { return p.offset ? (*p.offset)[0] : 0.0; };
  // Heights can be measured only now that the models exist. Just y is applied here; x is kept as
  // the target of the slide in playIntro.
  userPlace_ = userModelPlace(matchui::drawnHeight(*userModel), halfH, SATOP(), offsetX(um));
  rivalPlace_ = rivalModelPlace(matchui::drawnHeight(*rivalModel), halfH, offsetX(rm));
  userModel->setY(userPlace_.y);
  rivalModel->setY(rivalPlace_.y);
}

void VsIntro::playIntro(const VsOptions& o) {
  if (!bgUp || !rivalModel) return;  // removed while it was built
  using eng::easing::inQuad;
  using eng::easing::outBack;
  using eng::easing::outQuad;
  std::weak_ptr<eng::DisplayObject> weak = shared_from_this();
  const auto alive = [&weak] {
    auto self = weak.lock();
    return self && !self->isRemoved();
  };
  // 1. The panels close in, the portraits slide to the safe edges.
  transition::play(shared_from_this(), TransitionParams{.alpha = 1, .time = 800, .easing = outQuad});
  // With a drawn height of 500 the centre stops at -217.5, so the lower edge reaches 32.5 past the
  // centre line; the other panel does the same from below and the two overlap.
  transition::play(bgUp, TransitionParams{.y = -0.87 * matchui::drawnHeight(*bgUp) / 2, .time = 600, .easing = inQuad});
  transition::play(bgDown, TransitionParams{.y = 0.87 * matchui::drawnHeight(*bgDown) / 2, .time = 600, .easing = inQuad});
  if (picP1) transition::play(picP1, TransitionParams{.y = TOP(130, "safe"), .time = 800, .easing = outQuad});
  if (picP2) transition::play(picP2, TransitionParams{.y = BOTTOM(130, "safe"), .time = 800, .easing = outQuad});
  // Shorter than the 800 ms moves above, so the bands and models set off while the panels are
  // still closing.
  WAIT(200);
  if (!alive()) return;
  // 2. The shadow bands and the models.
  for (const auto& band : {userSd, rivalSd})
    transition::play(band, TransitionParams{.x = 0, .time = 800, .easing = outQuad});
  transition::play(userModel, TransitionParams{.x = userPlace_.x, .alpha = 1, .time = 800, .easing = outBack});
  transition::play(rivalModel, TransitionParams{.x = rivalPlace_.x, .alpha = 1, .time = 800, .easing = outBack});
  WAIT(800);
  if (!alive()) return;
  // 3. The separator flashes, the screen shakes, the VS mark pops.
  sp->setVisible(true);
  sp->setAlpha(0);
  // The x scale is read back and kept, as the picture was made to span the width; only the height
  // grows, from 0.1 to 1.1.
  const double spX = sp->xScale();
  sp->setScale(spX, 0.1);
  transition::play(sp, TransitionParams{.alpha = 1, .yScale = 1.1, .time = 200});
  shake(shared_from_this());
  vs->setVisible(true);
  vs->setScale(0.1, 0.1);
  transition::play(vs, TransitionParams{.xScale = 0.6, .yScale = 0.6, .time = 300, .easing = outBack});
  // Half of the mark's 300 ms pop: the sound falls in the middle of it, and the second wait lets
  // it finish.
  WAIT(150);
  if (!alive()) return;
  // 4.
  dialog::playSound("impact");
  WAIT(150);
  if (!alive()) return;
  // 5. Both players' stakes into the pot.
  if (o.bet > 0 && betAnimation) {
    betAnimation->setPosition(0, 0);
    transition::play(vs, TransitionParams{.alpha = 0, .time = 500});
    // `bet` is one player's stake, so 100 counts up to 200. The count-up takes time, hence the
    // check after it.
    betAnimation->play("pve", o.bet * 2);
    if (!alive()) return;
  }
  WAIT(100);
}

void VsIntro::hide() {
  using eng::easing::inQuad;
  const double w = W();
  for (const auto& mark : {vs, sp})
    if (mark) transition::play(mark, TransitionParams{.alpha = 0, .xScale = 0.1, .yScale = 0.1, .time = 400, .easing = inQuad});
  const auto leave = [w](const eng::DisplayPtr& part, double dir, double ms) {
    // The distance is relative to where the part stands now: with w 400, a part at 0 leaves for
    // 600 or -600. The user's side goes left, the rival's right.
    if (part) transition::play(part, TransitionParams{.x = part->x() + dir * 1.5 * w, .time = ms, .easing = inQuad});
  };
  // The portraits are converted because a braced list needs one element type, and they are held as
  // PictureFrame pointers.
  for (const eng::DisplayPtr& part : {bgUp, userSd, eng::DisplayPtr(picP1)}) leave(part, -1, kHideMs);
  for (const eng::DisplayPtr& part : {bgDown, rivalSd, eng::DisplayPtr(picP2)}) leave(part, 1, kHideMs);
  leave(userModel, -1, kModelHideMs);
  leave(rivalModel, 1, kModelHideMs);
  if (betAnimation) transition::play(betAnimation, TransitionParams{.alpha = 0, .time = 500, .easing = eng::easing::outQuad});
}

void registerVsModule() {
  registerModule(kModule, [] {
    // Each call makes a new widget and ignores the record; players and stake arrive with `show`.
    return std::any(UiConstructor([](UiRecord&) -> eng::DisplayPtr { return std::make_shared<VsIntro>(); }));
  });
}

}  // namespace morvane
