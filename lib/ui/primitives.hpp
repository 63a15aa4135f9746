// The kit's primitive shapes: rectangles (plain or rounded), rounded rectangles, circles and
// sprites from the resource cache's sheets. Each takes its own options and the rest of the record
// goes through `set` (parent default: the active scene, else the manager's root).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/display/image.hpp"
#include "engine/display/shapes.hpp"
#include "lib/display.hpp"

namespace morvane {

struct RectOptions {
  std::optional<double> corner = {};  // when present (0 too) the rectangle is rounded
  SetOptions set = {};
};
struct RoundRectOptions {
  double corner = 5;
  SetOptions set = {};
};
struct CircleOptions {
  double radius = 20;
  SetOptions set = {};
};
struct SpriteOptions {
  std::string name = {};      // a sheet of the resource cache; required
  std::optional<Json> seq = {};  // replaces the sheet's sequences
  SetOptions set = {};
};

// 1 × 1 at (0, 0), then sized by `set`.
eng::DisplayPtr RECT(RectOptions options = {});
std::shared_ptr<eng::RoundedRect> ROUND_RECT(RoundRectOptions options = {});
std::shared_ptr<eng::Circle> CIRCLE(CircleOptions options = {});
// Not started. Without `name` (or a sheet that cannot be built) a programming error.
std::shared_ptr<eng::Sprite> SPRITE(SpriteOptions options);

// Data forms.
eng::DisplayPtr RECT(const Json& options, eng::Group* parent);
eng::DisplayPtr ROUND_RECT(const Json& options, eng::Group* parent);
eng::DisplayPtr CIRCLE(const Json& options, eng::Group* parent);
eng::DisplayPtr SPRITE(const Json& options, eng::Group* parent);

}  // namespace morvane
