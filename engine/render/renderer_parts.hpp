// What the renderer keeps between frames for its layers and snapshots, and the key of a tinted
// copy; shared by the renderer and its painter. Private to engine/render.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "engine/render/renderer.hpp"

namespace eng {

// ---------------------------------------------------------------- snapshot pictures

struct Renderer::Layer {
  std::weak_ptr<const DisplayObject> owner;
  // What it was drawn for: the subtree's change, its place on the frame, its alpha. For an image or
  // text: what it draws, its turn and scale, the fraction of a pixel it sits at and its alpha, so
  // that the picture also serves it moved by whole pixels.
  std::string key;
  bool usable = false;
  bool whole = false;  // nothing of it was cut off at the frame's edges
  int x = 0, y = 0;
  double originX = 0, originY = 0;  // the object's origin on the frame when drawn
  Surface picture;
};

struct Renderer::SnapshotPicture {
  std::weak_ptr<const DisplayObject> owner;
  std::uint64_t invalidations = ~0ull;
  double width = -1, height = -1, scale = 0;
  Surface raw;                          // the group as drawn
  Surface shown;                        // after the fill effect
  std::optional<FillEffect> effect;     // the effect `shown` was made with
  Color tint;                           // and its tint
};

inline std::string tintKey(const std::string& path, const Color& tint) {
  char key[64];
  std::snprintf(key, sizeof key, "|%.3f,%.3f,%.3f,%.3f", tint.r, tint.g, tint.b, tint.a);
  return path + key;
}

}  // namespace eng
