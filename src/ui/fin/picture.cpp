/*
 * Shows one player's card on the results scene, with picture, score and speech bubble, and opens a
 * chat dialog when it is tapped. The constructor places a small card in its corner, setPlayer
 * fills in the picture and score, and play moves the card to its place while a timer counts the
 * shown score up. The timer and touch handlers hold weak pointers, so they do not keep a removed
 * card alive. The style, left or right, decides position, direction of exit and touch behaviour.
 */
#include "src/ui/fin/picture.hpp"

#include <cmath>

#include "lib/audioEx.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/timing.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/ui/currentGame.hpp"
#include "src/ui/room/picture.hpp"

namespace morvane {

// Rounds up so that thirty steps reach the score: 1000 gives 34, and 30 * 34 = 1020 is later
// capped. Dividing by 30.0 matters, since integer division would turn 45 into 1 instead of 2. The
// minimum of 1 covers a score of 0.
int ResultCard::countStep(int score) { return std::max(1, static_cast<int>(std::ceil(score / 30.0))); }

void ResultCard::setPlayer(const Json& player) {
  setSeatPicture(*pic, player, style == "right");
  // Anything but an object sets the score to 0, while a score that is not numeric keeps the
  // previous one. The displayed number does not change until play.
  if (const auto s = toNumber(player.is_object() ? player.value("score", Json(0)) : Json(0))) score = static_cast<int>(*s);
}

// Omitted arguments fall back to the stored score, the side's usual place and 700 ms. The same
// time drives the move and the count, so at 700 a tick comes about every 23 ms.
void ResultCard::play(std::optional<int> target, std::optional<double> x, std::optional<double> y,
                      std::optional<double> time) {
  const int to = target.value_or(score);
  const double ms = time.value_or(700);
  const auto game = peekGame();
  const double side = game && game->mode == "live" ? 90 : 80;
  transition::play(shared_from_this(), TransitionParams{.x = x.value_or(style == "right" ? side : -side),
                                                        .y = y.value_or(TOP(0.23 * H(), "safe")),
                                                        .xScale = 0.85,
                                                        .yScale = 0.85,
                                                        .time = ms,
                                                        .easing = eng::easing::outQuad});
  // The earlier count is stopped before the reset, or its remaining ticks would add to the new
  // one.
  timer::cancel(countUp);
  shownScore = 0;
  pt->setText("0");
  const int step = countStep(to);
  std::weak_ptr<eng::DisplayObject> weak = shared_from_this();
  countUp = timer::delay(
      ms / 30,
      [weak, to, step](const eng::TimerEvent&) {
        auto self = std::static_pointer_cast<ResultCard>(weak.lock());
        if (!self) return;
        // The cap makes the last step land exactly on the target: with 100 the step is 4 and tick
        // 25 reaches it, and later ticks change nothing.
        self->shownScore = std::min(to, self->shownScore + step);
        self->pt->setText(std::to_string(self->shownScore));
      },
      kTicks);
}

void ResultCard::setMono() { pic->setFillEffect("filter.grayscale"); }

void ResultCard::hide() {
  // The drawn width is used, so the card ends a full width beyond its edge.
  const double w = width() * xScale();
  transition::play(shared_from_this(), TransitionParams{.x = style == "right" ? RIGHT(-w) : LEFT(-w), .alpha = 0,
                                                        .time = 500, .easing = eng::easing::inQuad});
}

// Viewers get no touches. A player can tap the left card in every mode, but the right one only in
// a duel.
bool ResultCard::takesTouches() const {
  const auto game = peekGame();
  if (!game || !game->isPlayer) return false;
  return style == "left" || game->mode == "pvf";
}

void ResultCard::onFinalize() { timer::cancel(countUp); }

void registerResultCardModule() {
  registerModule("src.ui.fin.picture", [] {
    return std::any(UiConstructor([](UiRecord& record) -> eng::DisplayPtr {
      auto c = std::make_shared<ResultCard>();
      // A missing or unknown style counts as left.
      c->style = record.options.value("style", Json()) == "right" ? "right" : "left";
      const bool left = c->style == "left";
      c->setScale(0.7, 0.7);
      c->setPosition(left ? LEFT(50) : RIGHT(50), TOP(50, "safe"));
      c->pic = std::dynamic_pointer_cast<PictureFrame>(UI({.options = Json{{"path", "ui.picture"}, {"id", "pic"}}, .parent = c.get()}));
      c->hover = std::make_shared<eng::Rect>(110, 131);
      c->hover->setId("hover");
      c->hover->setFillColor({1, 1, 0.75, 1});
      c->hover->setBlendMode(eng::BlendMode::Add);
      c->hover->setAlpha(0);
      c->insert(c->hover);
      c->pt = BITMAP_LABEL({.text = "0", .font = "number", .fontSize = 30, .spacing = 1,
                            .set = {.y = -72, .alpha = 0.8, .id = "pt", .parent = c.get()}});
      c->chatBubble = std::dynamic_pointer_cast<SpeechBubble>(
          UI({.options = Json{{"path", "ui.chatBubble"}, {"style", c->style}, {"id", "chatBubble"}, {"y", 95}},
              .parent = c.get()}));
      c->chatBubble->setScale(0.7, 0.7);
      c->chatBubble->setVisible(false);
      // The handlers hang on a child of the card, so a strong pointer here would form a cycle and
      // the card would not be freed.
      std::weak_ptr<eng::DisplayObject> weak = c;
      const auto lit = [weak](double alpha) {
        auto self = std::static_pointer_cast<ResultCard>(weak.lock());
        // Returning false leaves the touch unhandled, which is how a card that takes no touches
        // lets it pass.
        if (!self || !self->takesTouches()) return false;
        self->hover->setAlpha(alpha);
        return true;
      };
      set(c->hover, SetOptions{.isHitTestable = true,
                               .onPress = [lit](eng::TouchEvent&) { return lit(ResultCard::kPressedAlpha); },
                               .onRelease =
                                   [lit, weak](eng::TouchEvent&) {
                                     if (!lit(0)) return false;
                                     auto self = std::static_pointer_cast<ResultCard>(weak.lock());
                                     AUDIO().play("sound", "click_3");
                                     const auto game = peekGame();
                                     // The tag marks a message opened from the opponent's card.
                                     // The left card opens the chat in a stage match and the
                                     // untagged dialog in other modes.
                                     if (self->style == "right")
                                       storyboard().showOverlay("dialog.barr", SceneParams{.data = Json{{"state", "fin"}, {"tag", "right"}}});
                                     else if (game && game->mode == "pve")
                                       storyboard().showOverlay("dialog.chat", SceneParams{.data = Json{{"type", "user"}}});
                                     else
                                       storyboard().showOverlay("dialog.barr", SceneParams{.data = Json{{"state", "fin"}}});
                                     return true;
                                   },
                               .onCancel = [lit](eng::TouchEvent&) { return lit(0); }});
      return c;
    }));
  });
}

}  // namespace morvane
