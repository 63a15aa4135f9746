/*
 * Keeps one frame surface in step with a display tree and repaints as little of it as it can. For
 * a stage, render gathers the damaged areas, turns them into a few pixel rectangles, and clears
 * and paints the tree once within each; any other root is painted whole. Derived pictures (tinted,
 * scaled, masks, snapshots, layers) are made on first use and kept in maps under a path key or an
 * object's address. Evicting a texture drops the copies made from its path, and entries of dead
 * objects are swept after a frame is drawn. The surface pointers handed out are borrowed from
 * these caches.
 */
#include "engine/render/renderer.hpp"

#include "engine/render/paint_support.hpp"
#include "engine/render/renderer_parts.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "engine/bmfont/bmfont.hpp"
#include "engine/core/device.hpp"
#include "engine/display/group.hpp"
#include "engine/display/image.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/quad_image.hpp"
#include "engine/display/snapshot.hpp"
#include "engine/display/text.hpp"
#include "engine/display/texture.hpp"
#include "engine/particles/particles.hpp"
#include "engine/render/image_io.hpp"
#include "engine/render/quad_draw.hpp"


namespace eng {

using paint::isWhite;

namespace {

// dst = src times the tint, component by component.
void multiply(cairo_surface_t* from, cairo_surface_t* to, const Color& tint) {
  // Both arguments may be the same surface, as in snapshotPicture: each pixel is read before it is
  // written and no other pixel is needed.
  const PixelView src(from);
  PixelView dst(to);
  const float a = float(tint.a);  // premultiplied: the tint's alpha scales the colour as well
  // A tint of (1, 0.5, 0) with alpha 0.5 gives the factors 0.5, 0.25, 0 and 0.5.
  const float k[4] = {float(tint.r) * a, float(tint.g) * a, float(tint.b) * a, a};
  for (int y = 0; y < src.height(); ++y)
    for (int x = 0; x < src.width(); ++x) {
      auto c = src.premultiplied(x, y);
      for (int i = 0; i < 4; ++i) c[i] *= k[i];
      dst.setPremultiplied(x, y, c);
    }
}

}  // namespace

// ---------------------------------------------------------------- the renderer

namespace {

// Measures texts with the renderer's fonts; shares the layout cache so drawing reuses the layout.
class PangoMeasurer : public TextMeasurer {
 public:
  explicit PangoMeasurer(std::shared_ptr<void> owner, TextLayoutCache& cache)
      : owner_(std::move(owner)), cache_(cache) {}
  Size measure(const TextStyle& style) const override {
    auto layout = cache_.get(style);
    return {layout->width(), layout->height()};
  }

