/*
 * Runs the four answer buttons of a round, with their marks, effects and pop-ups. Option 1 is the
 * correct answer throughout: shuffling moves the buttons' places while each keeps its index and
 * text, so code 1 means correct wherever it stands. A round goes through `reset`, `setAnswer` and
 * `show`, then taps, tints and marks, and finally `hide`. An invisible-or-visible rectangle on top
 * serves as the lock. Delayed work holds weak references and is cancelled on removal, since the
 * scene may go at any moment.
 */
#include "src/ui/room/buttons.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/particles/particles.hpp"
#include "lib/_DS.hpp"
#include "lib/audioEx.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_GLOW_LABEL.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/ui_core.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/_USER.hpp"
#include "src/data/skill.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ui/room/gaugePlace.hpp"

namespace morvane {

namespace {

constexpr const char* kModule = "src.ui.room.buttons";
// Matches the pop-ups' last tween: a delay of 1000 ms plus a fade of 2000 ms.
constexpr double kPopUpLifeMs = 3000;
const char* const kSounds[] = {"hit", "user_correct", "user_wrong", "rival_correct", "rival_wrong", "impact"};

void playSound(const std::string& name) { AUDIO().play("sound", name); }

// Marks the task cancelled without waiting (removal may run inside a task).
void drop(TaskRef& task) {
  if (task) task->cancel = true;
  task.reset();
}

// Created at alpha 0, so marks and light stay unseen until an effect raises them.
eng::DisplayPtr image(const char* path, double size, eng::Group* parent, const std::string& id) {
  return IMG(ImgOptions{.image = {.texture = ImgTexture(path)},
                        .set = {.width = size, .height = size, .alpha = 0, .id = id, .parent = parent}});
}

void fadeTo(const eng::DisplayPtr& object, double alpha, double ms, eng::Easing easing = eng::easing::linear) {
  if (object) transition::play(object, TransitionParams{.alpha = alpha, .time = ms, .easing = easing});
}

// Removes the object `ms` (speed-scaled) from now, unless it is gone by then.
void removeLater(const eng::DisplayPtr& object, double ms) {
  // The weak reference lets the object be destroyed earlier without the timer prolonging its life.
  std::weak_ptr<eng::DisplayObject> weak = object;
  timer::delay(ms, [weak](const eng::TimerEvent&) {
    if (auto o = weak.lock(); o && !o->isRemoved()) o->removeSelf();
  });
}

// A singleton that may not be declared in this run (no player record in a test scene).
template <class T>
std::shared_ptr<T> optionalGlobal(const std::string& name) {
  // The declaration is tested first, so an undeclared name gives null without a lookup.
  return globals().isDeclared(name) ? findGlobal<T>(name) : nullptr;
}

// The user's correct answers in a row up to the previous round.
int previousStreak() {
  const auto g = findGame();
  return g ? SessionGame::getCombo(g->au, g->roundNow - 1).first : 0;
}

}  // namespace

// Built without looping or starting; the emitter waits for `start`, as in `showButtonEffect`,
// which finds it by name.
std::shared_ptr<EmitterWidget> makeRoomEmitter(const match::RoomScreen::EmitterSpec& spec, eng::Group* parent) {
  Json particles = Json::array();
  for (const auto& p : spec.particles)
    particles.push_back({{"name", p.type}, {"rate", p.rate}, {"duration", p.durationMs}});
  return EMITTER(EmitterOptions{.name = spec.name,
                                .particle = particles,
                                .loop = false,
                                .autoStart = false,
                                .set = {.id = spec.name, .parent = parent}});
}

// ---------------------------------------------------------------- building

void AnswerButtons::build(eng::Group& parent) {
  const GaugePlace gauge = gaugePlace(parent, kTag);
  // Leaves a margin of 20 above and below the four buttons: a gauge height of 240 gives (240 - 40)
  // / 4 = 50 for each, and the lowest edge lies 20 above the gauge's bottom.
  buildParts(W() - 100, (gauge.height - 40) / 4, gauge.bottom - 20,
             [](ButtonOptions o) { return makeButton<AnswerButton>(std::move(o)); });
}

// The `make` function lets a caller supply its own kind of button. Creation order is stacking
// order: buttons, marks, light, answer animation, and the lock on top.
void AnswerButtons::buildParts(double w, double h, double bottom,
                               const std::function<std::shared_ptr<AnswerButton>(ButtonOptions)>& make) {
  setAlpha(0);
  for (int i = 1; i <= 4; ++i) {
    auto b = make(ButtonOptions{.width = w, .height = h, .set = {.parent = this}});
    b->index = i;
    b->setId("btn" + std::to_string(i));
    // With bottom = 200 and h = 50, button 4 is centred at 175 and button 1 at 200 - 25 - 150 =
    // 25. `yi` keeps this place so that `reset` can undo a shuffle.
    b->yi = bottom - h / 2 - (4 - i) * h;
    b->setY(b->yi);
    b->opt.onRelease = [this, i](eng::TouchEvent&) { press(i); };
    btnAns[static_cast<std::size_t>(i - 1)] = b;
  }
  for (const char* side : {"p1", "p2"}) {
    // The marks stand near the edges, "p1" on the left: a width of 220 gives -88 and 88. Their
    // height is set later, when a button is marked.
    const double x = (std::string(side) == "p1" ? -0.4 : 0.4) * w;
    for (auto [kind, path, size] : {std::tuple{"correct", "img/ui/room/button_icon_right.png", 20.0},
                                    std::tuple{"unknow", "img/ui/room/button_icon_unknow.png", 18.0},
                                    std::tuple{"wrong", "img/ui/room/button_icon_wrong.png", 20.0}}) {
      // `mark` puts together the same key, so the two spellings must stay in step.
      const std::string id = std::string("img_") + side + "_" + kind;
      auto m = image(path, size, this, id);
      if (m) m->setX(x);
      marks[id] = m;
    }
  }
  imgHitLight = image("img/ui/light/light_collect.png", 400, this, "imgHitLight");
  if (imgHitLight) imgHitLight->setBlendMode(eng::BlendMode::Add);
  answerAnimation = SPRITE({.name = "answerLight", .set = {.blendMode = "add", .alpha = 0, .id = "answerAnimation", .parent = this}});
  // The mean of the first and last places is the middle of the column, so a height of 4 * h spans
  // the four buttons.
  const double centre = (btnAns[0]->yi + btnAns[3]->yi) / 2;
  rectDisable = RECT({.set = {.width = w + 10, .height = 4 * h, .y = centre, .alpha = variant.lockAlpha, .id = "rectDisable", .parent = this}});
  // Returning true ends the touch here, so it does not reach the buttons below. Taps are a
  // separate event and need their own listener.
  rectDisable->addListener("touch", [this](eng::Event& e) {
    if (auto* t = e.as<eng::TouchEvent>(); t && t->phase == eng::TouchPhase::Began) pressLocked(t->x, t->y);
    return true;
  });
  rectDisable->addListener("tap", [](eng::Event&) { return true; });
}

// Indexes count from 1; anything outside 1 to 4 gives null, which lets callers pass an answer code
// unchecked and test the result.
std::shared_ptr<AnswerButton> AnswerButtons::button(int index) const {
  return index >= 1 && index <= 4 ? btnAns[static_cast<std::size_t>(index - 1)] : nullptr;
}

eng::DisplayPtr AnswerButtons::mark(const std::string& side, const char* kind) const {
  const auto it = marks.find("img_" + side + "_" + kind);
  return it == marks.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------- a round

void AnswerButtons::reset() {
  // Hides the marks and sends each button back to its starting place, undoing the last shuffle.
  // The lock and the set's own alpha are left alone.
  for (auto& [id, m] : marks)
    if (m) m->setAlpha(0);
  for (auto& b : btnAns) {
    b->reset();
    b->setY(b->yi);
  }
}

void AnswerButtons::setAnswer(const Json& options, bool shuffle, const std::optional<std::vector<int>>& seq) {
  for (int i = 1; i <= 4; ++i) {
    auto b = button(i);
    if (shuffle) {
      // Draws from the places not yet settled, i to 4, the button itself included. With i = 2 and
      // a roll of 4, buttons 2 and 4 swap places; at i = 4 nothing moves.
      auto other = button(static_cast<int>(dice(i, 4)));
      const double y = b->y();
      b->setY(other->y());
      other->setY(y);
    }
    const std::size_t k = static_cast<std::size_t>(i - 1);
    // A missing or non-text option leaves the button blank rather than keeping the last round's
    // text.
    b->setText(options.is_array() && k < options.size() && options[k].is_string() ? options[k].get<std::string>() : "");
    b->isHit = false;
  }
  // A sequence works on the places as they are now, after any shuffle. From unshuffled places, {2,
  // 1, 3, 4} puts button 2 in the first place and button 1 in the second. Any other length is
  // ignored, and an entry outside 1 to 4 moves nothing.
  if (!seq || seq->size() != 4) return;
  // Button o(k) takes the place button k has now: all four places are read before any moves.
  std::array<double, 4> places{};
  for (std::size_t k = 0; k < 4; ++k) places[k] = btnAns[k]->y();
  for (std::size_t k = 0; k < 4; ++k)
    if (auto b = button((*seq)[k])) b->setY(places[k]);
}

void AnswerButtons::show() {
  // A fade still running from `hide` would pull the set back to alpha 0.
  transition::cancel(fade_);
  fade_ = nullptr;
  const auto g = findGame();
  // The roll starts at 2 because button 1 holds the correct answer, so the booster rules out a
  // wrong one. This has to follow `reset`, which sets the status back to "normal".
  if (variant.hidesWrongAnswer && g && g->mode == "pve" && g->booster.ans > 0) button(static_cast<int>(dice(2, 4)))->setStatus("disabled");
  setAlpha(1);
  for (auto& b : btnAns) b->show();
}

// Fades the group as a whole; the buttons keep their tints and places until `reset`.
void AnswerButtons::hide() {
  transition::cancel(fade_);
  fade_ = transition::play(shared_from_this(), TransitionParams{.alpha = 0, .time = 500, .easing = eng::easing::outQuad});
}

void AnswerButtons::lock() { rectDisable->setVisible(true); }
void AnswerButtons::unlock() { rectDisable->setVisible(false); }
bool AnswerButtons::isLocked() const { return rectDisable->isVisible(); }

void AnswerButtons::press(int index) {
  auto b = button(index);
  // Checked here as well as by the covering rectangle, so a release that arrives after locking is
  // ignored too.
  if (!b || b->status == "disabled" || isLocked()) return;
  hit(index);  // locks the set only when it takes the tap (not past the clock)
}

void AnswerButtons::onHit(int code) {
  auto b = button(code);
  if (!b) return;
  // The light grows with the streak before this round: three in a row give 1 + 0.6 = 1.6, and from
  // twenty on it stays at 5.
  const double scale = std::min(1 + 0.2 * previousStreak(), 5.0);
  if (answerAnimation) {
    answerAnimation->setPosition(b->x(), b->y() - 6);
    answerAnimation->setScale(scale, scale);
    answerAnimation->setAlpha(1);
    answerAnimation->play();
  }
  b->isHit = true;
  playSound("hit");
  // The previous fade-out is cancelled first, otherwise it could dim the light that was just
  // started.
  drop(syncHit);
  // The light may be gone after the wait; `fadeTo` accepts the resulting null.
  std::weak_ptr<eng::DisplayObject> weak = answerAnimation;
  syncHit = SYNC(
      [weak] {
        WAIT(300);
        fadeTo(weak.lock(), 0, 350);
      },
      "ui.room.buttons:syncHit");
}

void AnswerButtons::pressLocked(double stageX, double stageY) {
  const auto g = findGame();
  if (!variant.spectatorNotice || !g || g->isPlayer) return;  // a player's touch is swallowed without feedback
  // Allows one notice per whole step of the clock, not per full interval: presses at 10.9 and 11.0
  // floor to 10 and 11 and both show, while one at 11.8 is dropped.
  const double second = std::floor(eng::engine().wall().now());
  if (second - timeAudiencePress < 1) return;
  timeAudiencePress = second;
  // The touch comes in stage coordinates, but the label becomes a child of this set.
  const eng::Point at = stageToLocal({stageX, stageY});
  drop(syncAudience);
  std::weak_ptr<eng::DisplayObject> weak = shared_from_this();
  syncAudience = SYNC(
      [weak, at] {
        auto self = std::static_pointer_cast<AnswerButtons>(weak.lock());
        if (!self || self->isRemoved()) return;
        auto label = GLOW_LABEL({.text = _("觀戰中"),
                                 .fontSize = 26,
                                 .glowColor = "red",
                                 .set = {.x = at.x, .y = at.y - 15, .id = "labelAudience", .parent = self.get()}});
        label->setScale(0.1, 0.1);
        // The three tweens run together on different properties (scale, y and alpha), so none
        // disturbs another.
        transition::play(label, TransitionParams{.xScale = 1, .yScale = 1, .time = 250, .easing = eng::easing::outBack});
        transition::play(label, TransitionParams{.y = at.y - 35, .time = 1500, .easing = eng::easing::outQuad});
        transition::play(label, TransitionParams{.alpha = 0, .time = 2000, .delay = 1000});
        removeLater(label, kPopUpLifeMs);
      },
      "ui.room.buttons:syncAudience");
}

// ---------------------------------------------------------------- tints and marks

void AnswerButtons::tint(const std::string& side, int code) {
  auto b = button(code);
  if (!b) return;
  b->setColor("#ffffff");
  // A button that already has a cover keeps it, so when both sides chose the same option the
  // second call adds its mark without restarting the fade.
  if (!b->isCoverShown()) {
    b->fillCover(code == 1 ? kGreen : kRed);
    b->imgCover->setAlpha(0);
    transition::play(b->imgCover, TransitionParams{.alpha = 1, .time = 300, .easing = eng::easing::outQuad});
  }
  showMark(side, code);
  const auto g = findGame();
  // The remaining buttons are dimmed only for the "p1" side and only when the user is playing; a
  // spectator's buttons keep their faces.
  if (side != "p1" || !g || !g->p1 || !g->isPlayer) return;
  for (auto& other : btnAns) {
    // Covered buttons are passed over, so the other side's tint stays visible.
    if (other == b || other->isCoverShown()) continue;
    other->tintFace({0.9, 0.9, 0.9, 1});
    other->setColor("#333");
  }
}

void AnswerButtons::showMark(const std::string& side, int code) {
  // Comes before the code is checked, so the undecided mark disappears even when the code belongs
  // to no button.
  if (auto unknown = mark(side, "unknow")) unknown->setAlpha(0);
  auto b = button(code);
  if (!b) return;
  auto m = mark(side, code == 1 ? "correct" : "wrong");
  if (!m) return;
  // Marks are shared by the four buttons, so the mark is moved to wherever the button stands after
  // shuffling.
  m->setY(b->y());
  fadeTo(m, 1, 100);
}

// Shows that a side has answered without telling whether it was right: blue cover and "unknow"
// mark. The cover is refilled even if one is showing, and `showMark` later takes this mark away.
void AnswerButtons::tintUnknow(const std::string& side, int code) {
  auto b = button(code);
  if (!b) return;
  b->setColor("#ffffff");
  b->fillCover(kBlue);
  b->imgCover->setAlpha(0);
  transition::play(b->imgCover, TransitionParams{.alpha = 1, .time = 300, .easing = eng::easing::outQuad});
  if (auto m = mark(side, "unknow")) {
    m->setY(b->y());
    fadeTo(m, 1, 500, eng::easing::outQuad);
  }
}

// Leaves just the correct button on screen, tinting it green if nobody has covered it yet. The
// wrong and undecided marks fade along with the other buttons, while a "correct" mark stays.
void AnswerButtons::showCorrectAnswer() {
  auto first = button(1);
  if (!first->isCoverShown()) {
    first->setColor("#ffffff");
    first->fillCover(kGreen);
    first->imgCover->setAlpha(0);
    fadeTo(first->imgCover, 1, 500);
  }
  // This changes the buttons' own alpha, which `AnswerButton::show` raises again in the next
  // round.
  for (int i = 2; i <= 4; ++i) fadeTo(button(i), 0, 500);
  for (const char* side : {"p1", "p2"})
    for (const char* kind : {"unknow", "wrong"}) fadeTo(mark(side, kind), 0, 500);
  // Holds the calling task, so whatever follows the call starts after the answer has been on view.
  WAIT(kShowCorrectHoldMs);
}

// ---------------------------------------------------------------- effects

std::shared_ptr<EmitterWidget> AnswerButtons::namedEmitter(const std::string& name, const char* type, double rate,
                                                           double durationMs) {
  // A reference into the map: the first use of a name adds an empty entry, which is then filled.
  // Later calls reuse the widget until it has been removed.
  auto& e = emitters[name];
  if (!e || e->isRemoved()) {
    Json particle = {{"name", type}, {"rate", rate}};
    // A duration of 0 means that none is given, as for "answer_line".
    if (durationMs > 0) particle["duration"] = durationMs;
    e = EMITTER(EmitterOptions{.name = name, .particle = particle, .loop = false, .autoStart = false,
                               .set = {.id = name, .parent = this}});
  }
  return e;
}

// An unknown kind does nothing, and neither does a code without a button, even for the speed
// lines, which do not depend on the button's place.
void AnswerButtons::showButtonEffect(int code, const std::string& kind, const std::string& side) {
  auto b = button(code);
  if (!b) return;
  const auto g = findGame();
  if (kind == "electric") {
    playSound("impact");
    if (imgHitLight) {
      // The light jumps to half strength at the button and fades out.
      imgHitLight->setY(b->y());
      imgHitLight->setAlpha(0.5);
      fadeTo(imgHitLight, 0, 400, eng::easing::inQuad);
    }
    // The scene's emitters stand in the scene: the set's own place is added.
    auto fire = [&](const char* name, double dy) {
      // These emitters are looked up in the library by name; if the scene has not made one, that
      // effect is skipped.
      auto widget = std::dynamic_pointer_cast<EmitterWidget>(eng::Fx::emitterGroup(name));
      if (!widget) return;
      // With the set at y = 100 and the button at 25, an offset of -53 gives 72 in the scene.
      widget->setPosition(x() + b->x(), y() + b->y() + dy);
      widget->start();
    };
    fire("emtAnsElectric", -53);
    if (variant.electricBooster && g && g->booster.score > 0) fire("emtAnsBooster", 0);
  } else if (kind == "flare" || kind == "line") {
    const bool flare = kind == "flare";
    // The side is part of the name, so the two players have separate emitters and their effects
    // can overlap.
    auto e = flare ? namedEmitter("emtAnsFlare_" + side, "answer_flare", 500, 300)
                   : namedEmitter("emtAnsLine_" + side, "answer_line", 1000, 0);
    double ex = 0;
    if (flare && g && !g->isPlayer) ex = side == "p1" ? -50 : 50;  // the live host and the audience
    e->setPosition(ex, b->y());
    e->start();
    std::weak_ptr<EmitterWidget> weak = e;
    // Stopped after 50 ms, which makes the effect a short burst. The widget may have been removed
    // by then, hence the weak reference.
    timer::delay(50, [weak](const eng::TimerEvent&) {
      if (auto w = weak.lock(); w && !w->isRemoved()) w->stop();
    });
  } else if (kind == "speedline") {
    auto lines = IMG(ImgOptions{.image = {.texture = ImgTexture("img/ui/fx_001.png")},
                                .set = {.width = W(), .height = H(), .alpha = 0.2, .id = "imgSpeedline", .parent = this}});
    if (lines) {
      // Cancels the set's own offset: with the set at y = 100 the picture goes to -100 and so
      // stays centred on the screen.
      lines->setY(-y());
      removeLater(lines, 500);
    }
  }
}

// ---------------------------------------------------------------- pop-ups

void AnswerButtons::popUp(const std::string& side, const std::string& text, const char* glow, double rise) {
  // The "correct" mark is the anchor even while it is unseen; its height is the one `showMark`
  // last gave it. With the mark at x = -88 the text begins at -118, as the label is anchored by
  // its left edge.
  auto anchor = mark(side, "correct");
  const double x0 = (anchor ? anchor->x() : 0) - 30, y0 = (anchor ? anchor->y() : 0) - 15;
  auto label = GLOW_LABEL({.text = text,
                           .fontSize = 15,
                           .glowColor = std::string(glow),
                           .set = {.anchor = eng::Point{0, 0.5}, .x = x0, .y = y0, .parent = this}});
  label->setScale(0.1, 0.1);
  label->setRotation(90);
  // The label turns upright while it grows, and it rises and fades in separate tweens, so these
  // can overlap.
  transition::play(label, TransitionParams{.xScale = 1, .yScale = 1, .rotation = 0, .time = 250, .easing = eng::easing::outBack});
  transition::play(label, TransitionParams{.y = y0 - rise, .time = 1500, .easing = eng::easing::outQuad});
  transition::play(label, TransitionParams{.alpha = 0, .time = 2000, .delay = 1000});
  removeLater(label, kPopUpLifeMs);
}

// Returns true only if a pop-up was started, so the caller can tell whether a following one should
// be `shifted`.
bool AnswerButtons::showSkillPlus(const std::string& side, double percent) {
  const auto g = findGame();
  const auto ds = optionalGlobal<DS>("_DS");
  // Written as a negation so that NaN is turned away along with zero and negative values.
  if (!(percent > 0) || !g || !ds || !g->quiz.is_array()) return false;
  const int round = g->roundNow;
  if (round < 1 || round > static_cast<int>(g->quiz.size())) return false;
  // Rounds count from 1 and the quiz array from 0, hence the range check above.
  const Json& q = g->quiz[static_cast<std::size_t>(round - 1)];
  const double c2id = q.is_object() ? toNumber(q.value("c2id", Json())).value_or(0) : 0;
  const auto subjects = data::skills(*ds);
  // The value is used as an index, so it must be a whole number from 1 to the number of subjects:
  // 2.5 is refused, and so is the 0 that stands for a missing id.
  if (c2id < 1 || c2id > static_cast<double>(subjects.size()) || c2id != std::floor(c2id)) return false;
  const auto& subject = subjects[static_cast<std::size_t>(c2id) - 1];
  if (!subject) return false;
  const std::string text = _(subject->name) + "+" + numberToText(percent) + "%";
  drop(syncSkill);
  std::weak_ptr<eng::DisplayObject> weak = shared_from_this();
  syncSkill = SYNC(
      [weak, side, text] {
        // The task may run after the set has been removed, so it checks before adding a child.
        if (auto self = std::static_pointer_cast<AnswerButtons>(weak.lock()); self && !self->isRemoved())
          self->popUp(side, text, "yellow", 30);
      },
      "ui.room.buttons:syncSkill");
  return true;
}

void AnswerButtons::showBuffPlus(const std::string& side, bool shifted) {
  const auto user = optionalGlobal<User>("_USER");
  // The percentage comes from the local user's record, whichever side the text is shown on;
  // without a record it is 0 and nothing appears.
  const double plus = user && user->hasRecord() ? user->getBuffCompact()[0] : 0;
  if (!(plus > 0)) return;
  const std::string text = _("分數加成+") + numberToText(plus) + "%";
  drop(syncBuff);
  std::weak_ptr<eng::DisplayObject> weak = shared_from_this();
  syncBuff = SYNC(
      [weak, side, text, shifted] {
        // A shifted pop-up starts 500 ms later and rises 20 instead of 30, so it stays below the
        // one shown before it.
        if (shifted) WAIT(500);
        if (auto self = std::static_pointer_cast<AnswerButtons>(weak.lock()); self && !self->isRemoved())
          self->popUp(side, text, "purple", shifted ? 20 : 30);
      },
      "ui.room.buttons:syncBuff");
}

void AnswerButtons::showBoosterPlus(const std::string& side, bool shifted) {
  const auto g = findGame();
  if (!g || g->booster.score < 1) return;
  drop(syncCraft);
  std::weak_ptr<eng::DisplayObject> weak = shared_from_this();
  // The text is translated here and copied into the task, so the task does not read `variant`
  // later.
  const std::string text = _(variant.boosterPlus);
  syncCraft = SYNC(
      [weak, side, shifted, text] {
        if (shifted) WAIT(500);
        if (auto self = std::static_pointer_cast<AnswerButtons>(weak.lock()); self && !self->isRemoved())
          self->popUp(side, text, "purple", shifted ? 20 : 30);
      },
      "ui.room.buttons:syncCraft");
}

// ---------------------------------------------------------------- removal

void AnswerButtons::onFinalize() {
  // Cancelling comes first, so that no pending task is left to add labels to a set being taken
  // apart.
  for (TaskRef* t : {&syncHit, &syncCraft, &syncSkill, &syncBuff, &syncAudience}) drop(*t);
  // Covers the emitters made by `namedEmitter`; those that `showButtonEffect` finds by name in the
  // scene are not touched.
  for (auto& [name, widget] : emitters)
    if (widget && !widget->isRemoved()) widget->removeSelf();
  emitters.clear();
}

void registerRoomButtonsModule() {
  registerGaugePlacedModule<AnswerButtons>(kModule, "buttons", [] {
    // The sound names double as file names, "hit" becoming "audio/hit.mp3", so a name added to
    // `kSounds` needs a matching file.
    for (const char* s : kSounds) AUDIO().setPath("sound", s, std::string("audio/") + s + ".mp3", true);
  });
}

}  // namespace morvane
