// `_IMG`: an image from a texture of the resource cache, a frame of an image sheet or a file, or a
// holder group whose image can be swapped in place (`dynamic`).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/display/group.hpp"
#include "engine/display/image.hpp"
#include "lib/_R.hpp"
#include "lib/display.hpp"

namespace morvane {

// A texture by path; without its own `dir` the source's `dir` (default "res") applies.
struct ImgTexture {
  std::string path;
  std::optional<std::string> dir = {};
  ImgTexture(const char* p) : path(p) {}
  ImgTexture(std::string p, std::optional<std::string> d = std::nullopt) : path(std::move(p)), dir(std::move(d)) {}
};

// Where an image comes from, tried in this order: `texture`, then `sheet` (an image sheet, or the
// name of a sheet the resource cache has built), then `path` (else `file`) loaded directly from
// `dir` (default the resource directory). With none of them no image is made.
struct ImgSource {
  std::optional<ImgTexture> texture = {};
  std::optional<std::string> dir = {};  // "res", "doc", "tmp", "url"
  std::shared_ptr<const eng::ImageSheet> sheet = {};
  std::optional<std::string> sheetName = {};
  std::optional<int> sheetIdx = {}, idx = {};  // 1-based frame, default 1
  std::optional<std::string> path = {}, file = {};
};

struct ImgOptions {
  ImgSource image = {};
  bool dynamic = false;  // return a holder whose image setImg replaces
  // The rest. In a holder the look keys (tint, fill, fillColor, effect, border) go to the image,
  // everything else to the holder.
  SetOptions set = {};
};

// An image drawn from a cached texture: it holds one reference of the cache and gives it back once,
// when it is removed.
class TextureImage : public eng::Image, public HasFinalize {
 public:
  TextureImage(const std::shared_ptr<eng::Texture>& texture, TextureRef ref)
      : eng::Image(texture), ref_(std::move(ref)) {}
  const TextureRef& ref() const { return ref_; }
  void finalize() override;

 private:
  TextureRef ref_;
  bool released_ = false;
};

// The holder of a dynamic image: its only child is the current image (or nothing).
class ImgHolder : public eng::Group {
 public:
  eng::DisplayPtr img() const { return img_.lock(); }
  // Removes the current image; without a source the holder stays empty and null is returned;
  // otherwise the image made from the source (null when none could be made) with the look options.
  eng::DisplayPtr setImg();
  eng::DisplayPtr setImg(const std::string& path);
  eng::DisplayPtr setImg(const ImgSource& source, SetOptions look = {});

 private:
  eng::DisplayWeak img_;
};

// The image, the holder (`dynamic`), or null when no image could be made.
eng::DisplayPtr IMG(ImgOptions options);
eng::DisplayPtr IMG(const std::string& path);  // {path = text}
// Only the image: null when none can be made. A name in "doc", "tmp" or "url" that is absolute or
// has a ".." segment is refused.
eng::DisplayPtr makeImage(const ImgSource& source);

// Data form: texture (a path or {path, dir}), dir, sheet (a name), sheetIdx, idx, path, file,
// dynamic; the rest through `set`.
eng::DisplayPtr IMG(const Json& options, eng::Group* parent);
ImgSource imgSourceFromJson(const Json& options);

}  // namespace morvane