 private:
  std::shared_ptr<void> owner_;  // keeps the cache alive
  TextLayoutCache& cache_;
};

}  // namespace

// The listener captures this, so the renderer must stay at its address until the destructor takes
// the listener off. The engine is remembered because the listener belongs to that one alone.
Renderer::Renderer() {
  if (!hasEngine()) return;
  evictionEngine_ = &engine();
  evictionListener_ = onTextureEvicted([this](const std::string& path) { evictImage(path); });
}

Renderer::~Renderer() {
  // The stored pointer is followed only when it equals the current engine's address; an engine
  // that is gone or replaced is not called.
  if (attachedEngine_ && hasEngine() && &engine() == attachedEngine_)
    attachedEngine_->removePresenter(presenter_);
  if (evictionEngine_ && hasEngine() && &engine() == evictionEngine_) removeTextureEvictionListener(evictionListener_);
}

namespace {
// Cache keys of a path's copies start with the path and go on with one of these marks.
bool keyOfPath(const std::string& key, const std::string& path) {
  // The length test makes the look at the following mark valid, and the mark keeps longer names
  // out: "a.png" matches "a.png@0,0,8,8>4x4" but not "a.png2@0,0,8,8>4x4".
  return key.size() > path.size() && key.compare(0, path.size(), path) == 0 &&
         (key[path.size()] == '|' || key[path.size()] == '@');
}
}  // namespace

void Renderer::evictImage(const std::string& path) {
  images().evict(path);
  masks_.erase(path);
  // This key has a prefix before the path, so keyOfPath would not find it; it must be spelled as
  // in maskCover.
  opaque_.erase("mask\x1f" + path);
  std::erase_if(tinted_, [&](const auto& kv) { return keyOfPath(kv.first, path); });
  std::erase_if(opaque_, [&](const auto& kv) { return keyOfPath(kv.first, path); });
  std::erase_if(scaled_.pictures, [&](const auto& kv) {
    if (!keyOfPath(kv.first, path)) return false;
    // The same sum that PictureCache::get added, so 100 x 50 gives back 20000 bytes. The minimum
    // below stops the unsigned total from wrapping round.
    const std::size_t bytes = std::size_t(cairo_image_surface_get_width(kv.second.get())) *
                              cairo_image_surface_get_height(kv.second.get()) * 4;
    scaled_.bytes -= std::min(scaled_.bytes, bytes);
    return true;
  });
}

// Counts the decoded image, its mask and the tinted and scaled copies. The boxes in opaque_ are
// not counted, as they hold no pixels.
std::size_t Renderer::heldCopies(const std::string& path) const {
  std::size_t n = caches_->images.holds(path) ? 1 : 0;
  n += masks_.count(path);
  for (const auto& kv : tinted_) n += keyOfPath(kv.first, path);
  for (const auto& kv : scaled_.pictures) n += keyOfPath(kv.first, path);
  return n;
}

void Renderer::installHooks() {
  // The measurer shares ownership of the caches and keeps them alive while it is held. The size
  // reader has only a weak reference and, once they are gone, reads the size from the file's
  // header.
  setTextMeasurer(std::make_shared<PangoMeasurer>(caches_, caches_->text));
  std::weak_ptr<Caches> weak = caches_;
  setImageSizeReader([weak](const std::string& path) -> std::optional<Size> {
    auto caches = weak.lock();
    if (!caches) return readImageHeaderSize(path);
    int w = 0, h = 0;
    if (!caches->images.size(path, w, h)) return std::nullopt;
    return Size{double(w), double(h)};
  });
}

int Renderer::frameWidth() const { return frame_ ? cairo_image_surface_get_width(frame_.get()) : 0; }
int Renderer::frameHeight() const { return frame_ ? cairo_image_surface_get_height(frame_.get()) : 0; }

void Renderer::ensureFrame(int w, int h) {
  if (frame_ && frameWidth() == w && frameHeight() == h) return;
  // The new surface has none of the old pixels, so clearing drawnOnce_ makes the next render paint
  // everything.
  frame_ = Surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, w), std::max(1, h)));
  drawnOnce_ = false;
}

