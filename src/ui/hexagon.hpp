// "ui.hexagon": a player's strength in the six top question categories as a hexagon that grows
// from the centre. Axes from the top, clockwise, carry the categories 3, 4, 1, 5, 6 and 2; a value
// 0..100 reaches from a tenth of the radius to the full radius.
#pragma once

#include <array>
#include <memory>
#include <optional>

#include "engine/core/engine.hpp"
#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "lib/base.hpp"
#include "lib/display.hpp"

namespace morvane {

class RadarChart : public eng::Group, public HasFinalize {
 public:
  using Values = std::array<double, 6>;
  static constexpr std::array<int, 6> kAxisCategories{3, 4, 1, 5, 6, 2};

  struct Options {
    double width = 90, height = 90;
    Values ability{};                            // in category order
    eng::Color color{212 / 255.0, 189 / 255.0, 84 / 255.0, 0.3};
    Json fontSize = "+4";  // relative to the base size, or a size
    double upBound = 1;
    std::array<eng::Point, 6> boundary{};  // the outer vertices
  } opt;
  Values ability{};  // the current values, in axis order
  bool forceStop = false;
  std::shared_ptr<eng::Polygon> polygon;  // the eighth child

  // Draws the polygon of the values (axis order; the stored ones without), replacing the last.
  // Nothing once `forceStop` is set.
  void reDrawHex(std::optional<Values> values = std::nullopt);
  // Grows every axis at the same speed from 0 to its value (category order) in `timeMs`.
  void growTo(const Values& values, double timeMs = 500);
  // growTo with the values scaled so that the largest reaches 100 times the level's factor.
  void growToLv(const Values& values, double level);
  void setFillColor(std::optional<eng::Color> color = std::nullopt);
  // Ends a running growth on its next frame and keeps later redraws from adding polygons.
  void finalize() override;

  static Values toAxisOrder(const Values& categoryOrder);
  static double levelFactor(double level);
  bool growing() const { return frame_ != 0; }

 protected:
  void onFinalize() override;

 private:
  void endGrowth();
  eng::ListenerId frame_ = 0;
};

// Makes "src.ui.hexagon" loadable by `_UI`.
void registerHexagonModule();

}  // namespace morvane
