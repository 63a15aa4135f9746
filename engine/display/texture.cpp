/*
 * Keeps one decoded copy of an image per joined path and counts the holds on it. Texture::load
 * decodes on a path's first request and takes a hold, as holdTexturePixels does for pixels already
 * stored. Handles and dropTexturePixels give holds back through TextureStore::drop, which frees
 * the pixels at the last one and then tells the eviction listeners. Handles reach their own store
 * through a weak pointer, while the free functions use the current engine's store.
 */
#include "engine/display/texture.hpp"

#include <unordered_map>

#include "engine/display/image.hpp"
#include "engine/render/image_io.hpp"

namespace eng {

namespace {

// One engine's decoded textures: per path the pixels and the number of holds on them (unreleased
// loader handles and images showing them).
struct TextureStore {
  struct Entry {
    SharedSurface pixels;
    int width = 0, height = 0;
    int holds = 0;
  };
  std::unordered_map<std::string, Entry> entries;
  std::size_t bytes = 0;
  CallbackList<const std::string&> evicted;

  void drop(const std::string& path) {
    auto it = entries.find(path);
    // The decrement sits in the test: with two holds the first drop leaves 1 and returns, the
    // second reaches 0 and frees.
    if (it == entries.end() || --it->second.holds > 0) return;
    bytes -= std::size_t(it->second.width) * it->second.height * 4;
    entries.erase(it);
    // Runs after the erase, so a listener that asks texturePixels for this path gets null.
    evicted.dispatch([&](auto& fn) { fn(path); });
  }
};

struct TextureStoreSlot {
  explicit TextureStoreSlot(Engine&) {}
  std::shared_ptr<TextureStore> store = std::make_shared<TextureStore>();
};

TextureStore& store() { return *engine().service<TextureStoreSlot>().store; }

}  // namespace

Texture::Texture(std::string file, std::string baseDir, int w, int h)
    : file_(std::move(file)), baseDir_(std::move(baseDir)), width_(w), height_(h) {}

Texture::~Texture() { release(); }

std::string Texture::path() const { return joinPath(baseDir_, file_); }

std::shared_ptr<Texture> Texture::load(const std::string& file, const std::string& baseDir) {
  auto& slot = engine().service<TextureStoreSlot>();
  TextureStore& s = *slot.store;
  const std::string path = joinPath(baseDir, file);
  auto it = s.entries.find(path);
  if (it == s.entries.end()) {
    Surface decoded = decodeImageFile(path);
    // A failed decode stores nothing, so a later load tries the file again.
    if (!decoded) return nullptr;
    TextureStore::Entry e;
    e.width = cairo_image_surface_get_width(decoded.get());
    e.height = cairo_image_surface_get_height(decoded.get());
    e.pixels = share(std::move(decoded));
    s.bytes += std::size_t(e.width) * e.height * 4;
    it = s.entries.emplace(path, std::move(e)).first;
  }
  // A fresh entry starts at 0, so this makes its first hold.
  ++it->second.holds;
  std::shared_ptr<Texture> t(new Texture(file, baseDir, it->second.width, it->second.height));
  t->store_ = slot.store;
  return t;
}

void Texture::release() {
  if (released_) return;
  released_ = true;
  // The lock fails once the engine's store is gone, and the handle then has nothing to give back.
  if (auto s = store_.lock()) static_cast<TextureStore*>(s.get())->drop(path());
}

std::size_t textureMemoryBytes() { return store().bytes; }

SharedSurface texturePixels(const std::string& path) {
  if (!hasEngine()) return nullptr;
  auto& entries = store().entries;
  auto it = entries.find(path);
  return it == entries.end() ? nullptr : it->second.pixels;
}

bool holdTexturePixels(const std::string& path) {
  auto& entries = store().entries;
  auto it = entries.find(path);
  if (it == entries.end()) return false;
  ++it->second.holds;
  return true;
}

void dropTexturePixels(const std::string& path) {
  if (hasEngine()) store().drop(path);
}

ListenerId onTextureEvicted(std::function<void(const std::string&)> fn) { return store().evicted.add(std::move(fn)); }

void removeTextureEvictionListener(ListenerId id) {
  if (hasEngine()) store().evicted.remove(id);
}

}  // namespace eng