namespace {

// Half open: x1 and y1 lie just past the last pixel. Rectangles that merely share an edge count as
// touching, so 0..10 and 10..20 in the same rows are joined.
struct PixelRect {
  int x0, y0, x1, y1;
  long area() const { return long(x1 - x0) * (y1 - y0); }
  bool touches(const PixelRect& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
  PixelRect joined(const PixelRect& o) const {
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
  }
};

// The damaged areas as a few whole-pixel rectangles on a w x h frame: grown by a pixel for
// smoothed edges, clipped to the frame, touching ones merged, and at most kMaxRects (the pair whose
// union adds least is merged first).
std::vector<PixelRect> toPixelRects(const std::vector<Bounds>& areas, int w, int h) {
  constexpr std::size_t kMaxRects = 6;
  std::vector<PixelRect> rects;
  for (const Bounds& b : areas) {
    // A comparison with NaN is false, so such bounds are dropped here, and so are inverted ones.
    if (!(b.xMin <= b.xMax && b.yMin <= b.yMax)) continue;  // NaN geometry
    // Limited to just outside the frame while still a double, because converting a value beyond
    // the range of int is undefined. On a frame 100 wide, 10.4..20.2 becomes 9..22, and an area
    // starting at 150 comes out empty and is dropped.
    const PixelRect r{std::max(0, static_cast<int>(std::floor(std::max(-1.0, b.xMin))) - 1),
                      std::max(0, static_cast<int>(std::floor(std::max(-1.0, b.yMin))) - 1),
                      std::min(w, static_cast<int>(std::ceil(std::min(w + 1.0, b.xMax))) + 1),
                      std::min(h, static_cast<int>(std::ceil(std::min(h + 1.0, b.yMax))) + 1)};
    if (r.x1 > r.x0 && r.y1 > r.y0) rects.push_back(r);
  }
  // Starts over after each merge, since a union can touch a rectangle that stood apart before.
  // Every round but the last removes one rectangle, so the loop ends.
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < rects.size() && !merged; ++i)
      for (std::size_t j = i + 1; j < rects.size() && !merged; ++j)
        if (rects[i].touches(rects[j])) {
          rects[i] = rects[i].joined(rects[j]);
          rects.erase(rects.begin() + static_cast<long>(j));
          merged = true;
        }
    if (!merged && rects.size() > kMaxRects) {
      std::size_t bi = 0, bj = 1;
      long best = -1;
      for (std::size_t i = 0; i < rects.size(); ++i)
        for (std::size_t j = i + 1; j < rects.size(); ++j) {
          // What the union would repaint needlessly: two 10 x 10 squares with a gap of 10 between
          // them cost 300 - 200 = 100. No rectangles touch at this point, so this is never
          // negative and -1 can mean that no pair was tried yet.
          const long extra = rects[i].joined(rects[j]).area() - rects[i].area() - rects[j].area();
          if (best < 0 || extra < best) best = extra, bi = i, bj = j;
        }
      rects[bi] = rects[bi].joined(rects[bj]);
      rects.erase(rects.begin() + static_cast<long>(bj));
      merged = true;
    }
  }
  return rects;
}

}  // namespace

