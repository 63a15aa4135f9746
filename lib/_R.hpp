// `_R`: the process-wide cache of shared graphics resources. Textures are shared by reference
// count per directory code and path, image sheets are built once per name on a cached texture,
// particle types are registered once per name. `preloadAll` walks a resource manifest.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/display/image.hpp"
#include "engine/display/texture.hpp"
#include "lib/base.hpp"

namespace morvane {

// Where a texture lies {path, dir}; a manifest names it as a path or {"path", "dir"}.
struct TextureRef {
  std::string path;
  std::string dir = "res";
  static TextureRef fromJson(const Json& ref);
};

struct TextureEntry {
  int count = 0;  // 1 or more while the entry exists
  std::shared_ptr<eng::Texture> texture;
};

// A sheet definition: `sheet` holds the image (`path` or `texture`, `dir` default "res") and the
// frames ("frames": [{x, y, width, height}], or "width", "height" and "numFrames"); `seq` the
// sprite sequences ([{name, start, count, frames, time, loopCount}]); `preload` (manifests only).
using SheetEntry = Json;

class ResourceCache {
 public:
  std::map<std::string, std::map<std::string, TextureEntry>> texture;  // dir code -> path -> entry
  std::map<std::string, SheetEntry> sheet;
  std::map<std::string, std::shared_ptr<const eng::ImageSheet>> sheetImg;
  std::set<std::string> particle;

  // One reference: (texture, count); (nothing, 1) and no entry when the file cannot be loaded.
  std::pair<std::shared_ptr<eng::Texture>, int> preloadTexture(const std::string& path, const std::string& dir = "res");
  std::pair<std::shared_ptr<eng::Texture>, int> preloadTexture(const TextureRef& ref);
  std::shared_ptr<eng::Texture> getTexture(const std::string& path, const std::string& dir = "res") const;
  std::shared_ptr<eng::Texture> getTexture(const TextureRef& ref) const;
  void releaseTexture(const std::string& path, const std::string& dir = "res");

  void preloadFont(const std::string& font);
  void preloadBitmapFont(const std::string& font);

  // Raises without a definition, and "無法載入 sheet: " + name when its image cannot be loaded.
  std::shared_ptr<const eng::ImageSheet> preloadSheet(const std::string& name,
                                                      const std::optional<Json>& options = std::nullopt,
                                                      const std::optional<Json>& seq = std::nullopt);
  void releaseSheet(const std::string& name);
  // `definition` is a particle property record; a built `imageSheet` name becomes that sheet.
  void preloadParticle(const std::string& name, const Json& definition);

  // Walks the manifest's sections in a fixed order; the callback gets (total, done) after each
  // entry. The `texture` section is consumed.
  void preloadAll(Json& manifest, const std::function<void(int total, int done)>& progress = {});

 private:
  std::map<std::string, TextureRef> sheetTexture_;  // the reference each built sheet holds
};

// The sprite sequences of a sheet definition's `seq`.
std::vector<eng::SpriteSequence> sheetSequences(const Json& seq);

// Loads the module: declares `_R` and installs the particle and bitmap-font hooks.
ResourceCache& loadR();
ResourceCache& R();

}  // namespace morvane
