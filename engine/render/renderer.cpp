#include "engine/render/renderer.hpp"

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

namespace {

constexpr double kPi = 3.14159265358979323846;

cairo_matrix_t toCairo(const Affine& m) {
  cairo_matrix_t c;
  cairo_matrix_init(&c, m.a, m.b, m.c, m.d, m.tx, m.ty);
  return c;
}

bool invertible(const Affine& m) { return std::abs(m.a * m.d - m.b * m.c) > 1e-12; }

cairo_operator_t operatorOf(BlendMode mode) {
  switch (mode) {
    case BlendMode::Add: return CAIRO_OPERATOR_ADD;
    case BlendMode::Screen: return CAIRO_OPERATOR_SCREEN;
    case BlendMode::Normal: break;
  }
  return CAIRO_OPERATOR_OVER;
}

// Sets the paint as the source for a shape whose box is `box` (local units); false for no paint.
bool setPaint(cairo_t* cr, const Paint& paint, const Bounds& box, double alpha) {
  switch (paint.kind) {
    case Paint::Kind::None: return false;
    case Paint::Kind::Solid: {
      const Color& c = paint.color;
      cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * alpha);
      return c.a * alpha > 0;
    }
    case Paint::Kind::Image: return false;  // shapes only, through fillWithImage
    case Paint::Kind::Gradient: break;
  }
  // The gradient is given to cairo in device space: a gradient pattern under a turned or scaled
  // user space makes pixman transform every pixel, which is several times slower.
  const LinearGradient& g = paint.gradient;
  auto at = [&box](Point p) {
    return Point{box.xMin + p.x * box.width(), box.yMin + p.y * box.height()};
  };
  const Point a = at(g.p1), b = at(g.p2);
  const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  const double det = m.xx * m.yy - m.xy * m.yx;
  if (len2 <= 0 || std::abs(det) < 1e-12) {
    const Color& c = g.stops.empty() ? g.color1 : g.stops.front().color;
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * alpha);
    return true;
  }
  // t(x) = dot(x - P1, v) in device space, with v = A^-T d / |d|^2 (A the linear part of the CTM).
  double p1x = a.x, p1y = a.y;
  cairo_user_to_device(cr, &p1x, &p1y);
  const double vx = (m.yy * dx - m.yx * dy) / det / len2;
  const double vy = (-m.xy * dx + m.xx * dy) / det / len2;
  const double v2 = vx * vx + vy * vy;
  cairo_pattern_t* pat = cairo_pattern_create_linear(p1x, p1y, p1x + vx / v2, p1y + vy / v2);
  auto stop = [pat, alpha](double pos, const Color& c) {
    cairo_pattern_add_color_stop_rgba(pat, std::clamp(pos, 0.0, 1.0), c.r, c.g, c.b, c.a * alpha);
  };
  if (g.stops.empty()) {
    stop(0, g.color1);
    stop(1, g.color2);
  } else {
    for (const GradientStop& st : g.stops) stop(st.position, st.color);
  }
  cairo_identity_matrix(cr);
  cairo_set_source(cr, pat);  // locked to device space
  cairo_set_matrix(cr, &m);
  cairo_pattern_destroy(pat);
  return true;
}