// Returns true when pixels of the frame were repainted, false when the frame stands as it was.
// Damage is consumed here, so a second call without changes in between finds none left.
bool Renderer::render(const DisplayObject& root, bool force) {
  const Device& dev = device();
  ensureFrame(dev.pixelWidth(), dev.pixelHeight());
  const Point origin = contentOrigin();
  const double scale = dev.content().scale;
  const auto& bg = dev.backgroundColor();
  const std::shared_ptr<DisplayContext>& ctx = root.context();
  const std::uint64_t version = displayVersion();
  const std::uint64_t nativeVersion = nativeLayerVersion();
  const FrameGeometry geometry{origin.x, origin.y, scale, bg.r, bg.g, bg.b};
  // Everything is drawn on the first frame, when the frame's geometry, its background or the
  // native layer changed, and for a root that is not the stage (its damage is not tracked).
  const bool tracked = ctx && root.kind() == DisplayKind::Stage;
  bool full = force || !drawnOnce_ || !(geometry == drawnGeometry_) || nativeVersion != drawnNativeVersion_ ||
              !tracked || ctx->damage.all;
  if (!tracked || ctx->damage.all || !(geometry == drawnGeometry_)) layers_.clear();  // texts may be laid out anew
  if (ctx) frameNumber_ = ctx->frame;
  std::vector<PixelRect> rects;
  if (tracked) {
    DisplayObject::measureChanged(*ctx);
    // Areas left in settle_ are already in frame pixels and join unconverted, unlike the damage
    // areas, which are in content units.
    std::vector<Bounds> areas = std::move(settle_);
    settle_.clear();
    for (const Bounds& b : ctx->damage.areas)  // content units to frame pixels
      areas.push_back({origin.x + b.xMin * scale, origin.y + b.yMin * scale, origin.x + b.xMax * scale,
                       origin.y + b.yMax * scale});
    // Cleared only now: the tests of damage.all above and the loop over the areas need the old
    // value.
    ctx->damage = {};
    // A static subtree that changed inside is drawn directly from now on: all of its layer's area.
    for (const auto& [owner, l] : layers_)
      if (l.usable && l.picture && !l.owner.expired() && owner->subtreeChangedInFrame() == frameNumber_)
        areas.push_back({double(l.x), double(l.y), double(l.x + cairo_image_surface_get_width(l.picture.get())),
                         double(l.y + cairo_image_surface_get_height(l.picture.get()))});
    if (!full) {
      rects = toPixelRects(areas, frameWidth(), frameHeight());
      std::erase_if(wholes_, [](const auto& kv) { return kv.second.first.expired(); });
      // An area in wholes_ is repainted entirely or not at all. One that a rectangle cuts into is
      // added in full, which may make the rectangles reach another such area, so this repeats
      // until nothing is added.
      for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [_, w] : wholes_) {
          const auto whole = toPixelRects({w.second}, frameWidth(), frameHeight());
          if (whole.empty()) continue;
          // One area yields at most one rectangle, so the front is all of it.
          const PixelRect& b = whole.front();
          const bool touched = std::any_of(rects.begin(), rects.end(), [&](const PixelRect& r) {
            // Strict comparisons, unlike PixelRect::touches: areas that only share an edge have no
            // pixel in common.
            return r.x0 < b.x1 && b.x0 < r.x1 && r.y0 < b.y1 && b.y0 < r.y1;
          });
          const bool inside = std::any_of(rects.begin(), rects.end(), [&](const PixelRect& r) {
            return r.x0 <= b.x0 && r.x1 >= b.x1 && r.y0 <= b.y0 && r.y1 >= b.y1;
          });
          if (touched && !inside) {
            areas.push_back(w.second);
            grew = true;
          }
        }
        if (grew) rects = toPixelRects(areas, frameWidth(), frameHeight());
      }
      long covered = 0;
      for (const PixelRect& r : rects) covered += r.area();
      // On a 1000 x 500 frame, anything above 250000 damaged pixels turns into a full repaint.
      full = covered * 2 > long(frameWidth()) * frameHeight();  // most of the screen: one pass
    }
  } else if (!full && version == drawnVersion_) {
    return false;
  }
  if (full) rects = {{0, 0, frameWidth(), frameHeight()}};
  // Reached only with a tracked root, since others are drawn in full and a full frame always gives
  // one rectangle; ctx is therefore not null. The frame count advances even though nothing is
  // painted.
  if (rects.empty()) {
    ++ctx->frame;
    return false;
  }

  Cairo cr(cairo_create(frame_.get()));
  for (const PixelRect& r : rects) {
    cairo_save(cr.get());
    cairo_rectangle(cr.get(), r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    cairo_clip(cr.get());
    // The rectangle still holds the previous frame, so the background must cover it before the
    // tree is drawn.
    cairo_set_source_rgb(cr.get(), bg.r, bg.g, bg.b);
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr.get());
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_OVER);
    // Maps content units to pixels: with an origin of 60 and a scale of 3, x = 30 lands on pixel
    // 150.
    cairo_translate(cr.get(), origin.x, origin.y);
    cairo_scale(cr.get(), scale, scale);
    paint(root, cr.get(), tracked);
    // Drawn after the tree, so the native layer lies on top, and under the same clip and scale.
    native_.draw(cr.get(), screenInContent());
    cairo_restore(cr.get());
  }
  cr.reset();
  cairo_surface_flush(frame_.get());

  // These maps are keyed by address, and a new object may be given the address of a dead one, so
  // expired entries must not linger.
  std::erase_if(snapshots_, [](const auto& kv) { return kv.second->owner.expired(); });
  std::erase_if(layers_, [](const auto& kv) { return kv.second.owner.expired(); });
  std::erase_if(seen_, [this](const auto& kv) { return kv.second.frame != frameNumber_; });
  if (ctx) {
    // Runs before the damage is cleared, so that anything it records is discarded too and does not
    // cause a repaint next time.
    DisplayObject::measureChanged(*ctx);
    ctx->damage = {};  // drawing may measure texts, which does not count as a change
    ++ctx->frame;
  }
  drawnVersion_ = displayVersion();
  // The value read before painting: if the native layer changes while the frame is drawn, the next
  // render sees a difference and repaints in full.
  drawnNativeVersion_ = nativeVersion;
  drawnGeometry_ = geometry;
  drawnOnce_ = true;
  ++framesDrawn_;
  drawnAreas_.clear();
  for (const PixelRect& r : rects) drawnAreas_.push_back({double(r.x0), double(r.y0), double(r.x1), double(r.y1)});
  return true;
}

