#include "lib/ui/_LABEL.hpp"

#include "engine/text/utf8.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

eng::TextAlign textAlign(const std::string& name) {
  if (name == "left") return eng::TextAlign::Left;
  if (name == "right") return eng::TextAlign::Right;
  return eng::TextAlign::Center;
}

namespace {

std::string fontOf(const std::optional<std::string>& font) { return font ? getFont(*font) : getFont(); }
double sizeOf(const Json& size) { return uiCore().fonts.getFontSize(size); }

// A label's height follows its text: the sizes of `set` have no effect.
void dropSizes(SetOptions& s) { s.width = s.height = s.wh = s.w = s.h = std::nullopt; }

std::shared_ptr<eng::Text> plainText(const std::string& text, const std::string& font, double size, double wrap,
                                     eng::TextAlign align) {
  return std::make_shared<eng::Text>(
      eng::TextStyle{.text = text, .font = font, .size = size, .wrapWidth = wrap, .align = align});
}

void applyColor(eng::DisplayObject& o, const ColorValue& color) {
  if (auto c = engColorOf(color)) o.setFillColor(*c);
}

}  // namespace

// ---------------------------------------------------------------- _LABEL

void Label::setFontSize(const Json& size) { eng::Text::setFontSize(sizeOf(size)); }
void Label::setColor(const ColorValue& color) { applyColor(*this, color); }

std::shared_ptr<Label> LABEL(LabelOptions o) {
  const double wrap = o.width ? *o.width : o.w.value_or(0);
  auto label = std::make_shared<Label>(eng::TextStyle{
      .text = o.text, .font = fontOf(o.font), .size = sizeOf(o.fontSize), .wrapWidth = wrap, .align = textAlign(o.align)});
  applyColor(*label, o.color);
  dropSizes(o.set);
  o.set.text.reset();
  defaultParentOf(o.set);
  return set(label, std::move(o.set));
}

// ---------------------------------------------------------------- _SHADOW_LABEL

void ShadowLabel::setText(const std::string& text) {
  shadow->setText(text);
  label->setText(text);
}
void ShadowLabel::setFontSize(double size) {
  shadow->setFontSize(size);
  label->setFontSize(size);
}
void ShadowLabel::setColor(const ColorValue& color) { applyColor(*label, color); }
void ShadowLabel::setShadowColor(const ColorValue& color) { applyColor(*shadow, color); }
void ShadowLabel::setAnchor(double ax, double ay) {
  shadow->setAnchor(ax, ay);
  label->setAnchor(ax, ay);
}
void ShadowLabel::setTextWidth(double width) {
  shadow->setWrapWidth(width);
  label->setWrapWidth(width);
}

std::shared_ptr<ShadowLabel> SHADOW_LABEL(ShadowLabelOptions o) {
  auto group = std::make_shared<ShadowLabel>();
  const double size = o.fontSize ? *o.fontSize : getFontSize() + 1;
  const double wrap = o.width ? *o.width : o.w.value_or(0);
  for (auto* part : {&group->shadow, &group->label}) {
    *part = plainText(o.text, fontOf(o.font), size, wrap, textAlign(o.align));
    (*part)->setAnchor(o.anchor.x, o.anchor.y);
    group->insert(*part);
  }
  group->shadow->setPosition(o.shadowOffset.x, o.shadowOffset.y);
  applyColor(*group->shadow, o.shadowColor);
  applyColor(*group->label, o.color);
  dropSizes(o.set);
  o.set.anchor.reset();
  o.set.text.reset();
  defaultParentOf(o.set);
  return set(group, std::move(o.set));
}

// ---------------------------------------------------------------- effect labels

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
  opt_.glowColor = glowColorIndex(name);
  repaint();
}

void EffectLabel::finalize() {
  if (board_) board_->removeAutoTrigger(this);
  board_ = nullptr;
}

std::shared_ptr<EffectLabel> makeEffectLabel(const std::string& effect, EffectLabelOptions o, bool glow) {
  EffectLabel::Opt opt;
  opt.text = o.text;
  opt.wrapWidth = o.width ? *o.width : o.w ? *o.w : o.wh.value_or(0);
  opt.align = textAlign(o.align);
  opt.font = fontOf(o.font);
  opt.fontSize = sizeOf(o.fontSize);
  const eng::Color fallback = glow ? glowTextColor(o.glowColor) : eng::Color{1, 1, 1, 1};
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
  o.set.anchor.reset();
  o.set.text.reset();
  defaultParentOf(o.set);
  return set(label, std::move(o.set));
}

std::shared_ptr<EffectLabel> GLOW_LABEL(EffectLabelOptions options) {
  return makeEffectLabel("glow_text", std::move(options), true);
}
std::shared_ptr<EffectLabel> OUTLINE_LABEL(EffectLabelOptions options) {
  return makeEffectLabel("outline_text", std::move(options), false);
}