// For rectangles, rounded rectangles and circles: the band `half` wide on each side of the edge as
// two closed paths (filled even-odd it is the stroke, and much cheaper to draw than a stroke).
bool ringPath(cairo_t* cr, const DisplayObject& o, double half) {
  const Bounds b = o.localBox();
  const Bounds out{b.xMin - half, b.yMin - half, b.xMax + half, b.yMax + half};
  const Bounds in{b.xMin + half, b.yMin + half, std::max(b.xMin + half, b.xMax - half),
                  std::max(b.yMin + half, b.yMax - half)};
  switch (o.kind()) {
    case DisplayKind::Rect:
      cairo_rectangle(cr, out.xMin, out.yMin, out.width(), out.height());
      cairo_rectangle(cr, in.xMin, in.yMin, in.width(), in.height());
      return true;
    case DisplayKind::RoundedRect: {
      const double r = std::clamp(static_cast<const RoundedRect&>(o).radius(), 0.0,
                                  std::min(b.width(), b.height()) / 2);
      roundedRectPath(cr, out, r + half);
      roundedRectPath(cr, in, std::max(0.0, r - half));
      return true;
    }
    case DisplayKind::Circle: {
      const Point c = b.centre();
      const double r = static_cast<const Circle&>(o).radius();
      cairo_new_sub_path(cr);
      cairo_arc(cr, c.x, c.y, r + half, 0, 2 * kPi);
      cairo_new_sub_path(cr);
      cairo_arc(cr, c.x, c.y, std::max(0.0, r - half), 0, 2 * kPi);
      return true;
    }
    default:
      return false;
  }
}

// The shape's outline as the current path; false for kinds that are not shapes.
bool shapePath(cairo_t* cr, const DisplayObject& o) {
  const Bounds box = o.localBox();
  switch (o.kind()) {
    case DisplayKind::Rect:
      cairo_rectangle(cr, box.xMin, box.yMin, box.width(), box.height());
      return true;
    case DisplayKind::RoundedRect:
      roundedRectPath(cr, box, static_cast<const RoundedRect&>(o).radius());
      return true;
    case DisplayKind::Circle: {
      const Point c = box.centre();
      cairo_new_sub_path(cr);
      cairo_arc(cr, c.x, c.y, static_cast<const Circle&>(o).radius(), 0, 2 * kPi);
      return true;
    }
    case DisplayKind::Line:
    case DisplayKind::Polygon: {
      const auto& pts = static_cast<const PointShape&>(o).points();
      for (std::size_t i = 0; i < pts.size(); ++i)
        (i ? cairo_line_to : cairo_move_to)(cr, pts[i].x, pts[i].y);
      if (o.kind() == DisplayKind::Polygon && pts.size() > 2) cairo_close_path(cr);
      return !pts.empty();
    }
    default:
      return false;
  }
}

SheetFrame wholeOf(cairo_surface_t* s) {
  return {0, 0, double(cairo_image_surface_get_width(s)), double(cairo_image_surface_get_height(s))};
}

bool isWhite(const Color& c) { return c.r >= 1 && c.g >= 1 && c.b >= 1 && c.a >= 1; }

Affine fromCairo(const cairo_matrix_t& m) { return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}; }

// A device space that is the local one moved and stretched, not turned or mirrored.
bool axisAligned(const cairo_matrix_t& m) {
  return std::abs(m.xy) < 1e-9 && std::abs(m.yx) < 1e-9 && m.xx > 0 && m.yy > 0;
}

// A number's exact bytes, for cache keys.
void keyAppend(std::string& key, double v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); }

void keyAppend(std::string& key, const Color& c) {
  for (double v : {c.r, c.g, c.b, c.a}) keyAppend(key, v);
}

void keyAppend(std::string& key, const std::string& s) {
  keyAppend(key, double(s.size()));
  key += s;
}

void keyAppend(std::string& key, const Paint& p) {
  key += static_cast<char>('0' + static_cast<int>(p.kind));
  keyAppend(key, p.color);
  if (p.kind != Paint::Kind::Gradient) return;
  const LinearGradient& g = p.gradient;
  for (double v : {g.p1.x, g.p1.y, g.p2.x, g.p2.y}) keyAppend(key, v);
  keyAppend(key, g.color1);
  keyAppend(key, g.color2);
  for (const GradientStop& st : g.stops) {
    keyAppend(key, st.position);
    keyAppend(key, st.color);
  }
}

