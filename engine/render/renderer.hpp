// The software renderer: draws a display tree (normally the stage) with cairo and pango into a
// frame of the device's pixel size, the content area scaled evenly to fill it and cropped where it
// overflows, with the native layer (web view stand-ins, the open alert) over it. Drawing is retained:
// a frame is drawn only when the display tree or the native layer changed since the last one, and
// text layouts, decoded and tinted images, masks and snapshot pictures are cached.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/engine.hpp"
#include "engine/display/display_object.hpp"
#include "engine/display/image.hpp"
#include "engine/render/effects.hpp"
#include "engine/render/image_cache.hpp"
#include "engine/render/native_layer.hpp"
#include "engine/render/surface.hpp"
#include "engine/render/text_layout.hpp"

namespace eng {

class Snapshot;
class Stage;

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Installs this renderer's fonts as the current engine's text measurer (texts then take their
  // real measured size) and its image decoder as the image-size reader.
  void installHooks();

  // Draws `root` (usually the stage) and the native layer over it when either changed since the
  // last frame, or when `force`; returns whether it drew. The frame has the device's pixel size.
  bool render(const DisplayObject& root, bool force = false);
  cairo_surface_t* frame() const { return frame_.get(); }
  int frameWidth() const;
  int frameHeight() const;
  // Writes the current frame as a PNG; false when it cannot be written.
  bool screenshot(const std::string& path) const;
  std::uint64_t framesDrawn() const { return framesDrawn_; }

  // A point of the device's frame (pixels, top left 0, 0) in content-area units (top left 0, 0).
  Point frameToContent(Point px) const;
  // The alert on the current frame, in content units (id 0 when none is drawn).
  const AlertLayout& drawnAlert() const { return native_.drawnAlert(); }

  // Renders the stage after every frame of `engine` and calls `show` with the frame and whether
  // it changed (the window presents it). Detached when the renderer is destroyed.
  void attach(Engine& engine, Stage& stage,
              std::function<void(cairo_surface_t*, bool changed)> show = {});

  ImageCache& images() { return caches_->images; }
  // Drops every copy of the picture at `path` (decoded, tinted, scaled, mask). The renderer calls
  // it when the texture store frees that path.
  void evictImage(const std::string& path);
  std::size_t heldCopies(const std::string& path) const;  // copies of that picture kept now
  TextLayoutCache& texts() { return caches_->text; }

 private:
  struct Caches {
    TextLayoutCache text;
    ImageCache images{text};
  };
  struct SnapshotPicture;
  class Painter;

  void ensureFrame(int w, int h);
  // Where the content area's top left lies on the frame: centred, so that overflow is cropped evenly.
  static Point contentOrigin();
  // The part of the content area on the frame, in content units.
  static Bounds screenInContent();
  cairo_surface_t* tinted(const std::string& path, const DecodedImage& img, const Color& tint);
  cairo_surface_t* maskSurface(const Mask& m);
  // The picture scaled to w x h, kept; null while its size on the frame is still changing.
  cairo_surface_t* scaledPicture(const std::string& key, cairo_surface_t* src, const SheetFrame& from,
                                 int w, int h);
  SnapshotPicture& snapshotPicture(const Snapshot& s, double scale);

  std::shared_ptr<Caches> caches_ = std::make_shared<Caches>();
  NativeLayer native_{caches_->text};
  Surface frame_;
  std::uint64_t drawnVersion_ = 0;
  std::uint64_t drawnNativeVersion_ = 0;
  bool drawnOnce_ = false;
  std::uint64_t framesDrawn_ = 0;
  std::map<std::string, Surface> tinted_;
  std::map<std::string, Surface> masks_;
  static constexpr std::size_t kScaledBudget = 96u << 20;  // bytes of scaled pictures kept
  std::unordered_map<std::string, Surface> scaled_;
  std::size_t scaledBytes_ = 0;
  std::unordered_map<std::string, std::pair<int, int>> lastScaledSize_;  // per picture, last size drawn
  std::map<const Snapshot*, std::unique_ptr<SnapshotPicture>> snapshots_;
  Engine* attachedEngine_ = nullptr;
  Engine* evictionEngine_ = nullptr;
  ListenerId evictionListener_ = 0;
  ListenerId presenter_ = 0;
};

}  // namespace eng
