/*
 * Sizes pictures, cuts them into numbered frames and plays runs of those frames. Images and grid
 * sheets ask the display context for a file's size, or read the file's header when there is no
 * context. A sprite maps a frame of its sequence to a frame of the sheet, and showFrame takes the
 * sprite's size from that. Playback stores a start time and a start frame, and advanceTo derives
 * the current frame from them instead of counting calls.
 */
#include "engine/display/image.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

std::string joinPath(const std::string& baseDir, const std::string& file) {
  // A file that starts with "/" ignores the base. Otherwise "img" and "img/" both join with
  // "a.png" to "img/a.png".
  if (baseDir.empty() || (!file.empty() && file.front() == '/')) return file;
  return baseDir.back() == '/' ? baseDir + file : baseDir + "/" + file;
}

namespace {
std::optional<Size> imageSizeOf(const std::shared_ptr<DisplayContext>& ctx, const std::string& path) {
  return ctx ? ctx->imageSize(path) : readImageHeaderSize(path);
}
}  // namespace

// ---------------------------------------------------------------- image

Image::Image(std::string file, std::string baseDir, std::optional<Size> placeholder)
    : file_(std::move(file)), baseDir_(std::move(baseDir)) {
  const auto size = imageSizeOf(context(), path());
  found_ = size.has_value();
  natural_ = size.value_or(placeholder.value_or(Size{kPlaceholderSize, kPlaceholderSize}));
  width_ = natural_.width;
  height_ = natural_.height;
}

// ---------------------------------------------------------------- image sheet

ImageSheet::ImageSheet(std::string file, std::string baseDir, std::vector<SheetFrame> frames)
    : file_(std::move(file)), baseDir_(std::move(baseDir)), frames_(std::move(frames)) {}

ImageSheet::ImageSheet(std::string file, std::string baseDir, double w, double h, int count)
    : file_(std::move(file)), baseDir_(std::move(baseDir)) {
  const auto size = imageSizeOf(currentDisplayContext(), path());
  int columns = std::max(1, count);
  // The 1e-9 keeps a quotient that rounds to just under a whole number from losing a column. A 256
  // wide image with w = 64 gives 4 columns, so i = 5 lands at x = 64, y = h. The lower limit of 1
  // keeps the % and / below from dividing by zero.
  if (size && w > 0) columns = std::max(1, static_cast<int>(std::floor(size->width / w + 1e-9)));
  for (int i = 0; i < count; ++i) frames_.push_back({(i % columns) * w, (i / columns) * h, w, h});
}

SheetFrame ImageSheet::frame(int index1) const {
  if (index1 < 1 || index1 > frameCount()) return {};
  return frames_[index1 - 1];
}

// ---------------------------------------------------------------- sprite

int SpriteSequence::sheetFrame(int f) const {
  // An explicit list wins over start and count. With start 5 and count 4, f = 3 gives sheet frame
  // 7, and f = 9 is clamped to 4 and gives 8.
  if (!frames.empty()) return frames[std::clamp(f, 1, static_cast<int>(frames.size())) - 1];
  return start + std::clamp(f, 1, std::max(1, count)) - 1;
}

Sprite::Sprite(std::shared_ptr<const ImageSheet> sheet, std::vector<SpriteSequence> sequences)
    : sheet_(std::move(sheet)), sequences_(std::move(sequences)) {
  // current() indexes sequences_ without a check, so there must be at least one sequence before
  // showFrame runs.
  if (sequences_.empty()) {
    SpriteSequence all;
    all.name = "default";
    all.count = sheet_ ? std::max(1, sheet_->frameCount()) : 1;
    sequences_.push_back(std::move(all));
  }
  showFrame(1);
}

const SpriteSequence* Sprite::current() const { return &sequences_[seq_]; }

const std::string& Sprite::sequence() const { return current()->name; }

int Sprite::sheetFrame() const { return current()->sheetFrame(frame_); }

void Sprite::showFrame(int frame1) {
  const int next = std::clamp(frame1, 1, std::max(1, current()->length()));
  const SheetFrame f = sheet_ ? sheet_->frame(current()->sheetFrame(next)) : SheetFrame{};
  // The frame's size replaces any width and height set on the sprite before.
  changing([&] {
    frame_ = next;
    width_ = f.width;
    height_ = f.height;
  });
}

void Sprite::play() {
  if (playing_ || isRemoved()) return;
  playing_ = true;
  playStartMs_ = hasEngine() ? engine().nowMs() : 0;
  playStartFrame_ = frame_;
  if (const auto& ctx = context()) {
    // pause() leaves the sprite in the list, so playing again must not add a second entry.
    const bool listed = std::any_of(ctx->playing.begin(), ctx->playing.end(),
                                    [this](const std::weak_ptr<Sprite>& w) { return w.lock().get() == this; });
    if (!listed) ctx->playing.push_back(std::static_pointer_cast<Sprite>(shared_from_this()));
  }
  countChange();
}

void Sprite::pause() {
  if (!playing_) return;
  playing_ = false;
  countChange();
}

void Sprite::setSequence(const std::string& name) {
  for (std::size_t i = 0; i < sequences_.size(); ++i)
    if (sequences_[i].name == name) {
      seq_ = i;
      playing_ = false;
      showFrame(1);
      return;
    }
}

void Sprite::setFrame(int frame1) {
  showFrame(frame1);
  // Restarting the run from the clamped frame lets a playing sprite continue from here; with the
  // old start, the next advanceTo would jump back to the old timeline.
  playStartFrame_ = frame_;
  playStartMs_ = hasEngine() ? engine().nowMs() : 0;
}

void Sprite::advanceTo(double nowMs) {
  if (!playing_) return;
  const SpriteSequence& s = *current();
  const int n = std::max(1, s.length());
  const double perFrame = s.timeMs > 0 ? s.timeMs / n : kFrameMs;
  // With 4 frames in 400 ms, started on frame 2, 250 ms give 2 steps and absolute 3, so frame 4
  // shows. At 300 ms absolute is 4: one loop is over, while an endless run wraps to frame 1.
  const long steps = static_cast<long>(std::floor((nowMs - playStartMs_) / perFrame + 1e-9));
  const long absolute = (playStartFrame_ - 1) + steps;  // frames shown since the run's first frame
  int next;
  if (s.loopCount > 0 && absolute >= static_cast<long>(s.loopCount) * n) {
    next = n;  // the runs are over: rest on the last frame
    playing_ = false;
  } else {
    next = static_cast<int>(absolute % n) + 1;
  }
  if (next != frame_ || !playing_) showFrame(next);
}

}  // namespace eng