// What an image, sheet frame or text draws, apart from where: equal for two frames, its picture
// on the frame differs only by the whole pixels it moved. Empty for other kinds (and for images on
// four corners, whose corners are their content).
std::string leafContent(const DisplayObject& o) {
  std::string key(1, static_cast<char>('0' + static_cast<int>(o.kind())));
  switch (o.kind()) {
    case DisplayKind::Image: {
      if (dynamic_cast<const QuadImage*>(&o)) return {};
      const auto& img = static_cast<const Image&>(o);
      keyAppend(key, img.path());
      if (const auto& f = img.sourceFrame())
        for (double v : {f->x, f->y, f->width, f->height}) keyAppend(key, v);
      keyAppend(key, img.naturalSize().width);
      keyAppend(key, img.naturalSize().height);
      break;
    }
    case DisplayKind::Sprite: {
      const auto& sp = static_cast<const Sprite&>(o);
      if (!sp.sheet()) return {};
      keyAppend(key, sp.sheet()->path());
      keyAppend(key, double(sp.sheetFrame()));
      break;
    }
    case DisplayKind::Text: {
      const TextStyle& st = static_cast<const Text&>(o).style();
      keyAppend(key, st.text);
      keyAppend(key, st.font);
      for (double v : {st.size, st.wrapWidth, double(static_cast<int>(st.align))}) keyAppend(key, v);
      break;
    }
    default:
      return {};
  }
  const Bounds b = o.localBox();
  for (double v : {b.xMin, b.yMin, b.xMax, b.yMax}) keyAppend(key, v);
  keyAppend(key, o.fill());
  return key;
}

// Every blend inside is the normal one: drawn into a layer of its own, the subtree then composes
// like the objects drawn one by one.
bool normalBlendOnly(const DisplayObject& o) {
  if (o.blendMode() != BlendMode::Normal) return false;
  if (o.kind() == DisplayKind::Particles)  // particle types blend in their own way
    for (const Particle& p : static_cast<const ParticleLayer&>(o).particles())
      if (p.type && p.type->blend != BlendMode::Normal) return false;
  if (const auto* g = dynamic_cast<const Group*>(&o))
    for (const DisplayPtr& c : g->children())
      if (!normalBlendOnly(*c)) return false;
  return true;
}

// dst = src times the tint, component by component.
void multiply(cairo_surface_t* from, cairo_surface_t* to, const Color& tint) {
  const PixelView src(from);
  PixelView dst(to);
  const float a = float(tint.a);  // premultiplied: the tint's alpha scales the colour as well
  const float k[4] = {float(tint.r) * a, float(tint.g) * a, float(tint.b) * a, a};
  for (int y = 0; y < src.height(); ++y)
    for (int x = 0; x < src.width(); ++x) {
      auto c = src.premultiplied(x, y);
      for (int i = 0; i < 4; ++i) c[i] *= k[i];
      dst.setPremultiplied(x, y, c);
    }
}

