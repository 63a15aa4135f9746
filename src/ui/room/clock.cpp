/*
 * Builds and drives a round countdown: rings of segments go dark tick by tick around a number that
 * spins and pops as it changes. Building leaves the clock tiny and transparent until show grows it
 * in, and reset has to run between rounds to relight the rings and lift the stops. Ring sequences,
 * tweens and the pop timer are held in handles, so that a newer tick, a stop, a reset or
 * finalizing can cancel what is still running.
 */
#include "src/ui/room/clock.hpp"

#include <algorithm>

#include "lib/audioEx.hpp"
#include "lib/helpers.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/ext/_SESSION/game_record.hpp"

namespace morvane {

namespace {

constexpr const char* kModule = "src.ui.room.clock";

void drop(TaskRef& task) {
  if (task) task->cancel = true;
  task.reset();
}

void showRing(RoundClock::Ring& ring) {
  for (auto& s : ring)
    if (s) s->setVisible(true);
}

// Segment i (1 to 20) hidden; nothing for one that does not exist.
void hideSegment(RoundClock::Ring& ring, int i) {
  // runDown relies on this range check: in a 10 s round, tick 1 begins at segment 0, and a tick
  // past the total would go beyond 20.
  if (i >= 1 && i <= RoundClock::kSegments)
    if (auto& s = ring[static_cast<std::size_t>(i - 1)]) s->setVisible(false);
}

}  // namespace

void RoundClock::build() {
  auto ring = [this](Ring& r, const char* id, eng::Color tint, bool additive) {
    auto group = std::make_shared<eng::Group>();
    group->setId(id);
    insert(group);
    for (int i = 1; i <= kSegments; ++i) {
      auto s = IMG(ImgOptions{.image = {.texture = ImgTexture("img/ui/room/clock.png")},
                              .set = {.rotation = 18.0 * i, .parent = group.get()}});
      if (!s) continue;
      s->setFillColor(tint);
      if (additive) s->setBlendMode(eng::BlendMode::Add);
      r[static_cast<std::size_t>(i - 1)] = s;
    }
  };
  ring(base, "base", {0.2, 0.2, 0.2, 1}, false);
  ring(p2, "p2", {1, 0.6, 0.4, 1}, true);
  ring(p1, "p1", {0.4, 0.6, 1, 1}, true);
  label = BITMAP_LABEL({.text = std::to_string(timeTotal), .font = "flat", .fontSize = 44, .color = "#ffffff",
                        .set = {.y = -1, .id = "label", .parent = this}});
  emtClock = EMITTER(EmitterOptions{.name = "emtClock",
                                    .particle = Json::array({{{"name", "clock_smok"}, {"rate", 2}},
                                                             {{"name", "clock_beam"}, {"rate", 10}}}),
                                    .autoStart = false,
                                    .set = {.id = "emtClock", .parent = this}});
  setAlpha(0);
  setScale(0.1, 0.1);
  opt.onRelease = [this](eng::TouchEvent&) { tap(); };
}

int RoundClock::lit(const Ring& ring) {
  return static_cast<int>(std::count_if(ring.begin(), ring.end(), [](const eng::DisplayPtr& s) { return s && s->isVisible(); }));
}

void RoundClock::reset(std::optional<int> seconds) {
  // Running sequences go first, or one could hide segments again after the rings are relit below.
  cleanup(true, true);
  if (seconds) timeTotal = *seconds;
  transition::cancel(spin_);
  transition::cancel(pop_);
  timer::cancel(popLater_);
  label->setText(std::to_string(timeTotal));
  label->setRotation(0);
  label->setScale(1, 1);
  isP1Stop = isP2Stop = false;
  showRing(p1);
  showRing(p2);
}

void RoundClock::show() {
  transition::cancel(grow_);
  grow_ = transition::play(shared_from_this(), TransitionParams{.alpha = 1, .xScale = 1, .yScale = 1, .time = 500,
                                                                 .easing = eng::easing::outBack});
  const auto g = findGame();
  if (g && g->booster.time > 0 && emtClock) emtClock->start();
}

void RoundClock::setText(int secondsLeft, bool quiet) {
  if (secondsLeft < 0) return;
  label->setText(std::to_string(secondsLeft));
  if (quiet) return;
  transition::cancel(spin_);
  transition::cancel(pop_);
  timer::cancel(popLater_);
  label->setRotation(0);
  label->setScale(1.6, 1.6);
  spin_ = transition::play(label, TransitionParams{.rotation = 360, .time = 350, .easing = eng::easing::outQuad});
  std::weak_ptr<eng::DisplayObject> weak = label;
  // The pop back to normal size waits out the 350 ms spin. The callback uses `this`, so onFinalize
  // has to cancel the timer.
  popLater_ = timer::delay(350, [this, weak](const eng::TimerEvent&) {
    auto l = weak.lock();
    if (!l || l->isRemoved()) return;
    pop_ = transition::play(l, TransitionParams{.xScale = 1, .yScale = 1, .time = 500, .easing = eng::easing::outBack});
  });
}

void RoundClock::runDown(Ring& ring, bool stopped, TaskRef& sequence, int tick, bool instant) {
  if (stopped) return;
  drop(sequence);
  const int total = std::max(1, timeTotal);
  // The last segment that should be dark after this tick: in a 10 s round, tick 3 gives 3 / 10 *
  // 20 = 6. The total is at least 1 here, so a zero total cannot divide.
  const int n = static_cast<int>(morvane::round(static_cast<double>(tick) / total * kSegments));
  if (instant) {
    for (int i = 1; i <= n; ++i) hideSegment(ring, i);
    return;
  }
  // At least one segment a tick, so rounds longer than 40 s still run down.
  const int s = std::max(1, static_cast<int>(morvane::round(static_cast<double>(kSegments) / total)));
  // Each step waits twice: a 10 s round has s = 2 and w = 200, so its four waits take 800 ms. A 1
  // s round has s = 20, and 500 / 20 - 50 = -25 is raised to 0.
  const double w = std::max(0.0, 500.0 / s - 50);
  std::weak_ptr<eng::DisplayObject> weak = shared_from_this();
  Ring* target = &ring;
  sequence = SYNC(
      [weak, target, n, s, w] {
        for (int j = 1; j <= s; ++j) {
          auto self = weak.lock();
          if (!self || self->isRemoved()) return;
          // Tick 3 of 10 s hides 4, 5, 5, 6: it starts at the previous tick's last segment, in
          // case that sequence was dropped before reaching it.
          hideSegment(*target, n - s + j - 1);
          // Released before the wait so that the task does not keep the clock alive; `target`
          // points into the clock, hence the new check afterwards.
          self.reset();
          WAIT(w);
          if (weak.expired()) return;
          hideSegment(*target, n - s + j);
          WAIT(w);
        }
      },
      "ui.room.clock:runDown");
}

void RoundClock::stop(const std::string& side, int) { stop(side); }

// The flag makes later ticks return early until reset, and segments already hidden stay hidden. A
// side other than p1 or p2 changes nothing.
void RoundClock::stop(const std::string& side) {
  if (side == "p1") {
    isP1Stop = true;
    drop(syncP1);
  } else if (side == "p2") {
    isP2Stop = true;
    drop(syncP2);
  }
}

void RoundClock::stop() {
  stop("p1");
  stop("p2");
}

// Unlike stop, this leaves the stop flags alone, so the next tick may start a new sequence.
void RoundClock::cleanup(bool user, bool rival) {
  if (user) drop(syncP1);
  if (rival) drop(syncP2);
}

void RoundClock::tap() {
  AUDIO().play("sound", "click_3");
  auto scene = storyboard().getScene("room");
  if (auto* room = dynamic_cast<match::RoomScreen*>(scene.get())) room->leave();
}

void RoundClock::onFinalize() {
  cleanup(true, true);
  transition::cancel(spin_);
  transition::cancel(pop_);
  transition::cancel(grow_);
  timer::cancel(popLater_);
  BaseButton::onFinalize();
}

void registerRoomClockModule() { registerClockModule<RoundClock>(kModule); }

}  // namespace morvane