// Writes the frame as last painted, without rendering; false before there is a frame.
bool Renderer::screenshot(const std::string& path) const { return frame_ && writePng(frame_.get(), path); }

// Centres the scaled content: 320 units at scale 3 on 1080 pixels leave 60 on each side. The
// result is negative when the content is larger than the screen.
Point Renderer::contentOrigin() {
  const Device& dev = device();
  const ContentArea& area = dev.content();
  return {(dev.pixelWidth() - area.width * area.scale) / 2, (dev.pixelHeight() - area.height * area.scale) / 2};
}

// The visible screen in content units, which may reach past the content: a width of 320 with an
// actual width of 360 gives -20 to 340.
Bounds Renderer::screenInContent() {
  const ContentArea& area = device().content();
  const double left = (area.width - area.actualWidth) / 2, top = (area.height - area.actualHeight) / 2;
  return {left, top, left + area.actualWidth, top + area.actualHeight};
}

// Undoes the translation and scaling of render, so pixel 150 with origin 60 and scale 3 is x = 30.
// The scale must not be zero.
Point Renderer::frameToContent(Point px) const {
  const Point origin = contentOrigin();
  const double scale = device().content().scale;
  return {(px.x - origin.x) / scale, (px.y - origin.y) / scale};
}

void Renderer::attach(Engine& e, Stage& stage, std::function<void(cairo_surface_t*, bool)> show) {
  if (attachedEngine_ == &e) e.removePresenter(presenter_);
  attachedEngine_ = &e;
  // The presenter keeps the stage by reference and this as a pointer, so both must outlive it. The
  // callback is called on every present, with false when the frame did not change.
  presenter_ = e.addPresenter([this, &stage, show = std::move(show)] {
    const bool changed = render(stage);
    if (show) show(frame(), changed);
  });
}

cairo_surface_t* Renderer::tinted(const std::string& path, const DecodedImage& img, const Color& tint) {
  Surface& slot = tinted_[tintKey(path, tint)];
  if (!slot) {
    const int w = img.width, h = img.height;
    slot = makeSurface(w, h);
    multiply(img.surface.get(), slot.get(), tint);
  }
  return slot.get();
}

cairo_surface_t* Renderer::scaledPicture(const std::string& key, cairo_surface_t* src,
                                         const SheetFrame& from, int w, int h) {
  // Callers must be ready for null, which stands for a size outside 1 to 4096 on either side.
  if (w < 1 || h < 1 || w > 4096 || h > 4096) return nullptr;
  char part[64];
  // The '@' is one of the marks keyOfPath looks for, so eviction finds the entry. A 64 x 64 part
  // drawn at half size has a key ending in "@0,0,64,64>32x32".
  std::snprintf(part, sizeof part, "@%g,%g,%g,%g", from.x, from.y, from.width, from.height);
  char size[32];
  std::snprintf(size, sizeof size, ">%dx%d", w, h);
  return scaled_.get(key + part + size, w, h, [&](cairo_t* cr) {
    cairo_scale(cr, w / from.width, h / from.height);
    // Shifted so that the part's corner falls on 0, 0; the scale set before lets the rest work in
    // source pixels.
    cairo_set_source_surface(cr, src, -from.x, -from.y);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_rectangle(cr, 0, 0, from.width, from.height);
    cairo_fill(cr);
  });
}

const Renderer::PixelBox& Renderer::maskCover(const Mask& m, cairo_surface_t* mask) {
  // The prefix keeps the box of a mask's coverage apart from a box stored under the plain path of
  // the same file.
  return opaqueBox("mask\x1f" + joinPath(m.baseDir, m.file), mask);
}