// Clips to whole-pixel rows of the convex quad `q` (device space), each row band as wide as the
// quad is within it: a thin turned picture then composites only the pixels it may touch instead of
// its whole bounding box. Aligned to whole pixels, the clip changes no pixel it lets through.
// False when the quad lies outside what may be drawn.
bool clipToQuad(cairo_t* cr, const std::array<Point, 4>& q) {
  double cx0, cy0, cx1, cy1;
  cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
  double yMin = q[0].y, yMax = q[0].y;
  for (const Point& p : q) yMin = std::min(yMin, p.y), yMax = std::max(yMax, p.y);
  const int top = static_cast<int>(std::floor(std::max(yMin, cy0))) - 1;
  const int bottom = static_cast<int>(std::ceil(std::min(yMax, cy1))) + 1;
  if (top >= bottom) return false;
  // Rows grouped so that a band's width exceeds the quad's by a few pixels at most.
  double slope = 0;
  for (int i = 0; i < 4; ++i) {
    const Point& a = q[i];
    const Point& b = q[(i + 1) % 4];
    if (std::abs(b.y - a.y) > 1) slope = std::max(slope, std::abs(b.x - a.x) / std::abs(b.y - a.y));
  }
  const int band = std::clamp(slope > 0 ? static_cast<int>(6 / slope) : 64, 4, 64);
  bool any = false;
  for (int y0 = top; y0 < bottom; y0 += band) {
    const double ya = y0, yb = std::min(y0 + band, bottom);
    double xMin = 1e300, xMax = -1e300;
    for (int i = 0; i < 4; ++i) {
      const Point& a = q[i];
      const Point& b = q[(i + 1) % 4];
      if (a.y >= ya && a.y <= yb) xMin = std::min(xMin, a.x), xMax = std::max(xMax, a.x);
      for (double y : {ya, yb})
        if ((a.y - y) * (b.y - y) < 0) {
          const double x = a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
          xMin = std::min(xMin, x), xMax = std::max(xMax, x);
        }
    }
    const double x0 = std::max(std::floor(xMin) - 1, std::floor(cx0)), x1 = std::min(std::ceil(xMax) + 1, std::ceil(cx1));
    if (x0 >= x1) continue;
    cairo_rectangle(cr, x0, ya, x1 - x0, yb - ya);
    any = true;
  }
  if (!any) {
    cairo_new_path(cr);
    return false;
  }
  cairo_clip(cr);
  return true;
}

std::string tintKey(const std::string& path, const Color& tint) {
  char key[64];
  std::snprintf(key, sizeof key, "|%.3f,%.3f,%.3f,%.3f", tint.r, tint.g, tint.b, tint.a);
  return path + key;
}

}  // namespace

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

// ---------------------------------------------------------------- the painter

