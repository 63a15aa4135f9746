/*
 * Animates a set of frames with a repeating timer: a beat makes one frame visible and hides the
 * others, and once a sequence is used up another is picked. `beat_` doubles as the running flag,
 * so stop() must null it before start() can work again. The timer callback holds the marks weakly
 * and does nothing once they are removed.
 */
#include "src/ui/room/thinking.hpp"

#include "lib/helpers.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

const std::array<std::vector<int>, 4>& ThinkingMarks::sequences() {
  static const std::array<std::vector<int>, 4> kSequences = {
      std::vector<int>{1, 2, 3, 4}, std::vector<int>{1, 5, 6, 7}, std::vector<int>{8, 9},
      std::vector<int>{11, 12, 11, 12}};
  return kSequences;
}

void ThinkingMarks::pick() {
  // The same sequence may come up twice in a row.
  sequence = static_cast<int>(dice(0, static_cast<std::int64_t>(sequences().size()) - 1));
  next = 0;
}

void ThinkingMarks::step() {
  const std::vector<int>& seq = sequences()[static_cast<std::size_t>(sequence)];
  // For {8, 9} the first beat shows 8, the second 9, the third picks anew with 9 still visible,
  // and the fourth shows the new sequence's first frame.
  if (next >= static_cast<int>(seq.size())) {
    pick();  // this beat shows no new frame
    return;
  }
  const int shown = seq[static_cast<std::size_t>(next++)];
  // Going through all frames also hides one left over from the previous sequence.
  for (int i = 0; i < kFrames; ++i)
    if (frames[static_cast<std::size_t>(i)]) frames[static_cast<std::size_t>(i)]->setVisible(i + 1 == shown);
}

void ThinkingMarks::start() {
  if (isRunning()) return;
  pick();
  setVisible(true);
  setAlpha(0);
  transition::cancel(fade_);
  fade_ = transition::play(shared_from_this(), TransitionParams{.alpha = 1, .time = kFadeMs});
  std::weak_ptr<eng::DisplayObject> weak = shared_from_this();
  beat_ = timer::loop(kBeatMs, [weak](const eng::TimerEvent&) {
    if (auto self = std::static_pointer_cast<ThinkingMarks>(weak.lock()); self && !self->isRemoved()) self->step();
  });
}

void ThinkingMarks::stop() {
  timer::cancel(beat_);
  beat_ = nullptr;
  transition::cancel(fade_);
  fade_ = nullptr;
  setVisible(false);
}

int ThinkingMarks::shownFrame() const {
  // stop() hides the group and leaves the frames' own flags alone, so the group has to be checked
  // first.
  if (!isVisible()) return 0;
  for (int i = 0; i < kFrames; ++i)
    if (frames[static_cast<std::size_t>(i)] && frames[static_cast<std::size_t>(i)]->isVisible()) return i + 1;
  return 0;
}

void ThinkingMarks::onFinalize() {
  timer::cancel(beat_);
  beat_ = nullptr;
  transition::cancel(fade_);
}

void registerThinkingModule() {
  registerModule("src.ui.room.thinking", [] {
    return std::any(UiConstructor([](UiRecord&) -> eng::DisplayPtr {
      auto marks = std::make_shared<ThinkingMarks>();
      for (int i = 0; i < ThinkingMarks::kFrames; ++i) {
        const std::string path = "img/icon/think/" + std::to_string(i + 1) + ".png";
        marks->frames[static_cast<std::size_t>(i)] =
            IMG(ImgOptions{.image = {.texture = ImgTexture(path)},
                           .set = {.wh = ThinkingMarks::kFrameSize, .isVisible = false, .parent = marks.get()}});
      }
      marks->setVisible(false);
      return marks;
    }));
  });
}

}  // namespace morvane
