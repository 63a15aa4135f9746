// Plain values of the display tree: points, bounds, colours, paints, strokes, masks, affine maps.
#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace eng {

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
};

// An axis-aligned box; in stage units when it comes from contentBounds().
struct Bounds {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  double width() const { return xMax - xMin; }
  double height() const { return yMax - yMin; }
  Point centre() const { return {(xMin + xMax) / 2, (yMin + yMax) / 2}; }
  bool contains(Point p) const { return p.x >= xMin && p.x <= xMax && p.y >= yMin && p.y <= yMax; }
  static Bounds at(Point p) { return {p.x, p.y, p.x, p.y}; }
  void include(const Bounds& b) {
    xMin = std::min(xMin, b.xMin);
    yMin = std::min(yMin, b.yMin);
    xMax = std::max(xMax, b.xMax);
    yMax = std::max(yMax, b.yMax);
  }
  void include(Point p) { include(at(p)); }
  bool operator==(const Bounds&) const = default;
};

// Components 0..1.
struct Color {
  double r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

enum class BlendMode { Normal, Add, Screen };
// "normal", "add", "screen"; an unknown name gives Normal.
BlendMode blendModeFromName(const std::string& name);
const char* blendModeName(BlendMode mode);

// A named fill effect (greyscale, duotone, brightness, text shaders) with its float parameters,
// drawn by the renderer.
struct FillEffect {
  std::string name = {};
  std::map<std::string, double> params = {};
  double param(const std::string& key, double fallback = 0) const {
    auto it = params.find(key);
    return it == params.end() ? fallback : it->second;
  }
  bool operator==(const FillEffect&) const = default;
};

struct GradientStop {
  double position = 0;  // 0..1 along p1 -> p2
  Color color;
  bool operator==(const GradientStop&) const = default;
};

// A linear gradient from p1 to p2, points in the object's unit box (0,0 top left, 1,1 bottom right).
struct LinearGradient {
  Color color1;
  Color color2;
  Point p1{0, 0};
  Point p2{0, 1};
  std::vector<GradientStop> stops = {};  // when not empty, used in place of color1/color2
  bool operator==(const LinearGradient&) const = default;
};

// How an image fill covers what lies outside its picture.
enum class TextureWrap { Clamp, Repeat };  // Clamp stretches the edge pixels; Repeat tiles

// An image filling a shape. The picture is sized to the shape's box times (scaleX, scaleY) and
// centred on the box; the wrap mode covers the rest of the shape.
struct ImageFill {
  std::string file = {};
  std::string baseDir = {};
  TextureWrap wrap = TextureWrap::Clamp;
  double scaleX = 1, scaleY = 1;
  bool operator==(const ImageFill&) const = default;
};

struct Paint {
  enum class Kind { None, Solid, Gradient, Image };
  Kind kind = Kind::Solid;
  Color color = {};               // Solid
  LinearGradient gradient = {};   // Gradient
  ImageFill image = {};           // Image (shapes only)
  std::optional<FillEffect> effect = {};

  static Paint none() {
    Paint p;
    p.kind = Kind::None;
    return p;
  }
  static Paint solid(Color c) {
    Paint p;
    p.color = c;
    return p;
  }
  static Paint linear(LinearGradient g) {
    Paint p;
    p.kind = Kind::Gradient;
    p.gradient = std::move(g);
    return p;
  }
  static Paint fromImage(ImageFill fill) {
    Paint p;
    p.kind = Kind::Image;
    p.image = std::move(fill);
    return p;
  }
  bool operator==(const Paint&) const = default;
};

struct Stroke {
  Color color{0, 0, 0, 1};
  double width = 0;  // 0 = no stroke
  bool operator==(const Stroke&) const = default;
};

// An image mask, kept as data for the renderer; hit-testing ignores it.
struct Mask {
  std::string file = {};
  std::string baseDir = {};
  double offsetX = 0, offsetY = 0;
  double scaleX = 1, scaleY = 1;
  double rotation = 0;  // degrees clockwise
  bool operator==(const Mask&) const = default;
};

// 2D affine map: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // The axis-aligned box around the mapped corners of `box`.
  Bounds apply(const Bounds& box) const {
    Bounds out = Bounds::at(apply(Point{box.xMin, box.yMin}));
    out.include(apply(Point{box.xMax, box.yMin}));
    out.include(apply(Point{box.xMin, box.yMax}));
    out.include(apply(Point{box.xMax, box.yMax}));
    return out;
  }
  // this ∘ o: applies o first.
  Affine operator*(const Affine& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
            a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  // Identity when singular (a zero scale): nothing maps back meaningfully.
  Affine inverse() const {
    const double det = a * d - b * c;
    if (std::abs(det) < 1e-12) return {};
    const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }
  // translate(x, y) · rotate(deg clockwise, y down) · scale(sx, sy)
  static Affine compose(double x, double y, double deg, double sx, double sy) {
    const double r = deg * 3.14159265358979323846 / 180.0;
    const double cs = std::cos(r), sn = std::sin(r);
    return {cs * sx, sn * sx, -sn * sy, cs * sy, x, y};
  }
  static Affine translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
};

}  // namespace eng
