#include "engine/render/image_cache.hpp"

#include "engine/render/image_io.hpp"
#include "engine/render/placeholder.hpp"

namespace eng {

std::string baseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

const DecodedImage* ImageCache::decoded(const std::string& path) {
  if (auto it = images_.find(path); it != images_.end()) return &it->second;
  Surface s = decodeImageFile(path);
  if (!s) return nullptr;
  DecodedImage img;
  img.width = cairo_image_surface_get_width(s.get());
  img.height = cairo_image_surface_get_height(s.get());
  img.surface = share(std::move(s));
  // Rehashing does not move map elements, so the pointer holds until evict or clear removes the
  // entry.
  return &images_.emplace(path, std::move(img)).first->second;
}

const DecodedImage& ImageCache::get(const std::string& path, int hintWidth, int hintHeight) {
  if (const DecodedImage* img = decoded(path)) return *img;
  // Placeholders are kept by path and size: one missing file may be shown at several sizes.
  const int w = hintWidth > 0 ? hintWidth : kPlaceholderSize;
  const int h = hintHeight > 0 ? hintHeight : kPlaceholderSize;
  // For example "a.png" at 40 by 30 gives "a.png", the separator, then "40x30".
  const std::string key = path + '\x1f' + std::to_string(w) + 'x' + std::to_string(h);
  if (auto it = placeholders_.find(key); it != placeholders_.end()) return it->second;
  DecodedImage img;
  img.width = w;
  img.height = h;
  img.surface = share(drawPlaceholder(text_, baseName(path), w, h));
  img.placeholder = true;
  return placeholders_.emplace(key, std::move(img)).first->second;
}

bool ImageCache::size(const std::string& path, int& width, int& height) {
  if (const DecodedImage* img = decoded(path)) {
    width = img->width;
    height = img->height;
    return true;
  }
  // No placeholder is drawn or stored here.
  width = height = kPlaceholderSize;
  return false;
}

void ImageCache::evict(const std::string& path) {
  images_.erase(path);
  std::erase_if(placeholders_, [&](const auto& kv) {
    // The separator must follow the path, so evicting "a.png" leaves "a.png2" alone.
    return kv.first.size() > path.size() && kv.first.compare(0, path.size(), path) == 0 && kv.first[path.size()] == '\x1f';
  });
}

// True also when only a placeholder exists for the path.
bool ImageCache::holds(const std::string& path) const {
  if (images_.count(path)) return true;
  for (const auto& kv : placeholders_)
    if (kv.first.size() > path.size() && kv.first.compare(0, path.size(), path) == 0 && kv.first[path.size()] == '\x1f')
      return true;
  return false;
}

std::size_t ImageCache::bytes() const {
  std::size_t n = 0;
  for (const auto* map : {&images_, &placeholders_})
    for (const auto& [path, img] : *map) n += std::size_t(img.width) * img.height * 4;
  return n;
}

}  // namespace eng