// Cached pictures: an object that did not change in this frame ("settled") is drawn from pictures
// kept between frames, an object that changed in it ("fresh") is drawn directly, so a moving or
// fading object makes no copies. What is kept:
// - static subtrees (a group or container of at least kLayerMinPixels on the frame, not turned,
//   normal blending inside: a scene's background, a panel) as one layer at the frame's scale,
//   composited with one copy; the layer is drawn again when anything inside changes, or the group
//   moves, scales or fades;
// - images, sheet frames and texts with normal blending, up to kLeafMaxPixels, as they show on the
//   frame (turned ones too): glyphs and turned, filtered pictures cost many times their copy;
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
    const bool leaf = kind == DisplayKind::Image || kind == DisplayKind::Sprite || kind == DisplayKind::Text;
    if (!live_ || !(group || leaf)) return false;
    if (blend != BlendMode::Normal || o.mask() || (leaf && o.fill().effect)) return false;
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
    const bool changed = fresh_ || o.subtreeChangedInFrame() == r_.frameNumber_;
    if (changed) {
      // A moved image or text whose picture was drawn whole at the same fraction of a pixel is
      // copied from it; anything else that changes is drawn directly.
      auto it = r_.layers_.find(&o);
      const bool moved = !content.empty() && it != r_.layers_.end() && !it->second.owner.expired() &&
                         it->second.key == key && it->second.usable && it->second.whole && it->second.picture;
      if (!moved) {
        settleLater(o);
        return false;
      }
    }
    Layer& layer = r_.layer(o);
    const bool whole = area->xMin >= 0 && area->yMin >= 0 && std::ceil(area->xMax) + 1 <= r_.frameWidth() &&
                       std::ceil(area->yMax) + 1 <= r_.frameHeight();
    if (layer.key != key || (!content.empty() && whole && !layer.whole)) {
      layer.key = key;
      layer.usable = normalBlendOnly(o);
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
        Painter(r_, lc.get()).drawContent(o, alpha, BlendMode::Normal);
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
    if (fresh_ && (o.kind() == DisplayKind::Image || o.kind() == DisplayKind::Sprite ||
                   o.kind() == DisplayKind::Text || o.fill().kind == Paint::Kind::Gradient))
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
    const double radius = kind == DisplayKind::RoundedRect ? static_cast<const RoundedRect&>(o).radius()
                          : kind == DisplayKind::Circle    ? static_cast<const Circle&>(o).radius()
                                                           : 0;
    for (double v : {m.xx, m.yy, m.x0 - x0, m.y0 - y0, box.xMin, box.yMin, box.xMax, box.yMax, radius, alpha})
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
  void drawWithEffect(const DisplayObject& o, double alpha, BlendMode blend, const FillEffect& fx) {
    keepWhole(o);
    cairo_save(cr_);
    clipToBox(o);
    cairo_push_group(cr_);
    drawLeaf(o, 1.0, BlendMode::Normal);
    cairo_pattern_t* pat = cairo_pop_group(cr_);
    cairo_surface_t* s = nullptr;
    if (cairo_pattern_get_surface(pat, &s) == CAIRO_STATUS_SUCCESS &&
        cairo_surface_get_type(s) == CAIRO_SURFACE_TYPE_IMAGE)
      effects().apply(fx.name, fx.params, s);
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
};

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

Renderer::Renderer() {
  if (!hasEngine()) return;
  evictionEngine_ = &engine();
  evictionListener_ = onTextureEvicted([this](const std::string& path) { evictImage(path); });
}

Renderer::~Renderer() {
  if (attachedEngine_ && hasEngine() && &engine() == attachedEngine_)
    attachedEngine_->removePresenter(presenter_);
  if (evictionEngine_ && hasEngine() && &engine() == evictionEngine_) removeTextureEvictionListener(evictionListener_);
}

namespace {
// Cache keys of a path's copies start with the path and go on with one of these marks.
bool keyOfPath(const std::string& key, const std::string& path) {
  return key.size() > path.size() && key.compare(0, path.size(), path) == 0 &&
         (key[path.size()] == '|' || key[path.size()] == '@');
}
}  // namespace

void Renderer::evictImage(const std::string& path) {
  images().evict(path);
  masks_.erase(path);
  opaque_.erase("mask\x1f" + path);
  std::erase_if(tinted_, [&](const auto& kv) { return keyOfPath(kv.first, path); });
  std::erase_if(opaque_, [&](const auto& kv) { return keyOfPath(kv.first, path); });
  std::erase_if(scaled_.pictures, [&](const auto& kv) {
    if (!keyOfPath(kv.first, path)) return false;
    const std::size_t bytes = std::size_t(cairo_image_surface_get_width(kv.second.get())) *
                              cairo_image_surface_get_height(kv.second.get()) * 4;
    scaled_.bytes -= std::min(scaled_.bytes, bytes);
    return true;
  });
}

std::size_t Renderer::heldCopies(const std::string& path) const {
  std::size_t n = caches_->images.holds(path) ? 1 : 0;
  n += masks_.count(path);
  for (const auto& kv : tinted_) n += keyOfPath(kv.first, path);
  for (const auto& kv : scaled_.pictures) n += keyOfPath(kv.first, path);
  return n;
}

void Renderer::installHooks() {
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
  frame_ = Surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, w), std::max(1, h)));
  drawnOnce_ = false;
}

