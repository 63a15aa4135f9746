/*
 * Draws a vertical score gauge and animates its fill, its number, the label's pop and the error
 * flash, each through its own handle or task. The registered constructor builds the parts and
 * parks the gauge, transparent, beyond its side edge; show() slides it in. setValue() cancels the
 * earlier fill and count before starting new ones, so two of them never compete for the gauge. The
 * count runs as a task that holds the gauge weakly, and onFinalize() stops what is still in
 * flight.
 */
#include "src/ui/room/scoreBar.hpp"

#include <algorithm>

#include "lib/timing.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/ext/_SESSION/game_record.hpp"

namespace morvane {

double ScoreGauge::maxScoreOfRule() {
  const std::shared_ptr<GameRecord> game = findGame();
  return 200.0 * ((game ? game->rule.round : 5) + 1);
}

void ScoreGauge::show() {
  // Computed again here because the match record may have changed since construction.
  maxScore = maxScoreOfRule();
  transition::cancel(slide_);
  // The frame's outer side 20 from the screen's edge, so the score above it stays on screen.
  const double edge = 20 + kFrameW / 2 * xScale();
  // The target x is that of the frame's centre, hence the half width in `edge`: at scale 0.5 it is
  // 20 + 24.5 * 0.5 = 32.25.
  slide_ = transition::play(shared_from_this(), TransitionParams{.x = style == "right" ? RIGHT(edge) : LEFT(edge),
                                                                  .alpha = 1,
                                                                  .time = kSlideMs,
                                                                  .easing = eng::easing::outQuad});
}

// Number and text change together; setValue() relies on `score` being what the label shows.
void ScoreGauge::setNumber(int n) {
  score = n;
  label->setText(std::to_string(n));
}

void ScoreGauge::cancelFill() {
  transition::cancel(fill_);
  fill_ = nullptr;
  dropTask(count_);
  // The dropped task may not reach its own countDone_ line, so the flag is set here.
  countDone_ = true;
}

void ScoreGauge::setValue(int newScore, std::optional<double> maximum, std::optional<double> durationMs) {
  // A maximum passed in counts for this call alone; maxScore keeps its value.
  const double top = maximum.value_or(maxScore);
  const double duration = durationMs.value_or(kFillMs);
  // 300 of 1200 gives 55 of the 220 track, 1500 is capped at 220 and a negative score gives 0. A
  // maximum of 0 or less would break the division, so then a positive score fills the track.
  const double height =
      top > 0 ? std::max(0.0, std::min<double>(newScore, top) / top * kTrackH) : (newScore > 0 ? kTrackH : 0);
  // Comes before the instant branch too, or an older tween or count would overwrite the value set
  // there.
  cancelFill();
  if (duration <= 0) {
    value->setHeight(height);
    setNumber(newScore);
    return;
  }
  transition::cancel(pop_);
  label->setScale(2, 2);
  pop_ = transition::play(label, TransitionParams{.xScale = 1, .yScale = 1, .time = kPopMs, .easing = eng::easing::outQuad});
  fill_ = transition::play(value, TransitionParams{.height = height, .time = duration});
  // A score that is not above the shown one (a replayed room table, a rematch) is set at once: a
  // count from it would run away from the new score.
  if (newScore <= score) {
    // Just the number jumps; the fill tween started above still runs over its duration.
    setNumber(newScore);
    return;
  }
  std::weak_ptr<eng::DisplayObject> weak = shared_from_this();
  // Set before SYNC, so that a body starting at once could not have its result overwritten.
  countDone_ = false;
  count_ = SYNC(
      [weak, newScore] {
        for (;;) {
          WAIT(kStepMs);
          // Locked anew after each wait and released before the next, so the task does not keep
          // the gauge alive.
          auto self = std::static_pointer_cast<ScoreGauge>(weak.lock());
          if (!self || self->isRemoved()) return;
          // From 0 to 50 the label shows 20, 40, 50. The pace ignores the fill's duration: 1000
          // points take 50 steps.
          self->setNumber(std::min(self->score + kStep, newScore));
          if (self->score >= newScore) {
            self->countDone_ = true;
            return;
          }
        }
      },
      "ui.room.scoreBar");
}

void ScoreGauge::showError() {
  transition::cancel(error_);
  error->setAlpha(1);
  error_ = transition::play(error, TransitionParams{.alpha = 0, .time = kErrorMs});
}

void ScoreGauge::onFinalize() {
  cancelFill();
  for (const eng::TweenHandle& t : {pop_, slide_, fade_, error_}) transition::cancel(t);
}

void registerScoreGaugeModule() {
  registerModule("src.ui.room.scoreBar", [] {
    return std::any(UiConstructor([](UiRecord& record) -> eng::DisplayPtr {
      auto g = std::make_shared<ScoreGauge>();
      g->style = record.options.value("style", Json()) == "right" ? "right" : "left";
      g->maxScore = ScoreGauge::maxScoreOfRule();
      g->setAlpha(0);
      g->bar = std::make_shared<eng::RoundedRect>(ScoreGauge::kTrackW, ScoreGauge::kTrackH, 3);
      g->bar->setId("bar");
      g->bar->setFillColor({0, 0, 0, 1});
      g->bar->setAlpha(150.0 / 255);
      g->insert(g->bar);
      g->error = std::make_shared<eng::Rect>(ScoreGauge::kTrackW, ScoreGauge::kTrackH);
      g->error->setId("error");
      g->error->setFillColor({1, 0.2, 0.2, 1});
      g->error->setAlpha(0);
      g->insert(g->error);
      // The fill stands on the track's bottom and grows upward.
      g->value = std::make_shared<eng::Rect>(ScoreGauge::kTrackW, 0);
      g->value->setId("value");
      g->value->setFillColor({1, 233.0 / 255, 161.0 / 255, 1});  // #FFE9A1
      g->value->setAlpha(0.9);
      g->value->setBlendMode(eng::BlendMode::Add);
      // Anchored at its bottom edge and placed at y 110, the fill grows upward by its height
      // alone.
      g->value->setAnchorY(1);
      g->value->setY(ScoreGauge::kTrackH / 2);
      g->insert(g->value);
      g->bg = IMG(ImgOptions{.image = {.texture = ImgTexture("img/ui/scoreBarBorder.png")},
                             .set = {.width = ScoreGauge::kFrameW, .height = ScoreGauge::kFrameH,
                                     .blendMode = "add", .alpha = 0.4, .id = "bg", .parent = g.get()}});
      g->label = BITMAP_LABEL({.text = "0", .font = "flat", .fontSize = 36, .color = "#eee",
                               .set = {.y = -ScoreGauge::kTrackH / 2 - 27, .id = "label", .parent = g.get()}});
      // 48 % of the screen height, the bottom 30 above the screen's bottom, beyond its side edge.
      const double s = 0.48 * H() / ScoreGauge::kFrameH;
      g->setScale(s, s);
      // Half the scaled frame height turns the wanted bottom into a centre: at s = 1.5 that is
      // 199.5.
      g->setPosition(g->style == "right" ? RIGHT(-50) : LEFT(-50), BOTTOM(30) - ScoreGauge::kFrameH / 2 * s);
      return g;
    }));
  });
}

}  // namespace morvane
