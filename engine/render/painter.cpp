#include "engine/render/paint_support.hpp"
#include "engine/render/renderer.hpp"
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

using namespace paint;

// ---------------------------------------------------------------- the painter

// Cached pictures: an object that did not change in this frame ("settled") is drawn from pictures
// kept between frames, an object that changed in it ("fresh") is drawn directly, so a fading or
// zooming object makes no copies; one that moves by whole pixels is copied from its picture, made
// when it looks the same in two frames running. What is kept:
// - static subtrees (a group or container of at least kLayerMinPixels on the frame, not turned,
//   normal blending inside: a scene's background, a panel) as one layer at the frame's scale,
//   composited with one copy; the layer is drawn again when anything inside changes, or the group
//   moves, scales or fades;
// - images, sheet frames, texts and shapes with a gradient or a stroke, up to kLeafMaxPixels, as
//   they show on the frame (turned and blended ones too; a blended one's picture is blended onto
//   the frame): glyphs, turned, filtered pictures and smoothed edges cost many times their copy;
// - gradient fills of rectangles, rounded rectangles and circles, per size and gradient on the
//   frame (a slanted full-screen gradient costs several milliseconds to draw, its copy a fraction);
// - images and sheet frames scaled to their size on the frame, and changing texts at the nearest of
//   a few sizes (their glyphs are not made again at every size of a zoom).
// Where a fresh object's direct drawing would differ from its cached picture, its area is drawn
// again in the next frame, so that the picture never depends on which areas happened to be drawn.
class Renderer::Painter {
 public:
  // `live`: the frame's painter, which tells fresh objects from settled ones and keeps layers.
  Painter(Renderer& r, cairo_t* cr, bool live = false) : r_(r), cr_(cr), live_(live) {}

  // Alpha multiplies down the tree; a group's blend mode is the mode of those inside it that have
  // none of their own.
  void draw(const DisplayObject& o, double parentAlpha, BlendMode parentBlend = BlendMode::Normal) {
    const double alpha = parentAlpha * o.alpha();
    const BlendMode blend = o.blendMode() != BlendMode::Normal ? o.blendMode() : parentBlend;
    if (!o.isVisible() || alpha <= 0) return;
    const Affine local = o.localTransform();
    if (!invertible(local)) return;  // a zero scale shows nothing
    const bool parentFresh = fresh_;
    fresh_ = fresh_ || (live_ && o.changedInFrame() == r_.frameNumber_);
    cairo_save(cr_);
    cairo_matrix_t m = toCairo(local);
    cairo_transform(cr_, &m);
    if (!drawLayer(o, alpha, blend)) {
      if (o.mask() && !o.mask()->file.empty())
        drawMasked(o, alpha, blend);
      else
        drawContent(o, alpha, blend);
    }
    cairo_restore(cr_);
    fresh_ = parentFresh;
  }

 private:
  // Objects drawn through an off-screen group (masks, effects) come out a little different when
  // clipped differently, so a damaged area that touches one grows to hold all of it.
  // The off-screen group is then clipped to the object's own whole pixels, so that its origin does
  // not depend on the damaged area either.
  void keepWhole(const DisplayObject& o) {
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    const auto b = o.paintedArea(fromCairo(m));
    if (!b) return;
    if (live_) r_.wholes_[&o] = {o.weak_from_this(), *b};
    cairo_identity_matrix(cr_);
    cairo_rectangle(cr_, std::floor(b->xMin) - 1, std::floor(b->yMin) - 1, std::ceil(b->xMax) - std::floor(b->xMin) + 2,
                    std::ceil(b->yMax) - std::floor(b->yMin) + 2);
    cairo_clip(cr_);
    cairo_set_matrix(cr_, &m);
  }

  // The object's area on the frame is drawn again in the next frame.
  void settleLater(const DisplayObject& o) {
    if (!live_) return;
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    if (auto b = o.paintedArea(fromCairo(m))) r_.settle_.push_back(*b);
  }

