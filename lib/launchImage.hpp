// `lib/launchImage`: the picture that covers the screen until the first scene has drawn. One scale
// for the whole run, fixed by the first image made: each axis's actual content size over the
// picture's size plus 0.01, the larger of the two on both axes, so the picture always covers the
// screen and its overflow is cut at the edges.
#pragma once

#include <memory>

#include "engine/display/group.hpp"
#include "engine/display/image.hpp"

namespace morvane::launchImage {

inline constexpr const char* kFile = "img/launch.jpg";

// With a parent: a new image inserted into it (the shared one is untouched). Without: the shared
// image, made on the stage the first time.
std::shared_ptr<eng::Image> create(eng::Group* parent = nullptr);
// Removes the shared image, if any, and forgets it.
void remove();
// The shared image while there is one.
std::shared_ptr<eng::Image> shared();
// The factor of this run (0 before the first image).
double scale();

}  // namespace morvane::launchImage
