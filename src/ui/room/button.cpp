/*
 * Draws an answer button as stacked layers and switches its looks by showing, hiding or refilling
 * them. `build` needs `opt` filled in beforehand and creates the layers from the bottom up: face,
 * pressed look, cover, label. Between rounds `reset` returns the button to a hidden, neutral state
 * and `show` pops it in again. `status` decides whether the pressed look may appear.
 */
#include "src/ui/room/button.hpp"

#include "lib/timing.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui_core.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

namespace {

constexpr const char* kModule = "src.ui.room.button";
// The gradient's two ends; `answerFacePaint` multiplies both by the tint, so a tinted face keeps
// its shading.
const eng::Color kTop{1, 1, 1, 1}, kBottom{0xcf / 255.0, 0xcf / 255.0, 0xcf / 255.0, 1};
const eng::Color kDisabled{0.5, 0.5, 0.5, 1};

eng::Color times(eng::Color c, eng::Color tint) { return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a}; }

// The face or the cover: a rounded rectangle 12 smaller than the button with a 2-wide border.
std::shared_ptr<eng::RoundedRect> faceShape(AnswerButton& b, const char* id, eng::Color border) {
  auto shape = std::make_shared<eng::RoundedRect>(b.w - AnswerButton::kFaceInset, b.h - AnswerButton::kFaceInset,
                                                  AnswerButton::kCorner);
  shape->setFill(answerFacePaint());
  shape->setStroke(border, 2);
  shape->setId(id);
  b.insert(shape);
  return shape;
}

}  // namespace

// Tinting with the disabled grey 0.5 gives 0.5 at the top left and about 0.41 (207 / 255 * 0.5) at
// the bottom right.
eng::Paint answerFacePaint(eng::Color tint) {
  return eng::Paint::linear({.color1 = times(kTop, tint), .color2 = times(kBottom, tint), .p1 = {0, 0}, .p2 = {1, 1}});
}

// Counts UTF-8 lead bytes and skips continuation bytes (10xxxxxx). "A分" gives 1 + 2 = 3, so nine
// Chinese characters reach the 18 columns at which `setText` picks the small font.
int AnswerButton::columns(const std::string& text) {
  int n = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) ++n;  // a character starts here
    if (byte >= 0xC0) ++n;           // and it takes more than one byte
  }
  return n;
}

void AnswerButton::build() {
  // The specific option wins over the square `wh`, which wins over the short one: `wh` = 60 with
  // `height` = 30 gives 60 by 30.
  w = opt.width ? *opt.width : opt.wh ? *opt.wh : opt.w.value_or(100);
  h = opt.height ? *opt.height : opt.wh ? *opt.wh : opt.h.value_or(30);
  imgDefault = faceShape(*this, "imgDefault", {1, 1, 1, 0.08});
  imgDefault->setHitTestable(true);  // the face takes the touches
  imgOver = IMG(ImgOptions{.image = {.texture = ImgTexture("img/ui/btn_over.png")},
                           .set = {.width = w, .height = h, .isVisible = false, .id = "imgOver", .parent = this}});
  // Inserted after the face and the pressed look so that it covers them, and before the label so
  // that the text stays readable.
  imgCover = faceShape(*this, "imgCover", {0, 0, 0, 0.08});
  imgCover->setVisible(false);
  const eng::Point offset = opt.textOffset.value_or(eng::Point{0, 0});
  label = LABEL({.text = opt.text.value_or(""),
                 .width = w - 8,
                 .color = opt.color.present() ? opt.color : ColorValue("#333"),
                 .set = {.x = offset.x, .y = offset.y, .id = "label", .parent = this}});
  // Goes through `setText` once more because that also picks the font size.
  setText(opt.text.value_or(""));
}

void AnswerButton::setText(const std::string& text) {
  label->setText(text);
  label->setFontSize(columns(text) >= kSmallFromColumns ? getFontSize() - 1 : getFontSize() + 3);
}

void AnswerButton::setColor(const ColorValue& color) { label->setColor(color); }

// "disabled" greys the face at once, but going back to "normal" here does not repaint it; `reset`
// does.
void AnswerButton::setStatus(const std::string& s) {
  status = s;
  if (status == "disabled") tintFace(kDisabled);
}

// Swaps the face for the pressed look. A disabled button keeps its grey face.
void AnswerButton::focus() {
  if (status == "disabled") return;
  if (imgOver) imgOver->setVisible(true);
  imgDefault->setVisible(false);
}

// Has no status test, so a button disabled while pressed still gets its face back.
void AnswerButton::unfocus() {
  if (imgOver) imgOver->setVisible(false);
  imgDefault->setVisible(true);
}

void AnswerButton::tintFace(eng::Color color) { imgDefault->setFill(answerFacePaint(color)); }

void AnswerButton::fillCover(eng::Color color) {
  imgCover->setFill(eng::Paint::solid(color));
  imgCover->setVisible(true);
}

void AnswerButton::reset() {
  BaseButton::reset();
  // A pop still running would raise the alpha again after it is set to 0 below.
  transition::cancel(show_);
  show_ = nullptr;
  setAlpha(0);
  tintFace({1, 1, 1, 0.9});
  imgDefault->setVisible(true);
  if (imgOver) imgOver->setVisible(false);
  imgCover->setVisible(false);
  // The tints animate the cover's alpha, so it is put back to full for the next `fillCover`.
  imgCover->setAlpha(1);
  setColor(opt.color.present() ? opt.color : ColorValue("#333"));
  status = "normal";
}

// The button grows past its size, dips under it and settles, 400 ms in total. Alpha and scale are
// set first, so a repeated call starts from the same point wherever an earlier pop was stopped.
void AnswerButton::show() {
  transition::cancel(show_);
  setAlpha(0.1);
  setScale(0.1, 0.1);
  show_ = transition::play(shared_from_this(), TransitionChain{.steps = {
                                                                   {.alpha = 1, .xScale = 1.1, .yScale = 1.1, .time = 200},
                                                                   {.xScale = 0.9, .yScale = 0.9, .time = 100},
                                                                   {.xScale = 1, .yScale = 1, .time = 100},
                                                               }});
}

ButtonOptions answerButtonOptions(const Json& o) {
  return ButtonOptions{.isAutoCancel = true,
                       .width = numberOption(o, "width"),
                       .height = numberOption(o, "height"),
                       .wh = numberOption(o, "wh"),
                       .w = numberOption(o, "w"),
                       .h = numberOption(o, "h"),
                       .text = textOption(o, "text"),
                       .textOffset = pointOption(o, "textOffset"),
                       .color = colorOption(o, "color")};
}

void registerRoomButtonModule() {
  registerModule(kModule, [] {
    return std::any(UiConstructor([](UiRecord& record) -> eng::DisplayPtr {
      auto button = std::make_shared<AnswerButton>();
      // The order matters: `build` reads the options for size, text and colour, and the touch core
      // is set up once the layers exist.
      button->opt = answerButtonOptions(record.options);
      button->build();
      button->setupCore();
      return button;
    }));
  });
}

}  // namespace morvane