  // A static subtree, image or text from its layer; false when it is not one (then it is drawn
  // directly).
  bool drawLayer(const DisplayObject& o, double alpha, BlendMode blend) {
    const DisplayKind kind = o.kind();
    const bool group = kind == DisplayKind::Group || kind == DisplayKind::Container;
    const bool leaf = kind == DisplayKind::Image || kind == DisplayKind::Sprite || kind == DisplayKind::Text ||
                      keptShape(o);
    if (!live_ || !(group || leaf)) return false;
    // A blended leaf's picture holds just its own pixels, so it blends onto the frame as the leaf
    // would; a blended group's members blend with each other, which a picture cannot keep.
    if ((group && blend != BlendMode::Normal) || o.mask() || (leaf && o.fill().effect)) return false;
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    if (group && !axisAligned(m)) return false;
    auto area = o.paintedArea(fromCairo(m));
    if (!area) return false;
    const int x0 = std::max(0, static_cast<int>(std::floor(area->xMin)));
    const int y0 = std::max(0, static_cast<int>(std::floor(area->yMin)));
    const int x1 = std::min(r_.frameWidth(), static_cast<int>(std::ceil(area->xMax)) + 1);
    const int y1 = std::min(r_.frameHeight(), static_cast<int>(std::ceil(area->yMax)) + 1);
    double cx0, cy0, cx1, cy1;  // what may still be drawn here, in frame pixels
    cairo_identity_matrix(cr_);
    cairo_clip_extents(cr_, &cx0, &cy0, &cx1, &cy1);
    cairo_set_matrix(cr_, &m);
    if (x1 <= cx0 || x0 >= cx1 || y1 <= cy0 || y0 >= cy1) return true;  // nothing of it shows here
    const double pixels = double(x1 - x0) * (y1 - y0);
    if (x1 <= x0 || y1 <= y0 || (group && pixels < kLayerMinPixels) || (leaf && pixels > kLeafMaxPixels)) return false;
    std::string key;
    const std::string content = leaf ? leafContent(o) : std::string();
    if (!content.empty()) {
      key = content;
      for (double v : {m.xx, m.yx, m.xy, m.yy, m.x0 - std::floor(m.x0), m.y0 - std::floor(m.y0), alpha}) keyAppend(key, v);
    } else {
      keyAppend(key, double(o.subtreeChangedInFrame()));
      for (double v : {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0, alpha}) keyAppend(key, v);
    }
    const bool whole = area->xMin >= 0 && area->yMin >= 0 && std::ceil(area->xMax) + 1 <= r_.frameWidth() &&
                       std::ceil(area->yMax) + 1 <= r_.frameHeight();
    const bool changed = fresh_ || o.subtreeChangedInFrame() == r_.frameNumber_;
    if (changed) {
      // A moved leaf whose picture was drawn whole at the same fraction of a pixel is copied from
      // it. One that keeps changing gets its picture once it shows the same in a later frame (it
      // moves by whole pixels), so that it need not settle first; that frame is drawn from the
      // picture, as a settled one would be. Anything else that changes is drawn directly.
      auto it = r_.layers_.find(&o);
      const bool moved = !content.empty() && it != r_.layers_.end() && !it->second.owner.expired() &&
                         it->second.key == key && it->second.usable && it->second.whole && it->second.picture;
      bool again = false;  // drawn directly in the last frame that drew, looking the same
      if (!moved && !content.empty()) {
        auto seen = r_.seen_.find(&o);
        again = whole && seen != r_.seen_.end() && seen->second.key == key && seen->second.frame < r_.frameNumber_ &&
                !seen->second.owner.expired();
        if (!again) r_.seen_[&o] = {o.weak_from_this(), key, r_.frameNumber_};
      }
      if (!moved && !again) {
        settleLater(o);
        return false;
      }
    }
    Layer& layer = r_.layer(o);
    if (layer.key != key || (!content.empty() && whole && !layer.whole)) {
      layer.key = key;
      layer.usable = leaf || normalBlendOnly(o);
      layer.whole = whole;
      layer.originX = m.x0;
      layer.originY = m.y0;
      layer.picture.reset();
      if (layer.usable) {
        layer.x = x0;
        layer.y = y0;
        layer.picture = r_.layerSurface(x1 - x0, y1 - y0);
        Cairo lc(cairo_create(layer.picture.get()));
        cairo_matrix_t at = m;
        at.x0 -= x0;
        at.y0 -= y0;
        cairo_set_matrix(lc.get(), &at);
        Painter inside(r_, lc.get());
        inside.ownPicture_ = !content.empty();
        inside.drawContent(o, alpha, BlendMode::Normal);
        lc.reset();
        cairo_surface_flush(layer.picture.get());
      }
    }
    if (!layer.usable) return false;
    // Moved by whole pixels since it was drawn (same fraction): the picture moves with it.
    const int dx = content.empty() ? 0 : static_cast<int>(std::floor(m.x0) - std::floor(layer.originX));
    const int dy = content.empty() ? 0 : static_cast<int>(std::floor(m.y0) - std::floor(layer.originY));
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_set_source_surface(cr_, layer.picture.get(), layer.x + dx, layer.y + dy);
    cairo_set_operator(cr_, operatorOf(blend));
    cairo_paint(cr_);
    cairo_restore(cr_);
    return true;
  }