namespace {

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
    if (!(b.xMin <= b.xMax && b.yMin <= b.yMax)) continue;  // NaN geometry
    const PixelRect r{std::max(0, static_cast<int>(std::floor(std::max(-1.0, b.xMin))) - 1),
                      std::max(0, static_cast<int>(std::floor(std::max(-1.0, b.yMin))) - 1),
                      std::min(w, static_cast<int>(std::ceil(std::min(w + 1.0, b.xMax))) + 1),
                      std::min(h, static_cast<int>(std::ceil(std::min(h + 1.0, b.yMax))) + 1)};
    if (r.x1 > r.x0 && r.y1 > r.y0) rects.push_back(r);
  }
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
    std::vector<Bounds> areas = std::move(settle_);
    settle_.clear();
    for (const Bounds& b : ctx->damage.areas)  // content units to frame pixels
      areas.push_back({origin.x + b.xMin * scale, origin.y + b.yMin * scale, origin.x + b.xMax * scale,
                       origin.y + b.yMax * scale});
    ctx->damage = {};
    // A static subtree that changed inside is drawn directly from now on: all of its layer's area.
    for (const auto& [owner, l] : layers_)
      if (l.usable && l.picture && !l.owner.expired() && owner->subtreeChangedInFrame() == frameNumber_)
        areas.push_back({double(l.x), double(l.y), double(l.x + cairo_image_surface_get_width(l.picture.get())),
                         double(l.y + cairo_image_surface_get_height(l.picture.get()))});
    if (!full) {
      rects = toPixelRects(areas, frameWidth(), frameHeight());
      std::erase_if(wholes_, [](const auto& kv) { return kv.second.first.expired(); });
      for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [_, w] : wholes_) {
          const auto whole = toPixelRects({w.second}, frameWidth(), frameHeight());
          if (whole.empty()) continue;
          const PixelRect& b = whole.front();
          const bool touched = std::any_of(rects.begin(), rects.end(), [&](const PixelRect& r) {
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
      full = covered * 2 > long(frameWidth()) * frameHeight();  // most of the screen: one pass
    }
  } else if (!full && version == drawnVersion_) {
    return false;
  }
  if (full) rects = {{0, 0, frameWidth(), frameHeight()}};
  if (rects.empty()) {
    ++ctx->frame;
    return false;
  }

  Cairo cr(cairo_create(frame_.get()));
  for (const PixelRect& r : rects) {
    cairo_save(cr.get());
    cairo_rectangle(cr.get(), r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
    cairo_clip(cr.get());
    cairo_set_source_rgb(cr.get(), bg.r, bg.g, bg.b);
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr.get());
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_OVER);
    cairo_translate(cr.get(), origin.x, origin.y);
    cairo_scale(cr.get(), scale, scale);
    Painter(*this, cr.get(), tracked).draw(root, 1.0);
    native_.draw(cr.get(), screenInContent());
    cairo_restore(cr.get());
  }
  cr.reset();
  cairo_surface_flush(frame_.get());

  std::erase_if(snapshots_, [](const auto& kv) { return kv.second->owner.expired(); });
  std::erase_if(layers_, [](const auto& kv) { return kv.second.owner.expired(); });
  if (ctx) {
    DisplayObject::measureChanged(*ctx);
    ctx->damage = {};  // drawing may measure texts, which does not count as a change
    ++ctx->frame;
  }
  drawnVersion_ = displayVersion();
  drawnNativeVersion_ = nativeVersion;
  drawnGeometry_ = geometry;
  drawnOnce_ = true;
  ++framesDrawn_;
  return true;
}

bool Renderer::screenshot(const std::string& path) const { return frame_ && writePng(frame_.get(), path); }

Point Renderer::contentOrigin() {
  const Device& dev = device();
  const ContentArea& area = dev.content();
  return {(dev.pixelWidth() - area.width * area.scale) / 2, (dev.pixelHeight() - area.height * area.scale) / 2};
}

Bounds Renderer::screenInContent() {
  const ContentArea& area = device().content();
  const double left = (area.width - area.actualWidth) / 2, top = (area.height - area.actualHeight) / 2;
  return {left, top, left + area.actualWidth, top + area.actualHeight};
}

Point Renderer::frameToContent(Point px) const {
  const Point origin = contentOrigin();
  const double scale = device().content().scale;
  return {(px.x - origin.x) / scale, (px.y - origin.y) / scale};
}

