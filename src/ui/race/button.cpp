/*
 * Adapts the answer button to the race screen, adding a statistics bar made from the tint layer
 * and a count label. showStat tints and widens the layer, then reveals the count when the growth
 * ends; reset stops the bar and restores the full width. build has to run first, since it sets up
 * the layer and the label.
 */
#include "src/ui/race/button.hpp"

#include "lib/timing.hpp"
#include "lib/ui_core.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

void RaceButton::build() {
  // Defaults go in before the base build, and only when no form of the size was given: a content
  // width of 640 gives 580.
  if (!opt.width && !opt.wh && !opt.w) opt.width = W() - 60;
  if (!opt.height && !opt.wh && !opt.h) opt.height = 60;
  AnswerButton::build();
  // The tint layer grows from the face's left edge.
  imgCover->setAnchor(0, 0.5);
  // With the anchor on the left, half the face width left of the centre puts the layer's edge on
  // the face's edge.
  imgCover->setX(-(w - kFaceInset) / 2);
  number = BITMAP_LABEL({.text = "999", .font = "droid", .fontSize = 15, .color = "#777",
                         .set = {.x = w / 2 - 20, .isVisible = false, .id = "number", .parent = this}});
}

void RaceButton::focus() {
  if (imgOver) imgOver->setVisible(true);
  imgDefault->setVisible(false);
}

void RaceButton::reset() {
  transition::cancel(statFade_);
  transition::cancel(statGrow_);
  transition::cancel(numberFade_);
  AnswerButton::reset();
  // showStat leaves the layer at a fraction of the face, so the full width has to be put back.
  imgCover->setWidth(w - kFaceInset);
  if (number) number->setVisible(false);
}

void RaceButton::showStat(int result, double count, double total) {
  const eng::Color colour = result == 1 ? eng::Color{0.106, 0.737, 0.608, 1} : eng::Color{0.9, 0.29, 0.3, 1};
  // A total of 0 gives an empty bar instead of a division by zero; 3 of 4 fills 0.75 of the face.
  const double fraction = total == 0 ? 0 : count / total;
  // A tint already on the button is kept, and neither bar nor count appears.
  if (isCoverShown()) return;
  imgCover->setWidth(0);
  fillCover(colour);
  imgCover->setAlpha(0);
  statFade_ = transition::play(imgCover, TransitionParams{.alpha = 0.5, .time = 300, .easing = eng::easing::outQuad});
  // Held weakly, so the waiting tween does not keep the label alive.
  std::weak_ptr<BitmapLabel> weak = number;
  statGrow_ = transition::play(imgCover, TransitionParams{.width = fraction * (w - kFaceInset), .time = 500,
                                                          .easing = eng::easing::outQuad,
                                                          .onComplete = [weak, count] {
                                                            auto n = weak.lock();
                                                            if (!n) return;
                                                            n->setText(numberToText(count));
                                                            n->setAlpha(0);
                                                            n->setVisible(true);
                                                            transition::play(n, TransitionParams{.alpha = 1, .time = 300,
                                                                                                 .easing = eng::easing::outQuad});
                                                          }});
}

void registerRaceButtonModule() {
  registerModule("src.ui.race.button", [] {
    return std::any(UiConstructor([](UiRecord& record) -> eng::DisplayPtr {
      auto button = std::make_shared<RaceButton>();
      button->opt = answerButtonOptions(record.options);
      button->build();
      button->setupCore();
      return button;
    }));
  });
}

}  // namespace morvane
