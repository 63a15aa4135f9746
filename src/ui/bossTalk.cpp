/*
 * Lets a boss slide in from the left with a shadow and a speech bubble, and slide out again. init
 * must come first: it builds the pieces transparent and off their places, and works out the stop
 * positions. show then plays three transitions to those positions and keeps their handles, which
 * hide, a new init and the destructor cancel through finalize. The registration at the end makes
 * this widget and the booster toggle loadable by module name.
 */
#include "src/ui/bossTalk.hpp"

#include "engine/core/engine.hpp"
#include "lib/i18n.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui_core.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/ui/showBoss/spButton.hpp"

namespace morvane {

namespace {

// Applied to both caps and to the height of the middle piece, so that the three parts of the
// bubble are equally high.
constexpr double kCapScale = 0.45;

eng::DisplayPtr image(const std::string& path, SetOptions set) {
  return IMG(ImgOptions{.image = {.path = path}, .set = std::move(set)});
}

// One layer of the bubble: left cap from -13, right cap from w - 5, the middle stretched between.
void bubbleLayer(eng::Group& parent, double w, double dx, double dy, bool shadow) {
  // The anchor is at the left edge and half the height, so each x below is where a piece begins.
  SetOptions look{.anchor = eng::Point{0, 0.5}, .scale = kCapScale, .parent = &parent};
  if (shadow) {
    look.tint = ColorValue{0, 0, 0};
    look.alpha = 0.2;
  }
  SetOptions l = look, r = look, c = look;
  l.x = -13 + dx;
  l.y = dy;
  auto left = image("img/ui/chat/chat_bubble_boss_l.png", std::move(l));
  // The image's width is unscaled, so the cap's drawn width needs the factor. A cap image 40 wide
  // is drawn 18 wide and ends at 5; with no image the middle starts at -13.
  const double leftEnd = -13 + (left ? left->width() * kCapScale : 0);
  r.x = w - 5 + dx;
  r.y = dy;
  image("img/ui/chat/chat_bubble_boss_r.png", std::move(r));
  // The common scale is dropped because the middle needs different factors across and down, set
  // once its image width is known.
  c.scale.reset();
  c.x = leftEnd + dx;
  c.y = dy;
  if (auto mid = image("img/ui/chat/chat_bubble_boss_c.png", std::move(c)); mid && mid->width() > 0) {
    // The lower limit of 0 keeps a very narrow bubble from giving a negative scale, which would
    // mirror the piece.
    mid->setScale(std::max(0.0, (w - 5) - leftEnd) / mid->width(), kCapScale);
    // Stretched this far, the middle's edge columns blur into the clear around it: it lies under
    // the two caps, reaching halfway into each, so that no seam shows where they meet.
    if (left) {
      const double reach = left->width() * kCapScale / 2;
      // Continuing with a cap end of 5 and w of 100, the gap is 90 and the reach 9, so the middle
      // starts at -4 and is 108 wide.
      mid->setX(leftEnd - reach + dx);
      mid->setScale(std::max(0.0, (w - 5) - leftEnd + 2 * reach) / mid->width(), kCapScale);
      // The left cap was added before the right one, so taking its index puts the middle beneath
      // both.
      parent.insert(parent.indexOf(left.get()), mid);
    }
  }
}

}  // namespace

BossTalk::BossTalk() { setId("bossTalk"); }
BossTalk::~BossTalk() { finalize(); }

void BossTalk::init(BossTalkOptions options) {
  // A repeated init first stops the running transitions and then clears the old children, so
  // nothing moves pieces that are being replaced.
  finalize();
  removeAllChildren(this);
  opt = std::move(options);
  if (!opt.avatar) return;
  const data::AvatarRecord& a = *opt.avatar;
  const double k = IS_WIDE_SCREEN() ? 0.87 : 1;
  const double scale = a.model.scale * k;
  const double ox = a.model.offset ? (*a.model.offset)[0] : 0, oy = a.model.offset ? (*a.model.offset)[1] : 0;
  // 2. The shadow and the model, both transparent for now.
  SetOptions shadowLook{.tint = ColorValue{0, 0, 0}, .scale = scale, .alpha = 0, .id = "silhouette", .parent = this};
  SetOptions modelLook{.scale = scale, .alpha = 0, .id = "model", .parent = this};
  if (a.model.rotation) shadowLook.rotation = modelLook.rotation = *a.model.rotation;
  if (a.model.color && *a.model.color == "white") modelLook.effect = EffectOption{.name = "filter.brightness", .params = {{"intensity", 1}}};
  silhouette = image(a.model.path, std::move(shadowLook));
  model = image(a.model.path, std::move(modelLook));
  const double mw = model ? model->width() * scale : 0, mh = model ? model->height() * scale : 0;

  // 3. The line and the bubble's width.
  std::string line = opt.text;
  // A line picked from the avatar's own chat for this kind of talk wins; the text from the options
  // is used only when the pick gives nothing.
  if (auto picked = a.chat.pick(opt.talk, eng::engine().rng())) line = *picked;
  bubble = std::make_shared<eng::Group>();
  bubble->setId("bubble");
  insert(bubble);
  // The label is made before the bubble because its width decides the bubble's, but it is inserted
  // after both layers so that it lies on top.
  auto label = LABEL({.text = _(line), .fontSize = opt.fontSize ? Json(*opt.fontSize) : Json("-3"), .color = "#222"});
  const double tw = label->width();
  bubbleWidth = std::max(tw, kMinBubble);
  // Longer text is shrunk evenly instead of widening the bubble further: a text twice as wide as
  // kMaxBubble is drawn at half size.
  if (tw > kMaxBubble) {
    label->setScale(kMaxBubble / tw, kMaxBubble / tw);
    bubbleWidth = kMaxBubble;
  }
  // 4. Shadow under, bubble over, text on top.
  bubbleLayer(*bubble, bubbleWidth, 4, 4, true);
  bubbleLayer(*bubble, bubbleWidth, 0, 0, false);
  label->setId("lblText");
  label->setPosition(bubbleWidth / 2 + 5, -2);
  bubble->insert(label);
  lblText = label;

  // 5. and 6. Start and stop positions.
  const double startY = oy * k + 30 + (IS_WIDE_SCREEN() ? 10 : 0);
  for (const eng::DisplayPtr& o : {silhouette, model})
    if (o) o->setPosition(LEFT() - mw, startY);
  // These stops are only stored here; show() moves the pieces to them.
  xDesAvatar = LEFT(50 + ox);
  yDesAvatar = startY;
  xDesChat = xDesAvatar + a.dialog[0] * k + mw / 4;
  yDesChat = yDesAvatar + a.dialog[1] - mh / 2;
  // The bubble waits 10 to the right of its stop, so it drifts left while fading in.
  bubble->setPosition(xDesChat + 10, yDesChat);
  bubble->setAlpha(0);
}

void BossTalk::show() {
  // Without a model or a bubble there is nothing to play, so a call before init has no effect.
  if (!model || !bubble) return;
  model->setAlpha(1);
  if (silhouette) silhouette->setAlpha(0.2);
  showModel_ = transition::play(model, TransitionParams{.x = xDesAvatar, .y = yDesAvatar, .time = 500, .easing = eng::easing::outExpo});
  if (silhouette)
    showShadow_ = transition::play(silhouette, TransitionParams{.x = xDesAvatar + 7, .y = yDesAvatar + 5, .time = 600,
                                                                .easing = eng::easing::outExpo});
  // The delay lets the model get under way first; the bubble is in place after 400 ms, before the
  // model's 500 are over. The shadow takes 600 and stops 7 right and 5 down, where it shows beside
  // the model.
  showBubble_ = transition::play(bubble, TransitionParams{.x = xDesChat, .y = yDesChat, .alpha = 1, .time = 200, .delay = 200,
                                                          .easing = eng::easing::outQuad});
}

void BossTalk::hide() {
  // The entry transitions are stopped first, as they would otherwise pull the same pieces back
  // toward their stops.
  finalize();
  if (bubble) transition::play(bubble, TransitionParams{.alpha = 0, .time = 200});
  const double mw = model ? model->width() * model->xScale() : 0;
  if (model) transition::play(model, TransitionParams{.x = LEFT() - mw, .time = 400, .easing = eng::easing::outQuad});
  if (silhouette) transition::play(silhouette, TransitionParams{.x = LEFT() - mw, .time = 200, .easing = eng::easing::outQuad});
}

void BossTalk::finalize() {
  for (auto* h : {&showModel_, &showShadow_, &showBubble_}) {
    transition::cancel(*h);
    *h = nullptr;
  }
}

void registerBossScreenWidgets() {
  registerModule("src.ui.bossTalk", [] {
    return std::any(UiConstructor([](UiRecord&) -> eng::DisplayPtr { return std::make_shared<BossTalk>(); }));
  });
  registerModule("src.ui.showBoss.spButton", [] {
    return std::any(UiConstructor([](UiRecord& record) -> eng::DisplayPtr {
      if (auto* o = std::any_cast<BoosterToggleOptions>(&record.typed)) return makeBoosterToggle(*o);
      return nullptr;
    }));
  });
}

}  // namespace morvane
