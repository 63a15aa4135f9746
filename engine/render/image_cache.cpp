#include "engine/render/image_cache.hpp"

#include "engine/render/image_io.hpp"
#include "engine/render/placeholder.hpp"

namespace eng {

std::string baseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

const DecodedImage& ImageCache::get(const std::string& path, int hintWidth, int hintHeight) {
  if (auto it = images_.find(path); it != images_.end()) return it->second;
  DecodedImage img;
  if (Surface s = decodeImageFile(path)) {
    img.width = cairo_image_surface_get_width(s.get());
    img.height = cairo_image_surface_get_height(s.get());
    img.surface = share(std::move(s));
  } else {
    img.width = hintWidth > 0 ? hintWidth : kPlaceholderSize;
    img.height = hintHeight > 0 ? hintHeight : kPlaceholderSize;
    img.surface = share(drawPlaceholder(text_, baseName(path), img.width, img.height));
    img.placeholder = true;
  }
  return images_.emplace(path, std::move(img)).first->second;
}

bool ImageCache::size(const std::string& path, int& width, int& height) {
  const DecodedImage& img = get(path);
  width = img.width;
  height = img.height;
  return !img.placeholder;
}

std::size_t ImageCache::bytes() const {
  std::size_t n = 0;
  for (const auto& [path, img] : images_) n += std::size_t(img.width) * img.height * 4;
  return n;
}

}  // namespace eng