// ---------------------------------------------------------------- _SPACING_LABEL

void SpacingLabel::layout() {
  removeAllChildren(this);
  std::vector<std::string> chars;
  for (char32_t cp : eng::utf8::codepoints(o_.text)) chars.push_back(eng::utf8::encode(cp));
  const int n = static_cast<int>(chars.size());
  if (n == 0) return;
  const double s = o_.fontSize;
  const int k = (o_.col > 0 && o_.col < n) ? o_.col : n;
  const double block = s * k + o_.spacing * (k - 1);
  const double x0 = -block / 2 + s / 2;
  const std::string font = fontOf(o_.font);
  for (int i = 0; i < n; ++i) {
    const int column = o_.col > 0 ? i % o_.col : i;
    const int line = o_.col > 0 ? i / o_.col : 0;
    const double x = x0 + column * (s + o_.spacing), y = line * o_.lineSpacing;
    if (o_.shadow) {
      auto shade = plainText(chars[i], font, s, 0, eng::TextAlign::Center);
      applyColor(*shade, o_.shadowColor);
      shade->setPosition(x + o_.shadowOffset.x, y + o_.shadowOffset.y);
      insert(shade);
    }
    auto ch = plainText(chars[i], font, s, 0, eng::TextAlign::Center);
    applyColor(*ch, o_.color);
    ch->setPosition(x, y);
    insert(ch);
  }
}

void SpacingLabel::setText(const std::string& text) {
  o_.text = text;
  layout();
}
void SpacingLabel::setColor(const ColorValue& color) {
  o_.color = color;
  layout();
}
void SpacingLabel::setFontSize(std::optional<double> size, std::optional<double> spacing,
                               std::optional<double> lineSpacing) {
  if (size) o_.fontSize = *size;
  if (spacing) o_.spacing = *spacing;
  if (lineSpacing) o_.lineSpacing = *lineSpacing;
  layout();
}

std::shared_ptr<SpacingLabel> SPACING_LABEL(SpacingLabelOptions o) {
  SetOptions s = std::move(o.set);
  auto label = std::make_shared<SpacingLabel>(std::move(o));
  label->layout();
  dropSizes(s);
  s.anchor.reset();
  s.text.reset();
  defaultParentOf(s);
  return set(label, std::move(s));
}

// ---------------------------------------------------------------- _BITMAP_LABEL

void BitmapLabel::setColor(const ColorValue& color) { applyColor(*this, color); }

std::shared_ptr<BitmapLabel> BITMAP_LABEL(BitmapLabelOptions o) {
  auto label = std::make_shared<BitmapLabel>(o.text, o.font, o.fontSize);
  label->setAlign(textAlign(o.align));
  if (o.spacing) label->setSpacing(*o.spacing);
  applyColor(*label, o.color);
  SetOptions& s = o.set;
  if (s.xy) {
    if (!s.x) s.x = s.xy->x;
    if (!s.y) s.y = s.xy->y;
    s.xy.reset();
  }
  s.text.reset();
  defaultParentOf(s);
  return set(label, std::move(s));
}

// ---------------------------------------------------------------- _MONEY_LABEL

std::shared_ptr<MoneyLabel> MONEY_LABEL(MoneyLabelOptions o) {
  auto group = std::make_shared<MoneyLabel>();
  const double size = sizeOf(o.fontSize);
  const double wrap = o.width ? *o.width : o.w.value_or(0);
  const std::string font = fontOf(o.font);
  group->prefix = plainText(o.currency, font, size - 3, wrap, textAlign(o.align));
  group->amount = plainText(o.text, font, size, wrap, textAlign(o.align));
  applyColor(*group->prefix, o.color);
  applyColor(*group->amount, o.color);
  const double pw = group->prefix->width(), aw = group->amount->width();
  const double total = pw + aw + 3;
  group->amount->setPosition((total - aw) / 2, 0);
  group->prefix->setPosition((pw - total) / 2, (group->amount->height() - group->prefix->height()) / 4);
  group->insert(group->prefix);
  group->insert(group->amount);
  dropSizes(o.set);
  o.set.anchor.reset();
  o.set.text.reset();
  defaultParentOf(o.set);
  return set(group, std::move(o.set));
}

// ---------------------------------------------------------------- data forms

namespace {

Json fontSizeOption(const Json& d, const char* fallback) {
  if (d.is_object())
    if (auto it = d.find("fontSize"); it != d.end() && (it->is_number() || it->is_string())) {
      if (it->is_string())
        if (auto n = toNumber(*it); n && !it->get<std::string>().empty() && it->get<std::string>()[0] != '+' &&
                                    it->get<std::string>()[0] != '-')
          return *n;
      return *it;
    }
  return fallback;
}

}  // namespace

