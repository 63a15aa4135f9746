// The software renderer: draws a display tree (normally the stage) with cairo and pango into a
// frame of the device's pixel size, the content area scaled evenly to fill it and cropped where it
// overflows, with the native layer (web view stand-ins, the open alert) over it. Drawing is retained:
// a frame draws only the areas that the display tree's changes damaged since the last one (clipped
// to a few rectangles; everything else is kept), and nothing when no change can alter a pixel.
// Text layouts, decoded and tinted images, masks, snapshot pictures, static subtrees, gradient
// fills and stroked shapes are cached (painter.cpp says which and why).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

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

  // Draws what changed of `root` (usually the stage) and the native layer over it since the last
  // frame, everything when `force`; returns whether it drew. The frame has the device's pixel size.
  bool render(const DisplayObject& root, bool force = false);
  cairo_surface_t* frame() const { return frame_.get(); }
  int frameWidth() const;
  int frameHeight() const;
  // Writes the current frame as a PNG; false when it cannot be written.
  bool screenshot(const std::string& path) const;
  std::uint64_t framesDrawn() const { return framesDrawn_; }
  // The frame pixels the last frame that drew has drawn (a few whole-pixel rectangles).
  const std::vector<Bounds>& drawnAreas() const { return drawnAreas_; }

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
  struct Layer;
  class Painter;
  // Pictures kept by key within a byte budget; a full cache starts again rather than growing.
  struct PictureCache {
    std::size_t budget;
    std::unordered_map<std::string, Surface> pictures = {};
    std::size_t bytes = 0;
    // The picture of `key`, w x h, painted by `paint` on first use.
    cairo_surface_t* get(const std::string& key, int w, int h, const std::function<void(cairo_t*)>& paint);
  };
  // A picture's opaque pixels [x0, x1) x [y0, y1); empty when it is all clear.
  struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
  };
  struct FrameGeometry {
    double x = 0, y = 0, scale = 0, r = 0, g = 0, b = 0;
    bool operator==(const FrameGeometry&) const = default;
  };

  void ensureFrame(int w, int h);
  // Draws `root` on `cr`; `live` for the frame itself (it tells fresh objects from settled ones and
  // keeps layers), not for a snapshot's picture.
  void paint(const DisplayObject& root, cairo_t* cr, bool live);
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
  // The opaque part of the kept picture of `key`, found once.
  const PixelBox& opaqueBox(const std::string& key, cairo_surface_t* picture);
  // The covering (not clear) part of a mask picture.
  const PixelBox& maskCover(const Mask& m, cairo_surface_t* mask);
  Layer& layer(const DisplayObject& o);
  Surface layerSurface(int w, int h);

  std::shared_ptr<Caches> caches_ = std::make_shared<Caches>();
  NativeLayer native_{caches_->text};
  Surface frame_;
  std::uint64_t drawnVersion_ = 0;
  std::uint64_t drawnNativeVersion_ = 0;
  bool drawnOnce_ = false;
  FrameGeometry drawnGeometry_;
  std::uint64_t frameNumber_ = 1;  // the display context's frame being drawn
  std::vector<Bounds> settle_;     // frame pixels to draw again next frame (fresh objects that settle)
  std::uint64_t framesDrawn_ = 0;
  std::vector<Bounds> drawnAreas_;
  std::map<std::string, Surface> tinted_;
  std::map<std::string, Surface> masks_;
  PictureCache scaled_{96u << 20};  // images scaled to their size on the frame
  PictureCache gradients_{64u << 20};  // gradient fills by size and gradient
  std::unordered_map<std::string, PixelBox> opaque_;  // by the key of the scaled copy
  static constexpr double kLayerMinPixels = 256 * 256;  // smaller groups are cheaper drawn directly
  static constexpr double kLeafMaxPixels = 1024 * 1024;
  static constexpr std::size_t kLayerBudget = 96u << 20;
  std::unordered_map<const DisplayObject*, Layer> layers_;
  // The changing leaves drawn directly in the last frame that drew, with their layer keys.
  struct Sighting {
    std::weak_ptr<const DisplayObject> owner;
    std::string key;
    std::uint64_t frame = 0;
  };
  std::unordered_map<const DisplayObject*, Sighting> seen_;
  std::size_t layerBytes_ = 0;  // no less than the bytes of the layers kept
  // Frame pixels of the masked and effect objects last drawn: they are drawn again whole or not at all.
  std::unordered_map<const DisplayObject*, std::pair<std::weak_ptr<const DisplayObject>, Bounds>> wholes_;
  std::map<const Snapshot*, std::unique_ptr<SnapshotPicture>> snapshots_;
  Engine* attachedEngine_ = nullptr;
  Engine* evictionEngine_ = nullptr;
  ListenerId evictionListener_ = 0;
  ListenerId presenter_ = 0;
};

}  // namespace eng