void Renderer::attach(Engine& e, Stage& stage, std::function<void(cairo_surface_t*, bool)> show) {
  if (attachedEngine_ == &e) e.removePresenter(presenter_);
  attachedEngine_ = &e;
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
  if (w < 1 || h < 1 || w > 4096 || h > 4096) return nullptr;
  char part[64];
  std::snprintf(part, sizeof part, "@%g,%g,%g,%g", from.x, from.y, from.width, from.height);
  char size[32];
  std::snprintf(size, sizeof size, ">%dx%d", w, h);
  return scaled_.get(key + part + size, w, h, [&](cairo_t* cr) {
    cairo_scale(cr, w / from.width, h / from.height);
    cairo_set_source_surface(cr, src, -from.x, -from.y);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_rectangle(cr, 0, 0, from.width, from.height);
    cairo_fill(cr);
  });
}

const Renderer::PixelBox& Renderer::maskCover(const Mask& m, cairo_surface_t* mask) {
  return opaqueBox("mask\x1f" + joinPath(m.baseDir, m.file), mask);
}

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
  if (l.owner.expired()) {
    l = Layer{};
    l.owner = o.weak_from_this();
  }
  return l;
}

Surface Renderer::layerSurface(int w, int h) {
  // Counted again only when what was made since the last count could pass the budget.
  layerBytes_ += std::size_t(w) * h * 4;
  if (layerBytes_ > kLayerBudget) {
    layerBytes_ = std::size_t(w) * h * 4;
    for (const auto& [_, l] : layers_)
      if (l.picture) layerBytes_ += std::size_t(cairo_image_surface_get_stride(l.picture.get())) *
                                   cairo_image_surface_get_height(l.picture.get());
    if (layerBytes_ > kLayerBudget) {  // too many kept: they are drawn again when next used
      for (auto& [_, l] : layers_) {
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
    cairo_surface_flush(slot.get());
    unsigned char* data = cairo_image_surface_get_data(slot.get());
    const int stride = cairo_image_surface_get_stride(slot.get());
    for (int y = 0; y < src.height(); ++y)
      for (int x = 0; x < src.width(); ++x) {
        const auto c = src.premultiplied(x, y);  // over black: premultiplied colour is the colour
        const float lum = img.placeholder ? 1.0f : 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2];
        data[y * stride + x] = static_cast<unsigned char>(std::clamp(lum, 0.0f, 1.0f) * 255 + 0.5f);
      }
    cairo_surface_mark_dirty(slot.get());
  }
  return slot.get();
}

Renderer::SnapshotPicture& Renderer::snapshotPicture(const Snapshot& s, double scale) {
  auto& entry = snapshots_[&s];
  if (!entry || entry->owner.expired()) {
    entry = std::make_unique<SnapshotPicture>();
    entry->owner = s.shared_from_this();
  }
  SnapshotPicture& pic = *entry;
  const double w = s.width(), h = s.height();
  const bool stale = pic.invalidations != s.invalidations() || pic.width != w || pic.height != h ||
                     pic.scale != scale;
  if (stale) {
    pic.invalidations = s.invalidations();
    pic.width = w;
    pic.height = h;
    pic.scale = scale;
    pic.raw = makeSurface(static_cast<int>(std::ceil(w * scale)), static_cast<int>(std::ceil(h * scale)));
    Cairo cr(cairo_create(pic.raw.get()));
    cairo_scale(cr.get(), scale, scale);
    cairo_translate(cr.get(), w / 2, h / 2);  // the group's origin is the picture's centre
    Painter(*this, cr.get()).draw(*s.group(), 1.0);  // inside a snapshot nothing counts as fresh
    cr.reset();
    cairo_surface_flush(pic.raw.get());
    pic.shown.reset();
  }
  // The effect's result passes through the snapshot's tint, as any picture does.
  const auto& fx = s.fill().effect;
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
    cairo_paint(cr.get());
    cr.reset();
    if (useEffect) effects().apply(fx->name, fx->params, pic.shown.get());
    if (!isWhite(tint)) multiply(pic.shown.get(), pic.shown.get(), tint);
  }
  return pic;
}

}  // namespace eng