// Finds the smallest half-open box around all pixels that are not fully clear, however faint. A
// single pixel at (3, 4) gives 3, 4, 4, 5; an entirely clear picture leaves the inverted start
// value w, h, 0, 0. The box is kept per key, so the pixels behind a key must not change while it
// is stored.
const Renderer::PixelBox& Renderer::opaqueBox(const std::string& key, cairo_surface_t* picture) {
  if (auto it = opaque_.find(key); it != opaque_.end()) return it->second;
  cairo_surface_flush(picture);
  const int w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
  const int stride = cairo_image_surface_get_stride(picture);
  const unsigned char* data = cairo_image_surface_get_data(picture);
  const bool a8 = cairo_image_surface_get_format(picture) == CAIRO_FORMAT_A8;
  PixelBox box{w, h, 0, 0};
  for (int y = 0; y < h; ++y) {
    const unsigned char* row = data + std::ptrdiff_t(y) * stride;
    for (int x = 0; x < w; ++x)
      if (a8 ? row[x] != 0 : reinterpret_cast<const std::uint32_t*>(row)[x] != 0) {  // premultiplied: clear is all zero
        box.x0 = std::min(box.x0, x), box.y0 = std::min(box.y0, y);
        box.x1 = std::max(box.x1, x + 1), box.y1 = std::max(box.y1, y + 1);
      }
  }
  return opaque_.emplace(key, box).first->second;
}

cairo_surface_t* Renderer::PictureCache::get(const std::string& key, int w, int h,
                                             const std::function<void(cairo_t*)>& paint) {
  if (auto it = pictures.find(key); it != pictures.end()) return it->second.get();
  // Checked before the new picture is added, so the total can pass the budget by the last one
  // made. Clearing destroys surfaces returned earlier, so a pointer from here must not be kept
  // across another call.
  if (bytes > budget) {  // a full cache starts again rather than growing
    pictures.clear();
    bytes = 0;
  }
  Surface out = makeSurface(w, h);
  Cairo cr(cairo_create(out.get()));
  paint(cr.get());
  cr.reset();
  cairo_surface_flush(out.get());
  bytes += std::size_t(w) * h * 4;
  return pictures.emplace(key, std::move(out)).first->second.get();
}

Renderer::Layer& Renderer::layer(const DisplayObject& o) {
  Layer& l = layers_[&o];
  // Covers two cases: a fresh entry, whose weak pointer is empty, and an entry left by a dead
  // object whose address is in use again.
  if (l.owner.expired()) {
    l = Layer{};
    l.owner = o.weak_from_this();
  }
  return l;
}

Surface Renderer::layerSurface(int w, int h) {
  // Counted again only when what was made since the last count could pass the budget.
  layerBytes_ += std::size_t(w) * h * 4;
  // Replaced pictures are not subtracted when they go, so the running sum can be too high; the
  // recount takes the new surface plus the pictures still held.
  if (layerBytes_ > kLayerBudget) {
    layerBytes_ = std::size_t(w) * h * 4;
    for (const auto& [_, l] : layers_)
      if (l.picture) layerBytes_ += std::size_t(cairo_image_surface_get_stride(l.picture.get())) *
                                   cairo_image_surface_get_height(l.picture.get());
    if (layerBytes_ > kLayerBudget) {  // too many kept: they are drawn again when next used
      for (auto& [_, l] : layers_) {
        // The entries themselves stay, so a reference obtained from layer() remains valid, but its
        // picture may be gone after this call.
        l.picture.reset();
        l.key.clear();
      }
      layerBytes_ = std::size_t(w) * h * 4;
    }
  }
  return makeSurface(w, h);
}

