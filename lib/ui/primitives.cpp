/*
 * Builds the kit's basic shapes and sprites in two layers. The typed forms construct the engine
 * object, fill in the default parent and hand the remaining options to set. The data forms read
 * their own keys from the record, pass the rest on without those keys, and call the typed form, so
 * defaults for the parent and errors are handled in one place.
 */
#include "lib/ui/primitives.hpp"

#include <any>

#include "lib/_R.hpp"
#include "lib/ui/kit.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

eng::DisplayPtr RECT(RectOptions options) {
  eng::DisplayPtr shape;
  if (options.corner) shape = std::make_shared<eng::RoundedRect>(1, 1, *options.corner);
  else shape = std::make_shared<eng::Rect>(1, 1);
  defaultParentOf(options.set);
  return set(shape, options.set);
}

std::shared_ptr<eng::RoundedRect> ROUND_RECT(RoundRectOptions options) {
  auto shape = std::make_shared<eng::RoundedRect>(1, 1, options.corner);
  defaultParentOf(options.set);
  return set(shape, std::move(options.set));
}

std::shared_ptr<eng::Circle> CIRCLE(CircleOptions options) {
  auto shape = std::make_shared<eng::Circle>(options.radius);
  defaultParentOf(options.set);
  return set(shape, std::move(options.set));
}

std::shared_ptr<eng::Sprite> SPRITE(SpriteOptions options) {
  if (options.name.empty()) throw ProgrammingError("uiEx", "_SPRITE needs a sheet name");
  ResourceCache& r = R();
  std::shared_ptr<const eng::ImageSheet> sheet;
  if (auto it = r.sheetImg.find(options.name); it != r.sheetImg.end()) sheet = it->second;
  else sheet = r.preloadSheet(options.name);
  if (!sheet) throw ProgrammingError("uiEx", "_SPRITE: no sheet " + options.name);
  // A seq given as null still counts as given: the sheet's own sequences are looked up only when
  // the option is absent.
  Json seq = options.seq ? *options.seq : Json();
  if (!options.seq)
    if (auto it = r.sheet.find(options.name); it != r.sheet.end() && it->second.is_object())
      seq = it->second.value("seq", Json());
  auto sprite = std::make_shared<eng::Sprite>(sheet, sheetSequences(seq));
  defaultParentOf(options.set);
  return set(sprite, std::move(options.set));
}

eng::DisplayPtr RECT(const Json& o, eng::Group* parent) {
  return RECT(RectOptions{.corner = numberOption(o, "corner"), .set = restOptions(o, {"corner"}, parent)});
}
eng::DisplayPtr ROUND_RECT(const Json& o, eng::Group* parent) {
  // The 5 repeats the default of RoundRectOptions, which never applies here because the field is
  // set explicitly; change both together. The radius of CIRCLE below works the same way.
  return ROUND_RECT(RoundRectOptions{.corner = numberOption(o, "corner").value_or(5),
                                     .set = restOptions(o, {"corner"}, parent)});
}
eng::DisplayPtr CIRCLE(const Json& o, eng::Group* parent) {
  return CIRCLE(CircleOptions{.radius = numberOption(o, "radius").value_or(20), .set = restOptions(o, {"radius"}, parent)});
}
eng::DisplayPtr SPRITE(const Json& o, eng::Group* parent) {
  std::optional<Json> seq;
  if (o.is_object() && o.contains("seq")) seq = o["seq"];
  // A missing name becomes an empty text, which the typed form rejects with its error. The img key
  // is removed from the rest without being read.
  return SPRITE(SpriteOptions{.name = textOption(o, "name").value_or(""),
                              .seq = seq,
                              .set = restOptions(o, {"name", "seq", "img"}, parent)});
}

}  // namespace morvane
