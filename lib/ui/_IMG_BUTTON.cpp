/*
 * Builds a button from an image and a label, and animates its press feedback. IMG_BUTTON fills in
 * the missing options before makeButton, since build dereferences several of them unchecked. focus
 * and unfocus then derive scale and colours from the stored options, never from what is currently
 * displayed, so interrupted presses still end at the right values.
 */
#include "lib/ui/_IMG_BUTTON.hpp"

#include <cmath>

#include "lib/timing.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

namespace {

constexpr double kPressedGrowth = 1.2;
constexpr double kGrowMs = 100;

// A label that takes no touch: what an image button without an image shows.
class UntouchableText : public eng::Text {
 public:
  using eng::Text::Text;
  bool containsLocal(eng::Point) const override { return false; }
};

ImgSource imageSource(const ButtonOptions& o) {
  ImgSource source;
  if (o.texture) source.texture = ImgTexture(*o.texture);
  source.dir = o.dir;
  source.sheetName = o.sheet;
  source.sheetIdx = o.frame;
  source.path = o.path;
  return source;
}

}  // namespace

void ImgButton::build() {
  // The image becomes a child of the button and is the part that takes touches.
  image = IMG(ImgOptions{.image = imageSource(opt),
                         .set = {.width = opt.width,
                                 .height = opt.height,
                                 .wh = opt.wh,
                                 .w = opt.w,
                                 .h = opt.h,
                                 .fillColor = opt.fillColor,
                                 .scale = opt.scale ? std::optional<ScaleValue>(*opt.scale) : std::nullopt,
                                 .isHitTestable = true,
                                 .parent = this}});
  if (!image) ps("[_IMG_BUTTON] no image could be made: the button shows its label only");
  if (opt.noText) return;
  // wrapped at the image's own width, placed below its displayed (scaled) height
  const double shownH = image ? image->height() * std::abs(image->yScale()) : 0;
  eng::TextStyle style{.text = *opt.text,
                       .font = *opt.font,
                       .size = getFontSize(opt.fontSize),
                       .wrapWidth = image ? image->width() - 8 : 0,
                       .align = textAlign(*opt.align)};
  label = image ? std::make_shared<eng::Text>(std::move(style)) : std::make_shared<UntouchableText>(std::move(style));
  // The offset counts from the image's displayed lower edge: a height of 100 at yScale 0.5 shows
  // 50, so the default offset of 10 puts the label at y = 35. Without an image shownH is 0 and
  // only the offset remains.
  label->setPosition(opt.textOffset->x, shownH / 2 + opt.textOffset->y);
  label->setColor(engColorOf(opt.fontColor).value_or(eng::Color{}));
  insert(label);
}

// Needs an image; both callers check. The running tween is cancelled first, otherwise a quick
// release would leave two tweens writing the same scale.
void ImgButton::growTo(double scale) {
  transition::cancel(grow_);
  grow_ = transition::play(image, TransitionParams{
                                      .xScale = scale, .yScale = scale, .time = kGrowMs, .easing = eng::easing::outQuad});
}

void ImgButton::focus() {
  if (image) {
    if (opt.colorPress.present()) image->setFillColor(engColorOf(opt.colorPress).value_or(eng::Color{}));
    // Starts from the configured scale, so repeated presses do not add up: 0.5 grows to 0.6 each
    // time.
    growTo(opt.scale.value_or(1) * kPressedGrowth);
  }
  if (label) label->setColor(engColorOf(opt.fontColorFocus).value_or(eng::Color{}));
}

void ImgButton::unfocus() {
  if (image) {
    // The fill is restored only if a press colour exists, since otherwise focus never changed it.
    if (opt.colorPress.present()) image->setFillColor(engColorOf(opt.fillColor).value_or(eng::Color{}));
    growTo(opt.scale.value_or(1));
  }
  if (label) label->setColor(engColorOf(opt.fontColor).value_or(eng::Color{}));
}

void ImgButton::setText(const std::string& text) {
  if (label) label->setText(text);
}

void ImgButton::setFontColor(const ColorValue& color) {
  // Stored as well as shown, because unfocus reads the option and would otherwise bring the old
  // colour back.
  opt.fontColor = color;
  if (label) label->setColor(engColorOf(color).value_or(eng::Color{}));
}

std::shared_ptr<ImgButton> IMG_BUTTON(ButtonOptions o) {
  // Each default fills only an absent option. Text, offset, align and font must be set by the time
  // build runs.
  if (!o.clickDelay) o.clickDelay = 0;
  if (!o.isAutoCancel) o.isAutoCancel = true;
  if (!o.isScrollEnabled) o.isScrollEnabled = false;
  if (!o.text) o.text = "";
  if (!o.textOffset) o.textOffset = eng::Point{0, 10};
  if (!o.fontColor.present()) o.fontColor = ColorValue{0.8, 0.8, 0.8};
  if (!o.fontColorFocus.present()) o.fontColorFocus = ColorValue{1, 1, 1};
  if (!o.align) o.align = "center";
  if (!o.font) o.font = getFont();
  if (o.fontSize.is_null()) o.fontSize = getFontSize("-2");
  return makeButton<ImgButton>(std::move(o));
}

}  // namespace morvane