  void drawChildren(const Group& g, double alpha, BlendMode blend) {
    cairo_matrix_t m = toCairo(g.childTransform());
    cairo_transform(cr_, &m);
    for (const DisplayPtr& child : g.children()) draw(*child, alpha, blend);
  }

  void drawContent(const DisplayObject& o, double alpha, BlendMode blend) {
    switch (o.kind()) {
      case DisplayKind::Group:
      case DisplayKind::Stage:
        drawChildren(static_cast<const Group&>(o), alpha, blend);
        return;
      case DisplayKind::Container: {
        const auto& c = static_cast<const Container&>(o);
        const Bounds clip = c.clipBox();
        cairo_rectangle(cr_, clip.xMin, clip.yMin, clip.width(), clip.height());
        cairo_clip(cr_);
        drawChildren(c, alpha, blend);
        return;
      }
      case DisplayKind::Snapshot:
        drawSnapshot(static_cast<const Snapshot&>(o), alpha, blend);
        return;
      default:
        break;
    }
    const auto& effect = o.fill().effect;
    if (effect && effects().has(effect->name))
      drawWithEffect(o, alpha, blend, *effect);
    else
      drawLeaf(o, alpha, blend);
  }

  // True when the object's box (grown by its stroke) misses what can still be drawn here.
  bool outsideClip(const DisplayObject& o) {
    double x1, y1, x2, y2;
    cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
    const Bounds b = o.localBox();
    const double grow = o.stroke().width;
    return b.xMax + grow < x1 || b.xMin - grow > x2 || b.yMax + grow < y1 || b.yMin - grow > y2;
  }

  void drawLeaf(const DisplayObject& o, double alpha, BlendMode blend) {
    // Off the frame, or outside its container; particles spread beyond their layer's origin.
    if (o.kind() != DisplayKind::Particles && outsideClip(o)) return;
    if (fresh_ && (o.kind() == DisplayKind::Image || o.kind() == DisplayKind::Sprite || o.kind() == DisplayKind::Text ||
                   o.kind() == DisplayKind::BitmapText || o.fill().kind == Paint::Kind::Gradient))
      settleLater(o);
    cairo_set_operator(cr_, operatorOf(blend));
    switch (o.kind()) {
      case DisplayKind::Image: drawImage(static_cast<const Image&>(o), alpha); break;
      case DisplayKind::Sprite: drawSprite(static_cast<const Sprite&>(o), alpha); break;
      case DisplayKind::Text: drawText(static_cast<const Text&>(o), alpha); break;
      case DisplayKind::Particles: drawParticles(static_cast<const ParticleLayer&>(o), alpha, blend); break;
      case DisplayKind::BitmapText: drawBitmapText(static_cast<const BitmapText&>(o), alpha); break;
      default: drawShape(o, alpha); break;
    }
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
  }

