/*
 * Lays out and fills the question label of a round, with an optional logo and sponsor line. The
 * parts are built once, transparent; each show runs prepare, which resets them and sets text, size
 * and place, and then fades in what was set. downloadLogo stores a logo under the same path in
 * "tmp" where prepare later looks for it, so a logo appears only if its file has arrived by then.
 */
#include "src/ui/room/labelQuestion.hpp"

#include "lib/_APP.hpp"
#include "lib/fileSystem.hpp"
#include "lib/httpEx.hpp"
#include "lib/i18n.hpp"
#include "lib/timing.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/ui_core.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/ext/_SESSION/session_quiz.hpp"
#include "src/ui/room/gaugePlace.hpp"

namespace morvane {

namespace {

constexpr const char* kModule = "src.ui.room.labelQuestion";

// A value that is not an object, a missing key and a value that is not a string all give "".
std::string textOf(const Json& q, const char* key) {
  const auto it = q.is_object() ? q.find(key) : q.end();
  return q.is_object() && it != q.end() && it->is_string() ? it->get<std::string>() : "";
}

// The match's question bank when it is a bank code, else "".
std::string bank() {
  const auto g = findGame();
  const std::string qdb = g && g->rule.qdb ? *g->rule.qdb : "";
  return isBankCode(qdb) ? qdb : "";
}

// Alpha is set to 0 first, so the fade starts from nothing even if the object was already visible.
void fadeIn(const eng::DisplayPtr& object, double ms, double delay = 0) {
  if (!object) return;
  object->setAlpha(0);
  transition::play(object, TransitionParams{.alpha = 1, .time = ms, .delay = delay, .easing = eng::easing::outQuad});
}

}  // namespace

double QuestionLabel::fontSizeFor(const std::string& text) {
  const std::size_t bytes = text.size();
  // A Chinese character usually takes 3 bytes in UTF-8: 6 of them (18 bytes) get +9, 7 (21 bytes)
  // get +3, and 40 (120 bytes) get +2.
  return bytes < 20 ? getFontSize() + 9 : bytes >= 120 ? getFontSize() + 2 : getFontSize() + 3;
}

void QuestionLabel::build(const eng::Group& parent) {
  buildAt(gaugePlace(parent, kTag).height);
}

void QuestionLabel::buildAt(double areaHeight) {
  // Must be set before the question is made, which takes it as its wrap width.
  realWidth = W() - 100;
  // The middle of the space between the top 60 units and the area below, plus 30. With H() 960 and
  // an area of 200 that is 60 + 350 + 30 = 440 below TOP(0).
  const double y = TOP(0) + 60 + (H() - 60 - areaHeight) / 2 + 30;
  questionSizeTester = LABEL({.align = "left",
                              .set = {.anchor = eng::Point{0, 0.5}, .y = y, .isVisible = false,
                                      .id = "questionSizeTester", .parent = this}});
  question = SHADOW_LABEL({.width = realWidth,
                           .align = "left",
                           .color = "#fcfcfc",
                           .shadowColor = {0, 0, 0, 100},
                           .anchor = {0, 0.5},
                           .set = {.y = y, .id = "question", .parent = this}});
  imgVendor = std::dynamic_pointer_cast<ImgHolder>(
      IMG(ImgOptions{.dynamic = true, .set = {.y = TOP(125, "safe"), .scale = 0.4, .id = "imgVendor", .parent = this}}));
  rectVendor = RECT({.set = {.width = 190, .height = 20, .y = BOTTOM(20), .fillColor = {0, 0, 0, 150},
                             .id = "rectVendor", .parent = this}});
  labelVendor = LABEL({.fontSize = getFontSize() - 3, .color = "#ffffff",
                       .set = {.y = BOTTOM(20), .id = "labelVendor", .parent = this}});
  for (const eng::DisplayPtr& o : {eng::DisplayPtr(question), eng::DisplayPtr(imgVendor), rectVendor, eng::DisplayPtr(labelVendor)})
    o->setAlpha(0);
}

double QuestionLabel::left() const { return -realWidth / 2 + offsetX; }

void QuestionLabel::show(const Json& q) {
  prepare(q);
  fadeIn(question, 500);
  if (hasLogo) fadeIn(imgVendor, 500);
  if (hasSponsor) {
    fadeIn(rectVendor, 500);
    // Starts 100 ms after its backing and ends with it, at 500 ms.
    fadeIn(labelVendor, 400, 100);
  }
}

void QuestionLabel::prepare(const Json& q) {
  hasLogo = hasSponsor = false;
  for (const eng::DisplayPtr& o : {eng::DisplayPtr(question), eng::DisplayPtr(imgVendor), rectVendor, eng::DisplayPtr(labelVendor)})
    o->setAlpha(0);
  // hide fades the whole group and leaves the parts alone, so the group's own alpha has to be
  // restored here.
  setAlpha(1);
  setVisible(true);
  const std::string text = textOf(q, "q");
  const double size = fontSizeFor(text);
  // Both labels need the same font size before the width is read, or the centring would rest on a
  // wrong measure.
  questionSizeTester->setFontSize(size);
  question->setFontSize(size);
  questionSizeTester->setText(text);
  question->setText(text);
  // A question shorter than its line is centred.
  const double width = questionSizeTester->width();
  // With a line of 540 and a text of 300 the shift is 120: the tester goes to x -150 and the
  // question to -145 when offsetX is 0. A text as wide as the line or wider gets no shift and
  // starts at the left end.
  const double shift = width < realWidth ? (realWidth - width) / 2 : 0;
  questionSizeTester->setX(left() + shift);
  question->setX(left() + shift + 5);

  const std::string logo = textOf(q, "p"), qdb = bank();
  // The name and the bank code are both checked before they become part of a file path.
  if (!logo.empty() && isLogoName(logo) && !qdb.empty()) {
    const std::string path = "logo/" + qdb + "/" + logo;
    if (fileLayer().exists(path, "tmp")) {
      imgVendor->setImg(ImgSource{.dir = "tmp", .path = path});
      hasLogo = true;
    } else {
      imgVendor->setImg();  // an absent file shows no logo
    }
  }
  const std::string sponsor = textOf(q, "v");
  if (!sponsor.empty()) {
    labelVendor->setText(_F("本題由「%s」提供", sponsor));
    // The backing follows the text's width, so the text must be set first.
    rectVendor->setWidth(labelVendor->width() + 40);
    hasSponsor = true;
  }
}

void QuestionLabel::hide() {
  transition::play(shared_from_this(), TransitionParams{.alpha = 0, .time = 500, .easing = eng::easing::outQuad});
}

void QuestionLabel::downloadLogo(const std::string& file) {
  const std::string qdb = bank();
  if (file.empty() || !isLogoName(file) || qdb.empty()) return;
  const std::string folder = "logo/" + qdb + "/";
  // The folder is made before the download that writes into it.
  fileLayer().mkdir(folder, "tmp");
  const std::string name = file;
  httpDownload({.url = APP().url.cdn + "db/" + qdb + "/logo/" + file,
                .path = folder + file,
                .dir = "tmp",
                .cache = true,
                .expire = APP().expire.logo.value_or(0),
                .onSuccess = [name](const HttpEvent&) { ps("[ui.room.labelQuestion] logo downloaded:", name); }});
}

void registerRoomLabelQuestionModule() { registerGaugePlacedModule<QuestionLabel>(kModule, "labelQuestion"); }

}  // namespace morvane
