/*
 * Builds the launch picture and keeps one shared copy of it in state that belongs to the current
 * engine. Both ways through create go to make, which loads, places and scales the picture; only
 * the way without a parent remembers the result. Removing the shared copy lets the next such call
 * make a fresh one, while the measured scale stays.
 */
#include "lib/launchImage.hpp"

#include <algorithm>

#include "engine/core/device.hpp"
#include "engine/core/engine.hpp"
#include "engine/io/files.hpp"

namespace morvane::launchImage {

namespace {

// The module's state, one per run (per engine).
struct State {
  explicit State(eng::Engine&) {}
  std::shared_ptr<eng::Image> shared;
  double xScale = 0, yScale = 0;  // fixed by the first image
};

State& state() { return eng::engine().service<State>(); }

std::shared_ptr<eng::Image> make() {
  State& s = state();
  // Without the file, a placeholder of the picture's own size keeps the scale right.
  auto image = std::make_shared<eng::Image>(kFile, eng::io::roots().resources, eng::Size{640, 1136});
  // A zero xScale means nothing has been measured yet.
  if (s.xScale == 0) {
    const eng::Size size = image->naturalSize();
    const eng::Device& device = eng::device();
    // For a 640 x 1136 picture on 320 x 480 content, the axes give 0.51 and about 0.43, so the
    // factor is 0.51. The lower bound of 1 avoids a division by zero.
    s.xScale = device.actualContentWidth() / std::max(size.width, 1.0) + 0.01;
    s.yScale = device.actualContentHeight() / std::max(size.height, 1.0) + 0.01;
  }
  const double factor = std::max(s.xScale, s.yScale);
  image->setPosition(0, 0);
  image->setScale(factor, factor);
  return image;
}

}  // namespace

std::shared_ptr<eng::Image> create(eng::Group* parent) {
  if (parent) {
    auto image = make();
    parent->insert(image);
    return image;
  }
  State& s = state();
  // A shared image that has lost its parent is replaced by a new one.
  if (s.shared && s.shared->parent()) return s.shared;
  s.shared = make();
  s.shared->setId("launchImage");
  eng::stage().insert(s.shared);
  return s.shared;
}

void remove() {
  State& s = state();
  if (!s.shared) return;
  auto image = std::move(s.shared);
  s.shared = nullptr;
  image->removeSelf();
}

std::shared_ptr<eng::Image> shared() { return state().shared; }

double scale() { return std::max(state().xScale, state().yScale); }

}  // namespace morvane::launchImage
