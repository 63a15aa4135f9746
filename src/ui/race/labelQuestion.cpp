/*
 * Drives the question label in two steps: setQuestion prepares the content, and show later fades
 * in the parts that exist. The logo and sponsor flags decide which parts those are, so setQuestion
 * has to come first.
 */
#include "src/ui/race/labelQuestion.hpp"

#include "lib/_APP.hpp"
#include "lib/i18n.hpp"
#include "lib/timing.hpp"
#include "lib/ui_core.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/ui/race/labelRound.hpp"

namespace morvane {

namespace {

bool testBuild() { return APP().test.value_or(false); }

void fadeIn(const eng::DisplayPtr& object, double ms, double delay = 0) {
  if (object) transition::play(object, TransitionParams{.alpha = 1, .time = ms, .delay = delay, .easing = eng::easing::outQuad});
}

}  // namespace

void RaceQuestionLabel::build(const eng::Group&) { buildAt(RaceRoundBanner::kAreaShare * H()); }

void RaceQuestionLabel::setQuestion(const Json& q) {
  // Anything but a record becomes an empty one, so the filler can be stored by key and `prepare`
  // gets an object.
  Json shown = q.is_object() ? q : Json::object();
  if (testBuild()) {
    std::string filler;
    // Six rounds of ten characters make a 60-character question.
    for (int i = 0; i < 6; ++i) filler += "一二三四五六七八九十";
    shown["q"] = filler;
  }
  prepare(shown);
}

void RaceQuestionLabel::show(const Json&) {
  fadeIn(question, 500);
  if (hasLogo) fadeIn(imgVendor, 500);
  if (!hasSponsor) return;
  if (testBuild()) {
    labelVendor->setText(_F("本題由「%s」提供", std::string("12345678901234567890")));
    // Measured after the filler is set, so the plate fits the new text with 40 to spare.
    rectVendor->setWidth(labelVendor->width() + 40);
  }
  fadeIn(rectVendor, 700);
  fadeIn(labelVendor, 400, 100);
}

void registerRaceLabelQuestionModule() {
  registerModule("src.ui.race.labelQuestion", [] {
    return std::any(UiConstructor([](UiRecord& record) -> eng::DisplayPtr {
      auto label = std::make_shared<RaceQuestionLabel>();
      label->setId("labelQuestion");
      eng::Group* parent = record.parent ? record.parent : defaultParent();
      if (parent) insertInto(*parent, label);
      label->buildAt(RaceRoundBanner::kAreaShare * H());
      return label;
    }));
  });
}

}  // namespace morvane
