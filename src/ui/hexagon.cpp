/*
 * Draws six values as a filled hexagon over a picture and labels, and animates it by replacing the
 * polygon on each frame. Callers give values in category order; growTo converts them to axis
 * order, stores them as the target and registers a frame listener, which feeds intermediate values
 * to reDrawHex until the time is up. The picture and the six labels must be inserted before the
 * first draw, because the polygon goes in at child position 8.
 */
#include "src/ui/hexagon.hpp"

#include <algorithm>
#include <cmath>

#include "lib/_DS.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/data/c1.hpp"

namespace morvane {

namespace {

constexpr const char* kModule = "src.ui.hexagon";
constexpr double kRoot3Half = 0.86602540378443864676;
// Unit vertices from the top, clockwise (screen y down), and where each label is anchored.
constexpr std::array<eng::Point, 6> kUnit{eng::Point{0, -1}, {kRoot3Half, -0.5}, {kRoot3Half, 0.5},
                                          {0, 1},            {-kRoot3Half, 0.5}, {-kRoot3Half, -0.5}};
constexpr std::array<eng::Point, 6> kLabelAnchor{eng::Point{0.5, 1}, {0, 0.75}, {0, 0.25}, {0.5, 0}, {1, 0.25}, {1, 0.75}};

std::vector<std::string> categoryNames() {
  std::vector<std::string> names(6);
  // Peeks, so a chart made before the data store exists gets six empty names; rows with an id
  // outside 1..6 are passed over.
  const std::any* v = globals().peek("_DS");
  const auto* p = v ? std::any_cast<std::shared_ptr<DS>>(v) : nullptr;
  if (!p || !*p) return names;
  for (const auto& row : data::categories(**p))
    if (row->id >= 1 && row->id <= 6) names[row->id - 1] = _(row->name);
  return names;
}

// A colour of the options: components above 1 are 0..255; the alpha is taken as given.
std::optional<eng::Color> colorOption(const Json& c) {
  if (!c.is_array() || c.size() < 3) return std::nullopt;
  double v[4] = {0, 0, 0, 1};
  for (std::size_t i = 0; i < std::min<std::size_t>(4, c.size()); ++i) v[i] = toNumber(c[i]).value_or(0);
  // Each component is scaled on its own: [212, 189, 84, 0.3] gives about 0.83, 0.74 and 0.33 with
  // alpha 0.3, while a component of 1 stays at full strength.
  for (int i = 0; i < 3; ++i)
    if (v[i] > 1) v[i] /= 255;
  return eng::Color{v[0], v[1], v[2], v[3]};
}

RadarChart::Values valuesOption(const Json& a) {
  RadarChart::Values out{};
  if (!a.is_array()) return out;
  for (std::size_t i = 0; i < std::min<std::size_t>(6, a.size()); ++i)
    out[i] = std::clamp(toNumber(a[i]).value_or(0), 0.0, 100.0);
  return out;
}

}  // namespace

RadarChart::Values RadarChart::toAxisOrder(const Values& categoryOrder) {
  Values out{};
  // Categories count from 1, hence the - 1: axis 0 carries category 3 and takes categoryOrder[2].
  for (int k = 0; k < 6; ++k) out[k] = categoryOrder[kAxisCategories[k] - 1];
  return out;
}

double RadarChart::levelFactor(double level) {
  // The bounds are exclusive and must stay ascending, since the first one above the level wins:
  // level 4 gives 0.3, level 5 gives 0.4, and 60 or more falls through to 1.
  for (const auto& [below, factor] : {std::pair{5.0, 0.3}, {10.0, 0.4}, {15.0, 0.5}, {20.0, 0.6}, {30.0, 0.7},
                                      {40.0, 0.8}, {50.0, 0.9}, {60.0, 0.95}})
    if (level < below) return factor;
  return 1;
}

void RadarChart::reDrawHex(std::optional<Values> values) {
  if (forceStop) return;
  const Values& v = values ? *values : ability;
  std::vector<eng::Point> pts(6);
  // The factor maps 0 to 0.1 and 100 to 1, so 50 lies at 0.55 of the radius and six zeros still
  // show a small hexagon. The box starts from the first vertex, so it covers the vertices only.
  eng::Bounds box = eng::Bounds::at({opt.boundary[0].x * (v[0] * 0.009 + 0.1), opt.boundary[0].y * (v[0] * 0.009 + 0.1)});
  for (int k = 0; k < 6; ++k) {
    const double f = v[k] * 0.009 + 0.1;
    pts[k] = {opt.boundary[k].x * f, opt.boundary[k].y * f};
    box.include(eng::Bounds::at(pts[k]));
  }
  // Centred on its box, placed at the box's middle: the points keep their places.
  const eng::Point c = box.centre();
  for (eng::Point& p : pts) p = {p.x - c.x, p.y - c.y};
  if (polygon) polygon->removeSelf();
  polygon = std::make_shared<eng::Polygon>(std::move(pts));
  polygon->setPosition(c.x, c.y);
  polygon->setBlendMode(eng::BlendMode::Add);
  polygon->setFillColor(opt.color);
  // The old polygon has been removed by now, so position 8 again follows the picture and the six
  // labels.
  insert(8, polygon);
}

void RadarChart::setFillColor(std::optional<eng::Color> color) {
  if (color) opt.color = *color;
  if (polygon) polygon->setFillColor(opt.color);
}

void RadarChart::endGrowth() {
  if (frame_ != 0) eng::engine().removeFrame(frame_);
  frame_ = 0;
}

void RadarChart::growTo(const Values& values, double timeMs) {
  endGrowth();
  ability = toAxisOrder(values);
  const double top = *std::max_element(ability.begin(), ability.end());
  const double start = eng::engine().nowMs();
  // At least 1 ms, because the listener divides by it.
  const double time = std::max(1.0, timeMs / speedFactor());
  // A weak reference, so a running growth does not keep the chart alive; shared_from_this needs
  // the chart to be owned by a shared_ptr.
  std::weak_ptr<eng::DisplayObject> weak = shared_from_this();
  frame_ = eng::engine().onFrame([weak, start, time, top](const eng::FrameEvent& e) {
    auto self = std::static_pointer_cast<RadarChart>(weak.lock());
    if (!self) return;
    if (self->forceStop || self->isRemoved()) return self->endGrowth();
    const double t = std::min(time, e.timeMs - start);
    Values now{};
    // All axes follow one ramp towards the largest value and each stops at its own: with targets
    // 100 and 50 over 500 ms, the second is done at 250 ms.
    for (int k = 0; k < 6; ++k) now[k] = std::min(top * t / time, self->ability[k]);
    self->reDrawHex(now);
    if (t >= time) self->endGrowth();
  });
}

void RadarChart::growToLv(const Values& values, double level) {
  const double most = *std::max_element(values.begin(), values.end());
  const double factor = levelFactor(level);
  Values scaled{};
  // Guards the division, leaving six zeros. With a largest value of 40 at level 12 (factor 0.5),
  // 40 becomes 50 and 20 becomes 20 * 100 / 40 * 0.5 = 25.
  if (most > 0)
    for (int i = 0; i < 6; ++i) scaled[i] = values[i] * 100 / most * factor;
  growTo(scaled, 500);
}

void RadarChart::finalize() {
  forceStop = true;
}

void RadarChart::onFinalize() {
  forceStop = true;
  // Drops the listener at once, where finalize leaves that to the listener's next frame.
  endGrowth();
}

void registerHexagonModule() {
  registerModule(kModule, [] {
    return std::any(UiConstructor([](UiRecord& record) -> eng::DisplayPtr {
      const Json& o = record.options;
      auto chart = std::make_shared<RadarChart>();
      RadarChart::Options& opt = chart->opt;
      // Takes the first of the two keys that holds a number; a key holding something else falls
      // through to the other, then to the default.
      auto number = [&](const char* a, const char* b, double def) {
        for (const char* key : {a, b})
          if (o.contains(key))
            if (auto v = toNumber(o[key])) return *v;
        return def;
      };
      opt.width = number("width", "w", 90);
      opt.height = number("height", "h", 90);
      opt.upBound = number("upBound", "upBound", 1);
      if (o.contains("fontSize")) opt.fontSize = o["fontSize"];
      opt.ability = valuesOption(o.value("ability", Json()));
      if (auto c = colorOption(o.value("color", Json()))) opt.color = *c;
      // The width alone sets the radius: 90 with an upBound of 1 gives 45. The height only sizes
      // the picture.
      const double r = opt.width * 0.5 * opt.upBound;
      for (int k = 0; k < 6; ++k) opt.boundary[k] = {kUnit[k].x * r, kUnit[k].y * r};

      const double k = 1.367;
      IMG(ImgOptions{.image = {.path = "img/ui/hex.png"},
                     .set = {.width = k * opt.width, .height = k * opt.height, .x = 2 * k * opt.width / 256,
                             .y = k * opt.height / 256, .blendMode = "add", .alpha = 0.5, .id = "bg",
                             .parent = chart.get()}});
      if (chart->childCount() == 0) chart->insert(std::make_shared<eng::Group>());  // keeps the polygon eighth
      const std::vector<std::string> names = categoryNames();
      for (int a = 0; a < 6; ++a) {
        const eng::Point& v = opt.boundary[a];
        LABEL({.text = names[RadarChart::kAxisCategories[a] - 1], .fontSize = opt.fontSize, .color = "#ffffff",
               .set = {.anchor = kLabelAnchor[a], .x = v.x * 1.1, .y = v.y * 1.1, .parent = chart.get()}});
      }
      chart->ability = RadarChart::toAxisOrder(opt.ability);
      chart->reDrawHex();
      return chart;
    }));
  });
}

}  // namespace morvane
