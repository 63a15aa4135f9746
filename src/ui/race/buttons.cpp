/*
 * Configures the shared answer set for the race screen through its variant and supplies the layout
 * and the button type. onFinalize adds the removal of two emitters to the base cleanup.
 */
#include "src/ui/race/buttons.hpp"

#include "lib/ui_core.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/ext/_UTIL.hpp"
#include "src/ui/race/button.hpp"

namespace morvane {

RaceButtons::RaceButtons() {
  variant = Variant{.lockAlpha = 0.1,
                    .spectatorNotice = false,
                    .hidesWrongAnswer = false,
                    .boosterPlus = "分數加成+10%",
                    .electricBooster = false};
}

void RaceButtons::build(eng::Group&) {
  const double area = 0.48 * H();
  // With a content height of 1000 the area is 480, so each button is (480 - 40) / 4 = 110 high.
  // The factory hands the base its RaceButton as an AnswerButton.
  buildParts(W() - 100, (area - 40) / 4, BOTTOM(50),
             [](ButtonOptions o) { return std::static_pointer_cast<AnswerButton>(makeButton<RaceButton>(std::move(o))); });
}

void RaceButtons::onFinalize() {
  AnswerButtons::onFinalize();
  Util::deleteEmitter("emtAnsElectric_p1");
  Util::deleteEmitter("emtAnsElectric_p2");
}

void registerRaceButtonsModule() {
  registerModule("src.ui.race.buttons", [] {
    return std::any(UiConstructor([](UiRecord& record) -> eng::DisplayPtr {
      auto set = std::make_shared<RaceButtons>();
      set->setId("buttons");
      eng::Group* parent = record.parent ? record.parent : defaultParent();
      if (parent) insertInto(*parent, set);
      set->build(parent ? *parent : *set);
      return set;
    }));
  });
}

}  // namespace morvane
