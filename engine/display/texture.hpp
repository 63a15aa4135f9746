// Textures: image files decoded at once into the engine's store and shared by path. A path's pixels
// stay while a loader holds a handle it has not released or an image shows them; then they are
// freed and every renderer is told to drop its copies of that path.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/render/surface.hpp"

namespace eng {

class Texture {
 public:
  // Decodes `file` under `baseDir` ("" = the file as given) now, or shares the pixels already held
  // for that path; null when the file cannot be loaded.
  static std::shared_ptr<Texture> load(const std::string& file, const std::string& baseDir);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // Gives the loader's hold back (once; later calls do nothing). Images made from the texture
  // keep its pixels until they are removed.
  void release();
  bool released() const { return released_; }
  const std::string& filename() const { return file_; }
  const std::string& baseDir() const { return baseDir_; }
  std::string path() const;
  int pixelWidth() const { return width_; }
  int pixelHeight() const { return height_; }

 private:
  Texture(std::string file, std::string baseDir, int w, int h);
  std::string file_, baseDir_;
  int width_ = 0, height_ = 0;
  bool released_ = false;
  std::weak_ptr<void> store_;  // the engine's store, gone with its engine
};

// Bytes of pixels the current engine's texture store holds.
std::size_t textureMemoryBytes();

// The pixels held for a path, or null. Renderers draw textures from here.
SharedSurface texturePixels(const std::string& path);

// Takes and gives back one hold on a stored path (images showing a texture); false when the path
// is not held.
bool holdTexturePixels(const std::string& path);
void dropTexturePixels(const std::string& path);

// Called with a path whose pixels were just freed. Returns an id for removeTextureEvictionListener.
ListenerId onTextureEvicted(std::function<void(const std::string& path)> fn);
void removeTextureEvictionListener(ListenerId id);

}  // namespace eng