eng::DisplayPtr LABEL(const Json& d, eng::Group* parent) {
  return LABEL(LabelOptions{
      .text = textOption(d, "text").value_or(""),
      .width = numberOption(d, "width"),
      .w = numberOption(d, "w"),
      .align = textOption(d, "align").value_or("center"),
      .font = textOption(d, "font"),
      .fontSize = fontSizeOption(d, "+1"),
      .color = colorOption(d, "color"),
      .set = restOptions(d, {"w", "h", "wh", "width", "height", "align", "text", "font", "fontSize", "color"}, parent)});
}

eng::DisplayPtr SHADOW_LABEL(const Json& d, eng::Group* parent) {
  ShadowLabelOptions o{.text = textOption(d, "text").value_or(""),
                       .width = numberOption(d, "width"),
                       .w = numberOption(d, "w"),
                       .align = textOption(d, "align").value_or("center"),
                       .font = textOption(d, "font"),
                       .fontSize = numberOption(d, "fontSize"),
                       .set = restOptions(d, {"w", "h", "wh", "width", "height", "shadowOffset", "shadowColor", "anchor",
                                              "align", "text", "font", "fontSize", "color"},
                                          parent)};
  if (auto c = colorOption(d, "color"); c.present()) o.color = c;
  if (auto c = colorOption(d, "shadowColor"); c.present()) o.shadowColor = c;
  if (auto p = pointOption(d, "shadowOffset")) o.shadowOffset = *p;
  if (auto p = pointOption(d, "anchor")) o.anchor = *p;
  return SHADOW_LABEL(std::move(o));
}

namespace {
EffectLabelOptions effectOptions(const Json& d, eng::Group* parent, const char* fallback) {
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
}  // namespace

eng::DisplayPtr GLOW_LABEL(const Json& d, eng::Group* parent) { return GLOW_LABEL(effectOptions(d, parent, "+4")); }
eng::DisplayPtr OUTLINE_LABEL(const Json& d, eng::Group* parent) {
  EffectLabelOptions o = effectOptions(d, parent, "+4");
  o.glowColor.reset();
  return OUTLINE_LABEL(std::move(o));
}

eng::DisplayPtr SPACING_LABEL(const Json& d, eng::Group* parent) {
  SpacingLabelOptions o{.text = textOption(d, "text").value_or(""),
                        .font = textOption(d, "font"),
                        .fontSize = numberOption(d, "fontSize").value_or(16),
                        .spacing = numberOption(d, "spacing").value_or(0),
                        .col = int(numberOption(d, "col").value_or(0)),
                        .lineSpacing = numberOption(d, "lineSpacing").value_or(20),
                        .shadow = flagOption(d, "shadow").value_or(false),
                        .set = restOptions(d, {"w", "h", "wh", "width", "height", "shadow", "anchor", "align", "text",
                                               "font", "fontSize", "color", "spacing", "col", "lineSpacing",
                                               "shadowColor", "shadowOffset"},
                                           parent)};
  if (auto c = colorOption(d, "color"); c.present()) o.color = c;
  if (auto c = colorOption(d, "shadowColor"); c.present()) o.shadowColor = c;
  if (auto p = pointOption(d, "shadowOffset")) o.shadowOffset = *p;
  return SPACING_LABEL(std::move(o));
}

eng::DisplayPtr BITMAP_LABEL(const Json& d, eng::Group* parent) {
  return BITMAP_LABEL(BitmapLabelOptions{
      .text = textOption(d, "text").value_or(""),
      .font = textOption(d, "font").value_or("droid"),
      .fontSize = numberOption(d, "fontSize").value_or(16),
      .align = textOption(d, "align").value_or("center"),
      .spacing = numberOption(d, "spacing"),
      .color = colorOption(d, "color"),
      .set = restOptions(d, {"align", "text", "font", "fontSize", "color", "spacing"}, parent)});
}

eng::DisplayPtr MONEY_LABEL(const Json& d, eng::Group* parent) {
  return MONEY_LABEL(MoneyLabelOptions{
      .currency = textOption(d, "currency").value_or("NT"),
      .text = textOption(d, "text").value_or(""),
      .fontSize = fontSizeOption(d, "+5"),
      .font = textOption(d, "font"),
      .width = numberOption(d, "width"),
      .w = numberOption(d, "w"),
      .align = textOption(d, "align").value_or("center"),
      .color = colorOption(d, "color"),
      .set = restOptions(d, {"currency", "w", "h", "wh", "width", "height", "anchor", "align", "text", "font",
                             "fontSize", "color"},
                         parent)});
}

}  // namespace morvane
