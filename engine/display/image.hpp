// Images, image sheets and sprites.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/display_object.hpp"

namespace eng {

// Joins a base directory and a file name ("" base = the file as given).
std::string joinPath(const std::string& baseDir, const std::string& file);

class ImageSheet;
class Texture;
struct SheetFrame {
  double x = 0, y = 0, width = 0, height = 0;  // pixels of the sheet's image
  bool operator==(const SheetFrame&) const = default;
};

// A bitmap from a file, from a texture of the store, or one frame of a sheet. When a file cannot
// be read the image still exists with a placeholder size (the one the caller gives, else 100 × 100)
// and found() is false; the renderer draws it as a labelled placeholder. Width and height are
// settable; the natural size stays.
class Image : public DisplayObject {
 public:
  static constexpr double kPlaceholderSize = 100;
  Image(std::string file, std::string baseDir, std::optional<Size> placeholder = std::nullopt);
  // Shows the texture's pixels and holds them until the image is removed, whether or not the
  // loader releases its handle first. A null texture is a programming error (std::invalid_argument).
  explicit Image(const std::shared_ptr<Texture>& texture);
  // Frame `frameIndex1` (1-based) of the sheet at the frame's size. A frame out of range is a
  // programming error (std::out_of_range): callers check frameCount() first.
  Image(const std::shared_ptr<const ImageSheet>& sheet, int frameIndex1);
  ~Image() override;
  DisplayKind kind() const override { return DisplayKind::Image; }
  const std::string& file() const { return file_; }
  const std::string& baseDir() const { return baseDir_; }
  std::string path() const { return joinPath(baseDir_, file_); }
  bool found() const { return found_; }
  Size naturalSize() const { return natural_; }
  // The part of the picture shown: a sheet frame, or nothing for the whole picture.
  const std::optional<SheetFrame>& sourceFrame() const { return frame_; }

 protected:
  void onFinalize() override;

 private:
  void dropHold();
  std::string file_, baseDir_;
  bool found_ = false;
  bool holdsTexture_ = false;
  Size natural_;
  std::optional<SheetFrame> frame_;
};

// Frames cut from one image: listed, or a grid of equal frames read left to right, top to bottom.
class ImageSheet {
 public:
  ImageSheet(std::string file, std::string baseDir, std::vector<SheetFrame> frames);
  // `count` frames of w × h; the columns follow from the image's width (one row when unreadable).
  ImageSheet(std::string file, std::string baseDir, double w, double h, int count);
  const std::string& file() const { return file_; }
  const std::string& baseDir() const { return baseDir_; }
  std::string path() const { return joinPath(baseDir_, file_); }
  int frameCount() const { return static_cast<int>(frames_.size()); }
  const std::vector<SheetFrame>& frames() const { return frames_; }
  // 1-based; a frame out of range gives an empty frame.
  SheetFrame frame(int index1) const;

 private:
  std::string file_, baseDir_;
  std::vector<SheetFrame> frames_;
};

// A named run of sheet frames: `start` and `count` (1-based, consecutive) or explicit `frames`;
// `timeMs` for the whole run (0 = one frame per engine frame); loopCount 0 = for ever.
struct SpriteSequence {
  std::string name = {};
  int start = 1;
  int count = 1;
  std::vector<int> frames = {};
  double timeMs = 0;
  int loopCount = 0;
  int length() const { return frames.empty() ? count : static_cast<int>(frames.size()); }
  int sheetFrame(int frameInSequence1) const;
};

// Shows one frame of a sheet; when playing, the frame advances with the engine's frame clock.
class Sprite : public DisplayObject {
 public:
  Sprite(std::shared_ptr<const ImageSheet> sheet, std::vector<SpriteSequence> sequences);
  DisplayKind kind() const override { return DisplayKind::Sprite; }
  const std::shared_ptr<const ImageSheet>& sheet() const { return sheet_; }
  const std::vector<SpriteSequence>& sequences() const { return sequences_; }

  void play();
  void pause();
  bool isPlaying() const { return playing_; }
  // Switches to the named sequence at its first frame, paused; an unknown name is ignored.
  void setSequence(const std::string& name);
  const std::string& sequence() const;
  int frame() const { return frame_; }  // 1-based in the current sequence
  void setFrame(int frame1);            // clamped to the sequence
  int sheetFrame() const;               // 1-based frame of the sheet shown now
  // Moves the animation to the frame clock time `nowMs`; the stage service calls it every frame.
  void advanceTo(double nowMs);

 private:
  const SpriteSequence* current() const;
  void showFrame(int frame1);
  std::shared_ptr<const ImageSheet> sheet_;
  std::vector<SpriteSequence> sequences_;
  std::size_t seq_ = 0;
  int frame_ = 1;
  bool playing_ = false;
  double playStartMs_ = 0;
  int playStartFrame_ = 1;
};

}  // namespace eng
