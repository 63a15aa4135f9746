/*
 * Draws a text through a named fill effect by rendering it into a snapshot. makeEffectLabel
 * resolves the options, builds the label and subscribes it to a scene's resume, so that it is
 * painted again then. A change of text or colour runs rebuild and then repaint: rebuild makes a
 * snapshot without an effect, and repaint puts the effect on. The label refers to the snapshot
 * weakly, as the group it is inserted into keeps it alive.
 */
#include "lib/ui/effect_label.hpp"

#include "engine/text/utf8.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

using namespace label_common;

int glowColorIndex(const std::optional<std::string>& name) {
  if (!name) return 1;
  const char* names[] = {"red", "green", "blue", "purple", "yellow"};
  for (int i = 0; i < 5; ++i)
    if (*name == names[i]) return i + 1;
  return 1;
}

eng::Color glowTextColor(const std::optional<std::string>& name) {
  if (!name) return {1, 1, 1, 1};
  if (*name == "red") return {1, 0.96, 0.95, 1};
  if (*name == "green") return {0.97, 1, 0.97, 1};
  if (*name == "blue") return {0.9, 0.97, 0.95, 1};
  if (*name == "purple") return {1, 0.98, 1, 1};
  if (*name == "yellow") return {1, 1, 0.95, 1};
  return {1, 1, 1, 1};
}

void EffectLabel::rebuild() {
  if (auto old = snapshot_.lock()) old->removeSelf();
  snapshot_.reset();
  // An empty text leaves no snapshot, which repaint and snapshot() then see as null.
  if (opt_.text.empty()) return;
  auto text = plainText(opt_.text, opt_.font, opt_.fontSize, opt_.wrapWidth, opt_.align);
  text->setFillColor(opt_.color);
  auto snap = std::make_shared<eng::Snapshot>(text->width(), text->height());
  snap->group()->insert(text);
  if (opt_.anchor) snap->setAnchor(opt_.anchor->x, opt_.anchor->y);
  insert(snap);
  snapshot_ = snap;
}

void EffectLabel::repaint() {
  auto snap = snapshot_.lock();
  if (!snap) return;
  snap->invalidate();
  eng::FillEffect fx{.name = effect_,
                     .params = {{"width", snap->width()}, {"height", snap->height()}, {"size", opt_.fontSize}}};
  if (effect_ == "glow_text") fx.params["glowColor"] = opt_.glowColor ? opt_.glowColor : 1;
  snap->setFillEffect(fx);
}

void EffectLabel::setText(const std::string& text) {
  opt_.text = text;
  rebuild();
  repaint();
}

void EffectLabel::setColor(const ColorValue& color) {
  auto c = engColorOf(color);
  if (!c) return;
  opt_.color = *c;
  rebuild();
  repaint();
}

void EffectLabel::setGlowColor(const std::optional<std::string>& name) {
  if (!name) return;
  // Only the effect's parameter changes: the text colour stays as it was, so no rebuild is needed.
  opt_.glowColor = glowColorIndex(name);
  repaint();
}

void EffectLabel::finalize() {
  // The board was given this label as a listener, so it is taken off here; clearing board_ makes a
  // second call do nothing.
  if (board_) board_->removeAutoTrigger(this);
  board_ = nullptr;
}

std::shared_ptr<EffectLabel> makeEffectLabel(const std::string& effect, EffectLabelOptions o, bool glow) {
  EffectLabel::Opt opt;
  opt.text = o.text;
  // The first one present wins: w 120 and wh 80 without a width wrap at 120; with none of them it
  // is 0.
  opt.wrapWidth = o.width ? *o.width : o.w ? *o.w : o.wh.value_or(0);
  opt.align = textAlign(o.align);
  opt.font = fontOf(o.font);
  opt.fontSize = sizeOf(o.fontSize);
  const eng::Color fallback = glow ? glowTextColor(o.glowColor) : eng::Color{1, 1, 1, 1};
  // A colour that engColorOf can't read falls back as an absent one does.
  opt.color = engColorOf(o.color).value_or(fallback);
  if (glow) opt.glowColor = glowColorIndex(o.glowColor);
  opt.anchor = o.set.anchor;
  auto label = std::make_shared<EffectLabel>(effect, std::move(opt));
  if (!label->opt_.text.empty()) {
    label->rebuild();
    label->repaint();
  }
  // Off-screen renders may be lost while the app is suspended: repaint when the scene resumes.
  Storyboard* board = findStoryboard();
  ScenePtr scene = o.scene ? o.scene : board ? board->getCallerScene() : nullptr;
  if (board && scene) {
    board->registerAutoTrigger({"onResume"}, label, scene);
    label->board_ = board;
  } else {
    ps(glow ? "[_GLOW_LABEL]" : "[_OUTLINE_LABEL]", "no scene found: not repainted on resume");
  }
  dropSizes(o.set);
  // Anchor and text already went into opt, the anchor for the snapshot, so they are withheld from
  // the set call on the group.
  o.set.anchor.reset();
  o.set.text.reset();
  defaultParentOf(o.set);
  return set(label, std::move(o.set));
}


EffectLabelOptions effectLabelOptions(const Json& d, eng::Group* parent, const char* fallback) {
  // The keys read here are listed again for restOptions, which would otherwise pass them on to
  // set; a new option has to be added in both places. The scene key is dropped and o.scene stays
  // empty, so makeEffectLabel turns to the caller's scene.
  EffectLabelOptions o{.text = textOption(d, "text").value_or(""),
                       .width = numberOption(d, "width"),
                       .w = numberOption(d, "w"),
                       .wh = numberOption(d, "wh"),
                       .align = textOption(d, "align").value_or("center"),
                       .font = textOption(d, "font"),
                       .fontSize = fontSizeOption(d, fallback),
                       .color = colorOption(d, "color"),
                       .glowColor = textOption(d, "glowColor"),
                       .set = restOptions(d, {"w", "h", "wh", "width", "height", "align", "text", "font", "fontSize",
                                              "color", "glowColor", "scene"},
                                          parent)};
  return o;
}

}  // namespace morvane