cairo_surface_t* Renderer::maskSurface(const Mask& m) {
  const std::string path = joinPath(m.baseDir, m.file);
  Surface& slot = masks_[path];
  if (!slot) {
    // Luminance becomes coverage; a missing mask file hides nothing inside its placeholder box.
    const DecodedImage& img = images().get(path);
    const int w = img.width, h = img.height;
    slot = Surface(cairo_image_surface_create(CAIRO_FORMAT_A8, std::max(1, w), std::max(1, h)));
    const PixelView src(img.surface.get());
    // Direct writing to the pixels has to stand between this flush and the mark_dirty below, or
    // cairo may work with outdated contents.
    cairo_surface_flush(slot.get());
    unsigned char* data = cairo_image_surface_get_data(slot.get());
    const int stride = cairo_image_surface_get_stride(slot.get());
    for (int y = 0; y < src.height(); ++y)
      for (int x = 0; x < src.width(); ++x) {
        const auto c = src.premultiplied(x, y);  // over black: premultiplied colour is the colour
        // Weighted by the eye's sensitivity: opaque pure green gives 0.587, stored as 150.
        // Transparent areas count as black and hide.
        const float lum = img.placeholder ? 1.0f : 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2];
        data[y * stride + x] = static_cast<unsigned char>(std::clamp(lum, 0.0f, 1.0f) * 255 + 0.5f);
      }
    cairo_surface_mark_dirty(slot.get());
  }
  return slot.get();
}

// Works in two stages: raw holds the group as drawn, shown holds raw after effect and tint. A
// change of effect or tint alone redoes just the second stage, without painting the group again.
Renderer::SnapshotPicture& Renderer::snapshotPicture(const Snapshot& s, double scale) {
  auto& entry = snapshots_[&s];
  if (!entry || entry->owner.expired()) {
    entry = std::make_unique<SnapshotPicture>();
    entry->owner = s.shared_from_this();
  }
  // The entry is held by pointer, so this reference stays good even if snapshots_ grows while the
  // group is painted.
  SnapshotPicture& pic = *entry;
  const double w = s.width(), h = s.height();
  const bool stale = pic.invalidations != s.invalidations() || pic.width != w || pic.height != h ||
                     pic.scale != scale;
  if (stale) {
    pic.invalidations = s.invalidations();
    pic.width = w;
    pic.height = h;
    pic.scale = scale;
    // Rounded up so that a partly covered last pixel is kept: 33.3 units at scale 2 need 67
    // pixels.
    pic.raw = makeSurface(static_cast<int>(std::ceil(w * scale)), static_cast<int>(std::ceil(h * scale)));
    Cairo cr(cairo_create(pic.raw.get()));
    cairo_scale(cr.get(), scale, scale);
    cairo_translate(cr.get(), w / 2, h / 2);  // the group's origin is the picture's centre
    paint(*s.group(), cr.get(), false);  // inside a snapshot nothing counts as fresh
    cr.reset();
    cairo_surface_flush(pic.raw.get());
    // Without a shown picture the test below fails over to the second stage, so new raw pixels
    // always reach it.
    pic.shown.reset();
  }
  // The effect's result passes through the snapshot's tint, as any picture does.
  const auto& fx = s.fill().effect;
  // An effect name that is not registered is treated as no effect.
  const bool useEffect = fx && effects().has(fx->name);
  const Color tint = s.fill().kind == Paint::Kind::Solid ? s.fill().color : Color{};
  if (!pic.shown || pic.effect != (useEffect ? fx : std::nullopt) || pic.tint != tint) {
    pic.effect = useEffect ? fx : std::nullopt;
    pic.tint = tint;
    pic.shown = makeSurface(cairo_image_surface_get_width(pic.raw.get()),
                            cairo_image_surface_get_height(pic.raw.get()));
    Cairo cr(cairo_create(pic.shown.get()));
    cairo_set_source_surface(cr.get(), pic.raw.get(), 0, 0);
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    // Works on a copy, because raw must stay untouched for the next change of effect or tint.
    cairo_paint(cr.get());
    cr.reset();
    if (useEffect) effects().apply(fx->name, fx->params, pic.shown.get());
    if (!isWhite(tint)) multiply(pic.shown.get(), pic.shown.get(), tint);
  }
  return pic;
}

}  // namespace eng
