// What the display objects of one engine share: the change counter, the screen areas the renderer
// must draw again, the text measurer, the image-size reader and the sprites that are playing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/types.hpp"

namespace eng {

class Sprite;
class DisplayObject;

enum class TextAlign { Left, Center, Right };

// What a text measurer is given.
struct TextStyle {
  std::string text = {};
  std::string font = {};
  double size = 14;
  double wrapWidth = 0;  // 0 = one line per "\n"
  TextAlign align = TextAlign::Left;
};

// Measures a text in content units. The renderer installs one backed by real fonts.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual Size measure(const TextStyle& style) const = 0;
};

// Deterministic metrics for headless runs and tests: a wide (CJK, full-width) character is `size`
// wide, any other 0.55 × size; lines are 1.2 × size high; wrapping breaks before the character that
// would pass the wrap width, and a wrapped text is as wide as the wrap width.
class FakeTextMeasurer : public TextMeasurer {
 public:
  Size measure(const TextStyle& style) const override;
};

// Natural size of an image file, or nothing when it cannot be read.
using ImageSizeReader = std::function<std::optional<Size>(const std::string& path)>;

// Reads the size from a PNG or JPEG header.
std::optional<Size> readImageHeaderSize(const std::string& path);

// Screen areas changed since the renderer last took them, in content units (the stage's parent
// space: the content area's top left is 0, 0). `all` when a change cannot be bounded. Objects
// that changed and show are listed once: where they end up is measured when the damage is taken.
struct Damage {
  std::vector<Bounds> areas;
  std::vector<std::weak_ptr<DisplayObject>> changed;
  bool all = false;
  void add(const Bounds& b);
};

struct DisplayContext {
  std::uint64_t version = 0;  // bumped by every change of any display object
  Damage damage;              // what the changes since the last frame drew over
  std::uint64_t frame = 1;    // the renderer's frame; objects changed in it are stamped with it
  std::shared_ptr<const TextMeasurer> measurer = std::make_shared<FakeTextMeasurer>();
  std::uint64_t measurerGeneration = 1;  // bumped when the measurer is replaced
  ImageSizeReader imageSize = readImageHeaderSize;
  std::vector<std::weak_ptr<Sprite>> playing;  // advanced once a frame by the stage service
  std::int64_t liveObjects = 0;  // display objects made and not yet destroyed
};

// The current engine's context; null when no engine exists (objects then keep no counter).
std::shared_ptr<DisplayContext> currentDisplayContext();

// Hooks for the renderer; they apply to the current engine.
void setTextMeasurer(std::shared_ptr<const TextMeasurer> measurer);  // null restores the fake
void setImageSizeReader(ImageSizeReader reader);                     // empty restores the header reader
std::uint64_t displayVersion();
// Display objects of the current engine that exist (made and not yet destroyed), for leak checks.
std::int64_t liveDisplayObjectCount();

}  // namespace eng