  void drawShape(const DisplayObject& o, double alpha) {
    const bool isLine = o.kind() == DisplayKind::Line;
    if (!isLine && !(o.fill().kind == Paint::Kind::Gradient && drawCachedGradient(o, alpha)) &&
        shapePath(cr_, o)) {
      if (o.fill().kind == Paint::Kind::Image)
        fillWithImage(o.fill().image, o.localBox(), alpha);
      else if (setPaint(cr_, o.fill(), o.localBox(), alpha))
        cairo_fill(cr_);
      else
        cairo_new_path(cr_);
    }
    const Stroke& s = o.stroke();
    if (s.width <= 0 || s.color.a <= 0) return;
    if (ringPath(cr_, o, s.width / 2)) {  // closed shapes: the band around the edge, filled
      cairo_set_source_rgba(cr_, s.color.r, s.color.g, s.color.b, s.color.a * alpha);
      cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
      cairo_fill(cr_);
      cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    } else if (shapePath(cr_, o)) {
      cairo_set_source_rgba(cr_, s.color.r, s.color.g, s.color.b, s.color.a * alpha);
      cairo_set_line_width(cr_, s.width);
      cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
      cairo_set_line_cap(cr_, isLine ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
      cairo_stroke(cr_);
    }
    cairo_new_path(cr_);
  }

  // A gradient-filled rectangle, rounded rectangle or circle from its kept picture (made on first
  // use); false for other shapes and for turned ones.
  bool drawCachedGradient(const DisplayObject& o, double alpha) {
    if (ownPicture_) return false;  // the leaf's picture is the copy kept
    const DisplayKind kind = o.kind();
    if (kind != DisplayKind::Rect && kind != DisplayKind::RoundedRect && kind != DisplayKind::Circle) return false;
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    if (!axisAligned(m)) return false;
    const Bounds box = o.localBox();
    const Bounds dev = fromCairo(m).apply(box);
    const int x0 = static_cast<int>(std::floor(dev.xMin)), y0 = static_cast<int>(std::floor(dev.yMin));
    const int w = static_cast<int>(std::ceil(dev.xMax)) - x0, h = static_cast<int>(std::ceil(dev.yMax)) - y0;
    if (w < 1 || h < 1 || w > 4096 || h > 4096) return false;
    std::string key(1, static_cast<char>('0' + static_cast<int>(kind)));
    for (double v : {m.xx, m.yy, m.x0 - x0, m.y0 - y0, box.xMin, box.yMin, box.xMax, box.yMax, shapeRadius(o), alpha})
      keyAppend(key, v);
    const LinearGradient& g = o.fill().gradient;
    for (const Point& p : {g.p1, g.p2}) {
      keyAppend(key, p.x);
      keyAppend(key, p.y);
    }
    keyAppend(key, g.color1);
    keyAppend(key, g.color2);
    for (const GradientStop& st : g.stops) {
      keyAppend(key, st.position);
      keyAppend(key, st.color);
    }
    // A shape that changes in this frame is drawn from a picture kept already (it moved by whole
    // pixels), never makes one.
    if (fresh_ && !r_.gradients_.pictures.contains(key)) return false;
    cairo_surface_t* pic = r_.gradients_.get(key, w, h, [&](cairo_t* gc) {
      cairo_matrix_t at = m;
      at.x0 -= x0;
      at.y0 -= y0;
      cairo_set_matrix(gc, &at);
      shapePath(gc, o);
      if (setPaint(gc, o.fill(), box, alpha)) cairo_fill(gc);
    });
    if (!pic) return false;
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_set_source_surface(cr_, pic, x0, y0);
    cairo_paint(cr_);
    cairo_restore(cr_);
    return true;
  }

  // Draws `src` (its pixel rectangle `from`) stretched over `box`. A picture named by `key` is
  // scaled once to the size it has on the frame and kept, so that later frames only copy it: a
  // straight picture is copied to whole pixels, a turned one is painted through one bilinear pass.
  void drawPicture(cairo_surface_t* src, const std::string& key, const SheetFrame& from, const Bounds& box,
                   double alpha) {
    if (from.width <= 0 || from.height <= 0 || box.width() == 0 || box.height() == 0) return;
    cairo_save(cr_);
    cairo_translate(cr_, box.xMin, box.yMin);
    cairo_scale(cr_, box.width() / from.width, box.height() / from.height);
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    const int tw = static_cast<int>(std::lround(from.width * std::hypot(m.xx, m.yx)));
    const int th = static_cast<int>(std::lround(from.height * std::hypot(m.xy, m.yy)));
    const bool straight = axisAligned(m);
    const bool whole = from.x == 0 && from.y == 0 && from.width == cairo_image_surface_get_width(src) &&
                       from.height == cairo_image_surface_get_height(src);
    cairo_surface_t* pic = src;
    Surface part;
    bool exact = false;  // the picture has its size on the frame
    if (whole && tw == from.width && th == from.height) {
      exact = true;
    } else if (cairo_surface_t* scaled = key.empty() || fresh_ ? nullptr : r_.scaledPicture(key, src, from, tw, th)) {
      pic = scaled;
      cairo_scale(cr_, from.width / tw, from.height / th);
      exact = true;
    } else if (!whole) {
      part = Surface(cairo_surface_create_for_rectangle(src, from.x, from.y, from.width, from.height));
      pic = part.get();
    }
    if (straight && exact) {  // whole device pixels: a plain copy
      cairo_identity_matrix(cr_);
      cairo_set_source_surface(cr_, pic, std::round(m.x0), std::round(m.y0));
    } else {
      cairo_set_source_surface(cr_, pic, 0, 0);
      cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_BILINEAR);
    }
    // Outside the picture the pattern is empty: the paint is bounded by the picture, and a turned
    // picture's edges are smoothed by the filter.
    cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_NONE);
    cairo_paint_with_alpha(cr_, alpha);
    cairo_restore(cr_);
  }

  // The pixels of a path: the texture store's while it holds them, else the image cache's.
  DecodedImage pixelsOf(const std::string& path, int hintWidth = 0, int hintHeight = 0) {
    if (SharedSurface px = texturePixels(path))
      return {px, cairo_image_surface_get_width(px.get()), cairo_image_surface_get_height(px.get()), false};
    return r_.images().get(path, hintWidth, hintHeight);
  }

  // Fills the current path with the picture sized to box × scale and centred on the box.
  void fillWithImage(const ImageFill& fill, const Bounds& box, double alpha) {
    const DecodedImage d = pixelsOf(joinPath(fill.baseDir, fill.file));
    const double tw = box.width() * fill.scaleX, th = box.height() * fill.scaleY;
    if (!(std::abs(tw) > 1e-9 && std::abs(th) > 1e-9) || d.width <= 0 || d.height <= 0) {
      cairo_new_path(cr_);
      return;
    }
    cairo_save(cr_);
    cairo_clip(cr_);
    cairo_pattern_t* pat = cairo_pattern_create_for_surface(d.surface.get());
    cairo_matrix_t m;  // user space -> picture pixels
    cairo_matrix_init_scale(&m, d.width / tw, d.height / th);
    const Point c = box.centre();
    cairo_matrix_translate(&m, -(c.x - tw / 2), -(c.y - th / 2));
    cairo_pattern_set_matrix(pat, &m);
    cairo_pattern_set_extend(pat, fill.wrap == TextureWrap::Repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pat, CAIRO_FILTER_BILINEAR);
    cairo_set_source(cr_, pat);
    cairo_paint_with_alpha(cr_, alpha);
    cairo_pattern_destroy(pat);
    cairo_restore(cr_);
  }

  void drawImage(const Image& img, double alpha) {
    if (const auto* quad = dynamic_cast<const QuadImage*>(&img)) return drawQuad(*quad, alpha);
    const Size natural = img.naturalSize();
    const auto& part = img.sourceFrame();
    const DecodedImage d = part ? pixelsOf(img.path())
                                : pixelsOf(img.path(), static_cast<int>(std::lround(natural.width)),
                                           static_cast<int>(std::lround(natural.height)));
    cairo_surface_t* src = d.surface.get();
    std::string key = img.path();
    if (img.fill().kind == Paint::Kind::Solid && !isWhite(img.fill().color)) {
      src = r_.tinted(img.path(), d, img.fill().color);
      key = tintKey(img.path(), img.fill().color);
    }
    drawPicture(src, key, part && !d.placeholder ? *part : wholeOf(src), img.localBox(), alpha);
  }

  // Each particle is its image (or sheet frame) centred across and anchored vertically on its
  // position, turned and scaled. Tints are rounded to steps of 1/16 so that their copies stay few.
  // A particle is drawn from a copy of its picture kept at the power of two at or above its size
  // on the frame, with the nearest pixel: filtering a picture of about the drawn size costs far
  // less than a bilinear pass per particle and looks the same.
  void drawParticles(const ParticleLayer& layer, double alpha, BlendMode blend) {
    const auto& refs = layer.images();
    std::vector<std::optional<DecodedImage>> pics(refs.size());
    cairo_matrix_t base;
    cairo_get_matrix(cr_, &base);
    const double frameScale = std::sqrt(std::abs(base.xx * base.yy - base.xy * base.yx));
    for (const Particle& p : layer.particles()) {
      const double a = alpha * p.alpha * p.color.a;
      if (p.image < 0 || a <= 0 || p.scale <= 0) continue;
      auto& pic = pics[p.image];
      if (!pic) pic = pixelsOf(refs[p.image].path);
      if (pic->placeholder) continue;  // a missing picture shows nothing
      cairo_surface_t* src = pic->surface.get();
      const std::string& path = refs[p.image].path;
      std::string key = path;
      const Color tint{std::round(p.color.r * 16) / 16, std::round(p.color.g * 16) / 16,
                       std::round(p.color.b * 16) / 16, 1};
      if (!isWhite(tint)) {
        src = r_.tinted(path, *pic, tint);
        key = tintKey(path, tint);
      }
      const bool part = p.frame.width > 0 && p.frame.height > 0;
      const SheetFrame f = part ? p.frame : wholeOf(src);
      const double k = p.scale * (p.type && p.type->size > 0 ? p.type->size / f.width : 1);
      const double ay = p.type ? p.type->anchorY : 0.5;
      const double level = std::clamp(std::exp2(std::ceil(std::log2(std::max(1e-6, k * frameScale)))), 0.125, 8.0);
      const int lw = static_cast<int>(std::lround(f.width * level)), lh = static_cast<int>(std::lround(f.height * level));
      char levelMark[16];
      std::snprintf(levelMark, sizeof levelMark, "|L%g", level);  // one steady size per level
      const std::string copyKey = key + levelMark;
      cairo_surface_t* copy = r_.scaledPicture(copyKey, src, f, lw, lh);
      cairo_save(cr_);
      cairo_translate(cr_, p.x, p.y);
      cairo_rotate(cr_, p.rotation * kPi / 180);
      cairo_scale(cr_, k, k);
      const BlendMode mode = p.type && p.type->blend != BlendMode::Normal ? p.type->blend : blend;
      cairo_set_operator(cr_, operatorOf(mode));
      if (copy) {
        cairo_scale(cr_, f.width / lw, f.height / lh);
        // Only the copy's opaque part (and a clear pixel around it) can change a pixel: the paint
        // is clipped to it, row band by row band on the frame.
        const PixelBox& opaque = r_.opaqueBox(copyKey, copy);
        if (opaque.empty()) {
          cairo_restore(cr_);
          continue;
        }
        cairo_matrix_t at;
        cairo_get_matrix(cr_, &at);
        const double ox = -lw / 2.0, oy = -ay * lh;
        std::array<Point, 4> quad = {Point{ox + opaque.x0 - 1, oy + opaque.y0 - 1}, Point{ox + opaque.x1 + 1, oy + opaque.y0 - 1},
                                     Point{ox + opaque.x1 + 1, oy + opaque.y1 + 1}, Point{ox + opaque.x0 - 1, oy + opaque.y1 + 1}};
        for (Point& c : quad) cairo_matrix_transform_point(&at, &c.x, &c.y);
        cairo_identity_matrix(cr_);
        const bool shows = clipToQuad(cr_, quad);
        cairo_set_matrix(cr_, &at);
        if (!shows) {
          cairo_restore(cr_);
          continue;
        }
        cairo_set_source_surface(cr_, copy, ox, oy);
        cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_FAST);
      } else {  // the first sight of this size: straight from the picture
        cairo_set_source_surface(cr_, src, -f.x - f.width / 2, -f.y - ay * f.height);
        cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_BILINEAR);
        if (part) {
          cairo_rectangle(cr_, -f.width / 2, -ay * f.height, f.width, f.height);
          cairo_clip(cr_);
        }
      }
      cairo_paint_with_alpha(cr_, a);
      cairo_restore(cr_);
    }
  }

  void drawBitmapText(const BitmapText& t, double alpha) {
    const Bounds box = t.localBox();
    const Color tint = t.fill().kind == Paint::Kind::Solid ? t.fill().color : Color{};
    const auto& font = t.font();
    DecodedImage page;
    cairo_surface_t* src = nullptr;
    std::string key;
    if (font && font->page()) {
      key = font->page()->path();
      page = pixelsOf(key);
      src = page.surface.get();
      if (!isWhite(tint)) {
        src = r_.tinted(key, page, tint);
        key = tintKey(key, tint);
      }
    }
    for (const BitmapText::Piece& piece : t.pieces()) {
      const Bounds b{box.xMin + piece.x, box.yMin + piece.y, box.xMin + piece.x + piece.width,
                     box.yMin + piece.y + piece.height};
      if (piece.frame > 0) {
        if (src && !page.placeholder) drawPicture(src, key, font->page()->frame(piece.frame), b, alpha);
        continue;
      }
      if (tint.a * alpha <= 0) continue;
      auto layout = r_.texts().get(TextStyle{.text = piece.text, .size = t.size()});
      cairo_set_source_rgba(cr_, tint.r, tint.g, tint.b, tint.a * alpha);
      cairo_save(cr_);
      cairo_translate(cr_, b.xMin, b.yMin);
      layout->draw(cr_);
      cairo_restore(cr_);
    }
  }

  // A file's picture (tinted like an image) or the owned snapshot's picture, on the four corners.
  void drawQuad(const QuadImage& q, double alpha) {
    cairo_surface_t* src = nullptr;
    DecodedImage d;
    if (const auto& snap = q.snapshot()) {
      cairo_matrix_t m;
      cairo_get_matrix(cr_, &m);
      const double scale = std::clamp(std::sqrt(std::abs(m.xx * m.yy - m.xy * m.yx)), 0.25, 8.0);
      src = r_.snapshotPicture(*snap, scale).shown.get();
    } else {
      d = pixelsOf(q.path(), static_cast<int>(std::lround(q.width())), static_cast<int>(std::lround(q.height())));
      src = d.surface.get();
      if (src && q.fill().kind == Paint::Kind::Solid && !isWhite(q.fill().color)) src = r_.tinted(q.path(), d, q.fill().color);
    }
    drawQuadPicture(cr_, src, q.corners(), alpha);
  }

  void drawSprite(const Sprite& sp, double alpha) {
    if (!sp.sheet()) return;
    const DecodedImage d = pixelsOf(sp.sheet()->path());
    SheetFrame f = sp.sheet()->frame(sp.sheetFrame());
    if (d.placeholder) f = wholeOf(d.surface.get());  // no frames to cut from a placeholder
    cairo_surface_t* src = d.surface.get();
    std::string key = sp.sheet()->path();
    if (sp.fill().kind == Paint::Kind::Solid && !isWhite(sp.fill().color)) {
      src = r_.tinted(sp.sheet()->path(), d, sp.fill().color);
      key = tintKey(sp.sheet()->path(), sp.fill().color);
    }
    drawPicture(src, key, f, sp.localBox(), alpha);
  }

  void drawText(const Text& t, double alpha) {
    if (t.text().empty()) return;
    auto layout = r_.texts().get(t.style());
    const Bounds box = t.localBox();
    if (fresh_ && t.fill().kind == Paint::Kind::Solid && drawChangingText(t, *layout, box, alpha)) return;
    if (!setPaint(cr_, t.fill(), box, alpha)) return;
    cairo_save(cr_);
    cairo_translate(cr_, box.xMin, box.yMin);  // the paint stays where it was set
    layout->draw(cr_);
    cairo_restore(cr_);
  }

  // A text that changes in this frame (a zoom, a pulse) would have its glyphs made again at every new
  // size: it is drawn from a picture at the nearest of 16 sizes an octave, stretched by 2 % at most.
  bool drawChangingText(const Text& t, const TextLayout& layout, const Bounds& box, double alpha) {
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    const double scale = std::sqrt(std::abs(m.xx * m.yy - m.xy * m.yx));
    if (!(scale > 0.05 && scale < 16)) return false;
    const double q = std::exp2(std::round(std::log2(scale) * 16) / 16);
    constexpr int kPad = 2;
    const int w = static_cast<int>(std::ceil(box.width() * q)) + 2 * kPad;
    const int h = static_cast<int>(std::ceil(box.height() * q)) + 2 * kPad;
    if (w > 4096 || h > 4096) return false;
    const Color& c = t.fill().color;
    std::string key = "text\x1f" + t.text() + "\x1f" + t.font() + "\x1f";
    for (double v : {t.fontSize(), t.wrapWidth(), double(static_cast<int>(t.align())), q, alpha}) keyAppend(key, v);
    keyAppend(key, c);
    cairo_surface_t* pic = r_.scaled_.get(key, w, h, [&](cairo_t* pc) {
      cairo_translate(pc, kPad, kPad);
      cairo_scale(pc, q, q);
      cairo_set_source_rgba(pc, c.r, c.g, c.b, c.a * alpha);
      layout.draw(pc);
    });
    cairo_save(cr_);
    cairo_translate(cr_, box.xMin, box.yMin);
    cairo_scale(cr_, 1 / q, 1 / q);
    cairo_set_source_surface(cr_, pic, -kPad, -kPad);
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_BILINEAR);
    cairo_paint(cr_);
    cairo_restore(cr_);
    return true;
  }

  // Clips drawing to `o`'s own box, grown by its stroke.
  void clipToBox(const DisplayObject& o) {
    const Bounds b = o.localBox();
    const double grow = o.stroke().width;
    cairo_rectangle(cr_, b.xMin - grow, b.yMin - grow, b.width() + 2 * grow, b.height() + 2 * grow);
    cairo_clip(cr_);
  }

  // Draws the object off-screen (just its box), runs the effect over those pixels, composites.
  // An effect that spreads is cut only to its painted area (which keepWhole clips to), so that the
  // spread pixels stay; its lengths are scaled to the pixels here.
  void drawWithEffect(const DisplayObject& o, double alpha, BlendMode blend, const FillEffect& fx) {
    keepWhole(o);
    cairo_save(cr_);
    if (effects().reach(fx.name, fx.params) <= 0) clipToBox(o);
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    const double pixelScale = std::sqrt(std::abs(m.xx * m.yy - m.xy * m.yx));
    cairo_push_group(cr_);
    drawLeaf(o, 1.0, BlendMode::Normal);
    cairo_pattern_t* pat = cairo_pop_group(cr_);
    cairo_surface_t* s = nullptr;
    if (cairo_pattern_get_surface(pat, &s) == CAIRO_STATUS_SUCCESS &&
        cairo_surface_get_type(s) == CAIRO_SURFACE_TYPE_IMAGE)
      effects().apply(fx.name, fx.params, s, pixelScale);
    cairo_set_source(cr_, pat);
    cairo_set_operator(cr_, operatorOf(blend));
    cairo_paint_with_alpha(cr_, alpha);
    cairo_pattern_destroy(pat);
    cairo_restore(cr_);
  }

  void drawSnapshot(const Snapshot& s, double alpha, BlendMode blend) {
    cairo_matrix_t m;  // the picture is drawn at the mean scale of the frame here
    cairo_get_matrix(cr_, &m);
    const double scale = std::clamp(std::sqrt(std::abs(m.xx * m.yy - m.xy * m.yx)), 0.25, 8.0);
    SnapshotPicture& pic = r_.snapshotPicture(s, scale);
    if (!pic.shown) return;
    cairo_set_operator(cr_, operatorOf(blend));
    drawPicture(pic.shown.get(), {}, wholeOf(pic.shown.get()), s.localBox(), alpha);
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
  }

  // The object through its mask image: its luminance is the coverage, and outside the mask
  // picture nothing shows. The mask sits on the object's origin, moved by its offset and turned
  // and scaled about its centre.
  void drawMasked(const DisplayObject& o, double alpha, BlendMode blend) {
    keepWhole(o);
    const Mask& m = *o.mask();
    cairo_surface_t* mask = r_.maskSurface(m);
    const Affine place = Affine::compose(m.offsetX, m.offsetY, m.rotation, m.scaleX, m.scaleY);
    if (!invertible(place)) return;
    const double mw = cairo_image_surface_get_width(mask), mh = cairo_image_surface_get_height(mask);
    cairo_save(cr_);
    cairo_matrix_t pm = toCairo(place);
    cairo_transform(cr_, &pm);
    cairo_rectangle(cr_, -mw / 2, -mh / 2, mw, mh);
    // Where the mask is clear nothing shows either: the drawing is cut to the rows of its covering
    // part on the frame as well, grown by the reach of the mask's filter (a pixel and more where
    // the mask is shrunk).
    const PixelBox& cover = r_.maskCover(m, mask);
    cairo_matrix_t mm;
    cairo_get_matrix(cr_, &mm);
    const double gx = 2 + std::ceil(2 / std::max(1e-3, std::hypot(mm.xx, mm.yx)));
    const double gy = 2 + std::ceil(2 / std::max(1e-3, std::hypot(mm.xy, mm.yy)));
    const double cx0 = cover.x0 - gx - mw / 2, cx1 = cover.x1 + gx - mw / 2;
    const double cy0 = cover.y0 - gy - mh / 2, cy1 = cover.y1 + gy - mh / 2;
    std::array<Point, 4> quad = {Point{cx0, cy0}, Point{cx1, cy0}, Point{cx1, cy1}, Point{cx0, cy1}};
    for (Point& c : quad) cairo_user_to_device(cr_, &c.x, &c.y);
    cairo_restore(cr_);
    cairo_clip(cr_);  // only the mask's picture area is drawn at all
    if (cover.empty()) return;
    cairo_matrix_t at;
    cairo_get_matrix(cr_, &at);
    cairo_identity_matrix(cr_);
    const bool shows = clipToQuad(cr_, quad);
    cairo_set_matrix(cr_, &at);
    if (!shows) return;
    cairo_push_group(cr_);
    drawContent(o, alpha, BlendMode::Normal);
    cairo_pop_group_to_source(cr_);
    cairo_set_operator(cr_, operatorOf(blend));
    cairo_transform(cr_, &pm);
    cairo_mask_surface(cr_, mask, -mw / 2, -mh / 2);
  }

  Renderer& r_;
  cairo_t* cr_;
  bool live_ = false;
  bool fresh_ = false;  // the object being drawn, or one of its parents, changed in this frame
  bool ownPicture_ = false;  // drawing a leaf into its own kept picture
};

void Renderer::paint(const DisplayObject& root, cairo_t* cr, bool live) { Painter(*this, cr, live).draw(root, 1.0); }

}  // namespace eng
