// The built-in transition effects of scene changes. Each places the incoming scene and starts the
// speed-scaled transitions of both scenes and of the dimming layer; the manager waits for them.
#include "lib/storyboardEx.hpp"
#include "lib/ui_core.hpp"

namespace morvane {

namespace {

using eng::easing::inCubic;
using eng::easing::inQuad;
using eng::easing::outCubic;
using eng::easing::outQuad;

// One motion with the change's time and delay.
struct Motion {
  const GotoOptions& o;
  // Time, delay and easing in p are overwritten, so callers fill in only the target values. The
  // target must be owned by a shared_ptr, or shared_from_this throws.
  void operator()(eng::DisplayObject& target, TransitionParams p, eng::Easing easing) const {
    p.time = o.time;
    p.delay = o.delay;
    p.easing = easing;
    transition::play(target.shared_from_this(), p);
  }
};

void place(Scene& s, double x, double y) { s.setPosition(x, y); }

// Sets every property a previous effect may have left changed, except the scale, which callers
// handle themselves.
void show(Scene& s, double x, double y, double alpha) {
  s.setPosition(x, y);
  s.setAlpha(alpha);
  s.setVisible(true);
  s.toFront();
}

// The dimming layer made visible at `from`, to the front, fading to `to`.
void dim(Storyboard& board, const Motion& move, double from, double to, eng::Easing easing) {
  // Raises the layer above what is there already, so a scene meant to stay undimmed has to be
  // raised after this call.
  eng::Group& layer = board.dimmer();
  layer.setVisible(true);
  layer.setAlpha(from);
  static_cast<eng::DisplayObject&>(layer).toFront();
  move(layer, {.alpha = to}, easing);
}

}  // namespace

// Screen sizes are read when an effect runs, not when the map is built. An effect that uses src
// checks it first, as there may be no leaving scene.
std::map<std::string, SceneEffect, std::less<>> builtinSceneEffects() {
  std::map<std::string, SceneEffect, std::less<>> e;
  e["wait"] = [](Storyboard&, Scene& des, Scene*, const GotoOptions&) { place(des, 0, 0); };
  e["waitBack"] = [](Storyboard&, Scene& des, Scene* src, const GotoOptions&) {
    place(des, 0, 0);
    des.toFront();
    if (src) src->toFront();  // the leaving scene stays on top until it is hidden
  };
  e["slideLeft"] = [](Storyboard&, Scene& des, Scene* src, const GotoOptions& o) {
    const Motion move{o};
    // Both scenes travel one full width with the same easing and so stay edge to edge: at width
    // 320 one goes from 320 to 0 while the other goes to -320.
    place(des, W(), 0);
    move(des, {.x = 0}, outQuad);
    if (src) move(*src, {.x = -W()}, outQuad);
  };
  e["slideRight"] = [](Storyboard&, Scene& des, Scene* src, const GotoOptions& o) {
    const Motion move{o};
    // Without keepDesPosition the scene enters from a full width to the left. With it, a scene at
    // 0 or further left continues from where it stands, for example from -160.
    if (!o.keepDesPosition) place(des, -W(), 0);
    else if (des.x() > 0) place(des, src ? src->x() : 0, 0);  // parked: start where the old one is
    move(des, {.x = 0}, outQuad);
    if (src) move(*src, {.x = W()}, outQuad);
  };
  e["zoomIn"] = [](Storyboard&, Scene& des, Scene*, const GotoOptions& o) {
    place(des, 0, 0);
    des.setAlpha(0);
    des.setScale(0.1, 0.1);
    Motion{o}(des, {.alpha = 1, .xScale = 1, .yScale = 1}, outQuad);
  };
  e["fadeIn"] = [](Storyboard&, Scene& des, Scene*, const GotoOptions& o) {
    place(des, 0, 0);
    des.setAlpha(0);
    Motion{o}(des, {.alpha = 1}, inQuad);
  };
  e["fade"] = [](Storyboard&, Scene& des, Scene* src, const GotoOptions& o) {
    const Motion move{o};
    place(des, 0, 0);
    des.setAlpha(0);
    move(des, {.alpha = 1}, inQuad);
    if (src) move(*src, {.alpha = 0}, inQuad);
  };
  e["fadeOut"] = [](Storyboard&, Scene& des, Scene* src, const GotoOptions& o) {
    // The incoming scene is not faded; it is uncovered as the leaving one, raised above it,
    // disappears.
    place(des, 0, 0);
    if (!src) return;
    src->toFront();
    Motion{o}(*src, {.alpha = 0}, inQuad);
  };
  e["coverSlideLeft"] = [](Storyboard& b, Scene& des, Scene* src, const GotoOptions& o) {
    const Motion move{o};
    // Dimming comes before show, so the incoming scene is raised over the dark layer and the
    // leaving one stays under it.
    dim(b, move, 0, 0.9, outQuad);
    show(des, W(), 0, 1);
    move(des, {.x = 0}, outQuad);
    // The leaving scene moves half a width while the new one moves a whole width, and shrinks
    // slightly, so it seems to lie deeper.
    if (src) move(*src, {.x = -CX(), .xScale = 0.95, .yScale = 0.95}, outQuad);
  };
  e["coverSlideLeftBack"] = [](Storyboard& b, Scene& des, Scene* src, const GotoOptions& o) {
    const Motion move{o};
    // Starts from the place and scale in which coverSlideLeft leaves a scene, so the return runs
    // that movement backwards. Passing the scene's own alpha to show leaves it unchanged.
    des.setScale(0.95, 0.95);
    show(des, -CX(), 0, des.alpha());
    move(des, {.x = 0, .xScale = 1, .yScale = 1}, outQuad);
    dim(b, move, 0.9, 0, outQuad);
    if (!src) return;
    // Raised last, which gives the order returning scene, dark layer, leaving scene from back to
    // front.
    src->toFront();
    move(*src, {.x = W()}, outQuad);
  };
  e["coverSlideUp"] = [](Storyboard&, Scene& des, Scene* src, const GotoOptions& o) {
    const Motion move{o};
    show(des, 0, H(), 1);
    move(des, {.y = 0}, outQuad);
    // A small lift with a fade: at height 480 the old scene rises by 60 while the new one covers
    // the full 480.
    if (src) move(*src, {.y = -CY() / 4, .alpha = 0}, outQuad);
  };
  e["coverSlideUpBack"] = [](Storyboard&, Scene& des, Scene* src, const GotoOptions& o) {
    const Motion move{o};
    // Begins at the height and alpha where coverSlideUp left the scene.
    show(des, 0, -CY() / 4, 0);
    move(des, {.y = 0, .alpha = 1}, outQuad);
    if (!src) return;
    src->toFront();
    move(*src, {.y = H()}, inQuad);
  };
  e["coverUp"] = [](Storyboard& b, Scene& des, Scene*, const GotoOptions& o) {
    const Motion move{o};
    // The leaving scene gets no motion of its own; it is only darkened by the layer between the
    // two.
    dim(b, move, 0, 0.9, outQuad);
    show(des, 0, H(), 1);
    move(des, {.y = 0}, outQuad);
  };
  e["coverUpBack"] = [](Storyboard& b, Scene& des, Scene* src, const GotoOptions& o) {
    const Motion move{o};
    // The returning scene is already in place and does not move. Raising it first lets the dark
    // layer lie over it and clear while the leaving scene drops away.
    show(des, 0, 0, des.alpha());
    dim(b, move, 0.9, 0, inQuad);
    if (!src) return;
    src->toFront();
    move(*src, {.y = H()}, inQuad);
  };
  e["coverDown"] = [](Storyboard& b, Scene& des, Scene*, const GotoOptions& o) {
    const Motion move{o};
    dim(b, move, 0, 0.9, outQuad);
    // As y grows downwards, -H is one full screen above.
    show(des, 0, -H(), 1);
    move(des, {.y = 0}, outCubic);
  };
  e["coverDownBack"] = [](Storyboard& b, Scene& des, Scene* src, const GotoOptions& o) {
    const Motion move{o};
    show(des, 0, 0, 1);
    dim(b, move, 0.9, 0, inQuad);
    if (!src) return;
    src->toFront();
    // Leaves through the top edge, from which coverDown brings a scene in.
    move(*src, {.y = -H()}, inCubic);
  };
  return e;
}

}  // namespace morvane
