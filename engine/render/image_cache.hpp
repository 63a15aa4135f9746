// Decoded images by path, kept for reuse. An absent or undecodable file gives a labelled placeholder
// (marked as such) so that screens keep their layout; it is never an error.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

#include "engine/render/surface.hpp"
#include "engine/render/text_layout.hpp"

namespace eng {

struct DecodedImage {
  SharedSurface surface;
  int width = 0;   // pixels of the file (or of the placeholder)
  int height = 0;
  bool placeholder = false;
};

class ImageCache {
 public:
  // Size of the placeholder for a missing image when the caller knows no better.
  static constexpr int kPlaceholderSize = 100;

  explicit ImageCache(TextLayoutCache& text) : text_(text) {}

  // The image at `path`. A missing file's placeholder is `hintWidth` x `hintHeight` when given.
  const DecodedImage& get(const std::string& path, int hintWidth = 0, int hintHeight = 0);
  // Size of the image at `path` (decoded into the cache); false when the file is absent or damaged,
  // and then the default placeholder size is given.
  bool size(const std::string& path, int& width, int& height);
  void clear() {
    images_.clear();
    placeholders_.clear();
  }
  // Forgets the decoded file and the placeholders of `path`.
  void evict(const std::string& path);
  bool holds(const std::string& path) const;
  std::size_t size() const { return images_.size(); }  // decoded files
  std::size_t bytes() const;  // pixel memory held, for the texture-memory figure

 private:
  const DecodedImage* decoded(const std::string& path);  // null when the file gives no image

  TextLayoutCache& text_;
  std::unordered_map<std::string, DecodedImage> images_;
  std::unordered_map<std::string, DecodedImage> placeholders_;
};

// The base name of a path ("img/launch.jpg" gives "launch.jpg").
std::string baseName(const std::string& path);

}  // namespace eng
