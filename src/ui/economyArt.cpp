/*
 * Helpers for drawing prices and goods: TexturePins keeps a set of textures loaded until
 * release(), and the free functions place icons and amounts by an edge and the vertical centre, so
 * that a row can be laid out from left to right with drawnWidth().
 */
#include "src/ui/economyArt.hpp"

#include "engine/display/image.hpp"
#include "engine/display/shapes.hpp"
#include "lib/_R.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/vantleEx.hpp"

namespace morvane::economy {

namespace {

// The size a picture that cannot be read is given, before its scale.
constexpr double kMissingSide = 48;

}  // namespace

void TexturePins::pin(const std::string& path) {
  if (path.empty() || !globals().peek("_R")) return;
  // Each path is held once however often it is asked for, which lets release() give back exactly
  // one hold per entry.
  for (const std::string& p : paths_)
    if (p == path) return;
  if (R().preloadTexture(path).first) paths_.push_back(path);
}

void TexturePins::pinDescription(const Json& d) {
  if (d.is_object()) {
    if (d.contains("texture") && d["texture"].is_string()) pin(d["texture"].get<std::string>());
    // Goes down into nested objects and arrays: {"texture": "a.png", "list": [{"texture":
    // "b.png"}]} pins both pictures.
    for (const auto& [key, value] : d.items())
      if (value.is_structured()) pinDescription(value);
  } else if (d.is_array()) {
    for (const Json& e : d) pinDescription(e);
  }
}

void TexturePins::release() {
  if (globals().peek("_R"))
    for (const std::string& p : paths_) R().releaseTexture(p);
  paths_.clear();
}

// The absolute value serves mirrored objects: 48 wide at a scale of -0.5 is drawn 24 wide.
double drawnWidth(const eng::DisplayObject& object) { return object.width() * std::abs(object.xScale()); }

eng::DisplayPtr iconAt(eng::Group& parent, const std::string& path, double scale, double left, double y) {
  eng::DisplayPtr img = IMG(ImgOptions{.image = {.texture = ImgTexture(path)}, .set = {.parent = nullptr}});
  if (!img) {
    auto box = std::make_shared<eng::Rect>(kMissingSide, kMissingSide);
    box->setFillColor({1, 1, 1, 0.25});
    img = box;
  }
  img->setScale(scale, scale);
  img->setAnchor(0, 0.5);
  img->setPosition(left, y);
  parent.insert(img);
  return img;
}

std::shared_ptr<BitmapLabel> amountAt(eng::Group& parent, const std::string& text, double size, double left,
                                      const std::string& align, ColorValue color) {
  auto label = BITMAP_LABEL({.text = text, .font = "number", .fontSize = size, .align = align, .color = std::move(color),
                             .set = {.parent = nullptr}});
  // With "right" the text ends at `left` instead of starting there.
  label->setAnchor(align == "right" ? 1 : 0, 0.5);
  label->setX(left);
  parent.insert(label);
  return label;
}

}  // namespace morvane::economy
