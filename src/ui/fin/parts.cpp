/*
 * Holds the decorations of the results scene and the lookups they share. The registered
 * constructors put each part in its starting pose, mostly hidden or transparent, and its show or
 * play method later animates it from there. Parts that belong to a player ask finWinnerSide for
 * the side and find that card among their siblings by id, so they must share a parent with the
 * cards. Card positions are read at the moment of the call and not followed afterwards.
 */
#include "src/ui/fin/parts.hpp"

#include "lib/display.hpp"
#include "lib/i18n.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/dialog/room_ports.hpp"
#include "src/ext/_SESSION/session_game.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ui/currentGame.hpp"

namespace morvane {

namespace {

GameRecord& game() { return GAME(); }

// The card's place and size in the scene's units (its scale applied).
struct CardBox {
  double x = 0, y = 0, w = 0, h = 0;
};
// Sizes are multiplied by the card's scale, so a card 110 wide at scale 0.85 counts as 93.5. The
// result is empty when no sibling has the side's id.
std::optional<CardBox> cardBox(const eng::DisplayObject& part, const std::string& side) {
  auto card = finSibling(part, side);
  if (!card) return std::nullopt;
  return CardBox{card->x(), card->y(), card->width() * card->xScale(), card->height() * card->yScale()};
}

// The id is set at creation because finSibling finds parts by it.
template <class T>
std::shared_ptr<T> made(const std::string& id) {
  auto p = std::make_shared<T>();
  p->setId(id);
  return p;
}

}  // namespace

// Searches the parent's direct children and returns the first match, so ids should be unique among
// siblings. A part that has not been put in a parent yet gets null.
eng::DisplayPtr finSibling(const eng::DisplayObject& part, const std::string& id) {
  const eng::Group* parent = part.parent();
  if (!parent) return nullptr;
  for (const eng::DisplayPtr& c : parent->children())
    if (c->id() == id) return c;
  return nullptr;
}

// Compares the winner's uid with the seats, p1 first. The empty string covers several cases: no
// record, no winner, or a winner who sits in neither seat. Callers treat them alike and show
// nothing for a side.
std::string finWinnerSide() {
  const auto g = peekGame();
  if (!g || g->winner.empty()) return "";
  if (g->p1 && g->winner == g->p1->uid) return "p1";
  if (g->p2 && g->winner == g->p2->uid) return "p2";
  return "";
}

// A port that is set but returns null does not end the search; the session is tried next.
SessionGame* finMatchEngine() {
  if (auto& ports = dialog::roomDialogPorts(); ports.engine)
    if (SessionGame* e = ports.engine()) return e;
  if (Session* s = findSession()) {
    // A ProgrammingError from match() is taken to mean that there is no engine, so callers have
    // one null case to handle.
    try {
      return &s->match();
    } catch (const ProgrammingError&) {
      return nullptr;
    }
  }
  return nullptr;
}

// Returns an object even when the engine is absent or its series has another type, so callers can
// look up keys without checking.
Json finSeries() {
  SessionGame* e = finMatchEngine();
  return e && e->series().is_object() ? e->series() : Json::object();
}

// ---------------------------------------------------------------- background

void FinBackground::show(double time) {
  // Both show and hide drive the alpha. The running fade is cancelled first, otherwise a hide
  // called during the 700 ms fade-in would compete with it over the same value.
  eng::cancelTween(fade_);
  fade_ = transition::play(shared_from_this(), TransitionParams{.alpha = 1, .time = time});
}

void FinBackground::hide() {
  eng::cancelTween(fade_);
  fade_ = transition::play(shared_from_this(), TransitionParams{.alpha = 0, .time = 500, .easing = eng::easing::inQuad});
}

void FinBackground::showFlare() {
  const std::string side = finWinnerSide();
  if (side.empty() || !flare) return;
  // The card's position is in the parent's units and the flare's in the background's, so the two
  // agree as long as the background stays at the parent's origin, unscaled. If the card is not
  // found the flare starts where it is.
  if (auto box = cardBox(*this, side)) flare->setPosition(box->x, box->y);
  flare->start();
}

void FinBackground::hideFlare() {
  if (flare) flare->stop();
}

void FinBackground::onFinalize() { eng::cancelTween(fade_); }

// ---------------------------------------------------------------- title

void FinTitle::show(const std::optional<std::string>& text) {
  label->setText(text ? *text : _(getGameResultTitle(game())));
  transition::play(band, TransitionParams{.alpha = 0.2, .time = 500, .easing = eng::easing::outQuad});
  transition::play(label, TransitionParams{.alpha = 1, .xScale = 1, .yScale = 1, .time = 500, .easing = eng::easing::outBack});
}

// Moves up by a full screen height, so the title clears the screen whatever its own height is.
void FinTitle::hide() {
  transition::play(shared_from_this(), TransitionParams{.y = y() - H(), .time = 500, .easing = eng::easing::inQuad});
}

// ---------------------------------------------------------------- WIN

void WinLabel::show() {
  const std::string side = finWinnerSide();
  const auto box = side.empty() ? std::nullopt : cardBox(*this, side);
  if (!box) return;
  // The base of 80 is where ResultCard::play puts a card outside live mode, and the shift is
  // outwards: a card 100 wide gives x = -101 for p1 and 101 for p2. The height comes from the card
  // itself, so it should have reached its place before this runs.
  setX(side == "p1" ? -80 - 0.21 * box->w : 80 + 0.21 * box->w);
  setY(box->y + 0.19 * box->h);
  setVisible(true);
  // The constructor leaves the label at 20 times its size and alpha 0.2, so this shrinks it onto
  // the card.
  transition::play(shared_from_this(),
                   TransitionParams{.alpha = 0.8, .xScale = 1, .yScale = 1, .time = 500, .easing = eng::easing::inQuad});
}

void WinLabel::hide() {
  transition::play(shared_from_this(), TransitionParams{.alpha = 0, .time = 200, .easing = eng::easing::inQuad});
}

// ---------------------------------------------------------------- crown

void Crown::play() {
  // The side is stored because hide needs it later to choose its direction.
  side_ = finWinnerSide();
  const auto box = side_.empty() ? std::nullopt : cardBox(*this, side_);
  if (!box) return;
  // The crown sits 47 towards the middle of the screen: with cards at -80 and 80 it lands at -33
  // and 33.
  setX(side_ == "p1" ? box->x + 47 : box->x - 47);
  // Using the negated absolute value keeps the picture mirrored when play runs again; a plain sign
  // change would turn it back.
  if (side_ == "p1") image->setXScale(-std::abs(image->xScale()));
  setRotation(15);
  setVisible(true);
  // The crown drops in 500 ms to 53 above the card's centre, then rocks from 15 degrees to -10, 5
  // and 0 at 100 ms each, 800 ms in all. Each step has to wait for the one before, hence a chain.
  TransitionChain chain;
  chain.steps.push_back(TransitionParams{.y = box->y - 53, .time = 500, .easing = eng::easing::inQuad});
  for (double r : {-10.0, 5.0, 0.0}) chain.steps.push_back(TransitionParams{.rotation = r, .time = 100});
  transition::play(shared_from_this(), std::move(chain));
}

void Crown::hide() {
  transition::play(shared_from_this(), TransitionParams{.x = side_ == "p1" ? x() - W() : x() + W(), .time = 500,
                                                        .easing = eng::easing::inQuad});
}

// ---------------------------------------------------------------- bankrupt stamp

void BrokeStamp::show() {
  auto card = finSibling(*this, "p1");
  if (!card) return;
  // The picture's size in the scene: the frame is the card's picture.
  const double pw = 100 * card->xScale(), ph = 100 * card->yScale();
  // At a card scale of 0.85 both sides are 85, which puts the stamp 22.95 right of and 14.45 above
  // the card's centre.
  setPosition(card->x() + 0.27 * pw, card->y() - 0.17 * ph);
  // Scale and alpha are set again here, so a repeated show starts from the same large, transparent
  // pose.
  setScale(3, 3);
  setAlpha(0);
  setVisible(true);
  transition::play(shared_from_this(), TransitionParams{.alpha = 1, .xScale = 1, .yScale = 1, .time = 500, .delay = 200,
                                                        .easing = eng::easing::outBack});
}

void BrokeStamp::hide() { transition::play(shared_from_this(), TransitionParams{.alpha = 0, .time = 500}); }

// ---------------------------------------------------------------- confetti

void Confetti::hide() { transition::play(shared_from_this(), TransitionParams{.alpha = 0, .time = 500}); }

// ---------------------------------------------------------------- streak line

std::string StreakLine::textFor(const GameRecord& g) {
  const std::string side = finWinnerSide();
  if (g.winner.empty() || side.empty()) return g.mode == "pve" && g.winner.empty() ? _("退還入場費") : "";
  const auto& seat = side == "p1" ? g.p1 : g.p2;
  const int best = seat ? seat->comboMax : 0;
  if (best < 2) return "";
  if (g.mode == "pve") return side == "p1" ? _F("連續答對 %d 題", best) : _F("對手連續答對 %d 題", best);
  return _F("%s連續答對 %d 題", match::peerText(seat->name), best);
}

void StreakLine::show() {
  const GameRecord& g = game();
  // Gives 45 on a wide screen and 55 otherwise for a stage match, and 39 or 49 in the other modes.
  setY(CY() * 0 + (IS_WIDE_SCREEN() ? 45 : 55) - (g.mode == "pve" ? 0 : 6));
  const std::string text = textFor(g);
  shown_ = !text.empty();
  if (!shown_) return;
  label->setText(text);
  // The band's width depends on the text, so the old one is removed and a new one is made after
  // the label is set: a label 90 wide gets a band of 120.
  if (band) band->removeSelf();
  band = std::make_shared<eng::RoundedRect>(label->width() + 30, 23, 3);
  band->setId("band");
  band->setFillColor({0, 0, 0, 1});
  band->setAlpha(0.35);
  insert(1, band);
  setVisible(true);
  transition::play(shared_from_this(), TransitionParams{.alpha = 1, .time = 200});
}

void StreakLine::hide() {
  // Two transitions run side by side because the fade and the slide use different easings.
  transition::play(shared_from_this(), TransitionParams{.alpha = 0, .time = 500, .easing = eng::easing::outQuad});
  transition::play(shared_from_this(), TransitionParams{.y = y() + H(), .time = 500, .easing = eng::easing::inQuad});
}

// ---------------------------------------------------------------- modules

void registerFinDecorModules() {
  // The constructors run when a part is built, not at registration, so screen sizes and the record
  // are read at that time.
  registerModule("src.ui.fin.bg", [] {
    return std::any(UiConstructor([](UiRecord&) -> eng::DisplayPtr {
      auto bg = made<FinBackground>("bg");
      bg->fill = std::make_shared<eng::Rect>(W(), H());
      bg->fill->setId("fill");
      fillGradient(*bg->fill, GradientRef("fin", "bt_lr"));
      bg->insert(bg->fill);
      IMG(ImgOptions{.image = {.texture = ImgTexture("img/ui/code.png")},
                     .set = {.width = 320, .height = 814, .y = 140, .alpha = 0.2, .id = "code", .parent = bg.get()}});
      // With autoStart off the flare waits for showFlare, which first places it on the winner's
      // card.
      bg->flare = EMITTER(EmitterOptions{.name = "emtWinFlare",
                                         .particle = Json{{"name", "win_flare"}, {"rate", 2}},
                                         .autoStart = false,
                                         .set = {.alpha = 0.6, .id = "flare", .parent = bg.get()}});
      bg->setAlpha(0);
      return bg;
    }));
  });
  registerModule("src.ui.fin.title", [] {
    return std::any(UiConstructor([](UiRecord&) -> eng::DisplayPtr {
      auto t = made<FinTitle>("title");
      t->setY(-10);
      t->band = std::make_shared<eng::Rect>(W(), IS_WIDE_SCREEN() ? 50 : 70);
      t->band->setId("band");
      t->band->setFillColor({1, 1, 1, 1});
      t->band->setAlpha(0);
      t->insert(t->band);
      t->label = LABEL({.fontSize = "+25", .color = ColorValue{1, 1, 1}, .set = {.scale = 0.01, .alpha = 0, .id = "label", .parent = t.get()}});
      return t;
    }));
  });
  registerModule("src.ui.fin.labelWin", [] {
    return std::any(UiConstructor([](UiRecord&) -> eng::DisplayPtr {
      auto w = made<WinLabel>("labelWin");
      w->label = BITMAP_LABEL({.text = "WIN", .font = "title", .fontSize = 24, .set = {.id = "label", .parent = w.get()}});
      w->setVisible(false);
      w->setAlpha(0.2);
      w->setScale(20, 20);
      return w;
    }));
  });
  registerModule("src.ui.fin.crown", [] {
    return std::any(UiConstructor([](UiRecord&) -> eng::DisplayPtr {
      auto c = made<Crown>("crown");
      c->image = IMG(ImgOptions{.image = {.texture = ImgTexture("img/icon/tiara.png")}, .set = {.wh = 72, .id = "tiara", .parent = c.get()}});
      // If the picture cannot be made, an empty group stands in so that play can still set the
      // image's scale.
      if (!c->image) c->image = std::make_shared<eng::Group>();
      c->setVisible(false);
      c->setY(TOP(0));
      return c;
    }));
  });
  registerModule("src.ui.fin.broke", [] {
    return std::any(UiConstructor([](UiRecord&) -> eng::DisplayPtr {
      auto b = made<BrokeStamp>("broke");
      b->setRotation(16);
      auto r = std::make_shared<eng::Rect>(57, 22);
      r->setFillColor({0.25, 0.1, 0.1, 1});
      b->insert(r);
      LABEL({.text = _("破產"), .fontSize = getFontSize(), .color = ColorValue{1, 0.9, 0.85}, .set = {.id = "label", .parent = b.get()}});
      b->setVisible(false);
      return b;
    }));
  });
  registerModule("src.ui.fin.confetti", [] {
    return std::any(UiConstructor([](UiRecord& record) -> eng::DisplayPtr {
      auto c = made<Confetti>("confetti");
      const GameRecord& g = game();
      double rate = 7;
      // A numeric "rate" option takes precedence. Otherwise the rate rises from 7 to 15 when p1's
      // streak covers at least half the rounds: with 5 rounds a streak of 3 qualifies (6 >= 5) and
      // one of 2 does not (4 < 5). Doubling the streak avoids the rounding of an integer division.
      if (const auto given = toNumber(record.options.value("rate", Json()))) rate = *given;
      else if (SessionGame* engine = finMatchEngine();
               engine && SessionGame::getCombo(engine->getAnswerList("p1"), g.rule.round).second * 2 >= g.rule.round)
        rate = 15;
      c->rate = rate;
      c->setY(TOP(0));
      c->emitter = EMITTER(EmitterOptions{.name = "emtWinConfetti",
                                          .particle = Json{{"name", "win_confetti"}, {"rate", rate}, {"duration", 2000}},
                                          .loop = false,
                                          .autoStart = false,
                                          .set = {.rotation = 180, .id = "emitter", .parent = c.get()}});
      // Unlike the other parts, confetti starts as soon as it is built, so it should be created
      // when it is meant to fall.
      c->emitter->start(2000);
      return c;
    }));
  });
  registerModule("src.ui.fin.combo", [] {
    return std::any(UiConstructor([](UiRecord&) -> eng::DisplayPtr {
      auto s = made<StreakLine>("groupCombo");
      s->label = LABEL({.fontSize = "-2", .color = ColorValue{1, 1, 1}, .set = {.id = "label", .parent = s.get()}});
      s->setVisible(false);
      s->setAlpha(0);
      return s;
    }));
  });
}

}  // namespace morvane
