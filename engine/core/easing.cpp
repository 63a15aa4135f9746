/*
 * Computes eased values from time, duration, start and change, in plain functions without state.
 * The curves share a helper that turns time into a fraction without clamping it, so a time past
 * the duration runs on beyond the end, except in outExpo and outElastic, which stop at b + c. A
 * lookup by name returns the same functions as pointers.
 */
#include "engine/core/easing.hpp"

#include <cmath>
#include <utility>

namespace eng::easing {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kOvershoot = 1.70158;
// Fraction of the duration; a zero duration is already at its end.
double fraction(double t, double d) { return d <= 0 ? 1 : t / d; }
}  // namespace

double linear(double t, double d, double b, double c, double, double) { return c * fraction(t, d) + b; }

double inQuad(double t, double d, double b, double c, double, double) {
  const double u = fraction(t, d);
  return c * u * u + b;
}

double outQuad(double t, double d, double b, double c, double, double) {
  const double u = fraction(t, d);
  return -c * u * (u - 2) + b;
}

double inOutQuad(double t, double d, double b, double c, double, double) {
  // u runs from 0 to 2, one unit per half. Both formulas give b + c/2 at the middle, so the halves
  // join without a jump.
  double u = fraction(t, d) * 2;
  if (u < 1) return c / 2 * u * u + b;
  u -= 1;
  return -c / 2 * (u * (u - 2) - 1) + b;
}

double inCubic(double t, double d, double b, double c, double, double) {
  const double u = fraction(t, d);
  return c * u * u * u + b;
}

double outCubic(double t, double d, double b, double c, double, double) {
  const double u = fraction(t, d) - 1;
  return c * (u * u * u + 1) + b;
}

double inSine(double t, double d, double b, double c, double, double) {
  return -c * std::cos(fraction(t, d) * (kPi / 2)) + c + b;
}

double outSine(double t, double d, double b, double c, double, double) {
  return c * std::sin(fraction(t, d) * (kPi / 2)) + b;
}

double inOutSine(double t, double d, double b, double c, double, double) {
  return -c / 2 * (std::cos(kPi * fraction(t, d)) - 1) + b;
}

double outExpo(double t, double d, double b, double c, double, double) {
  const double u = fraction(t, d);
  // Without the end case the value would stop c/1024 short of b + c.
  return u >= 1 ? b + c : c * (1 - std::pow(2, -10 * u)) + b;
}

double inBack(double t, double d, double b, double c, double a, double) {
  const double s = a != 0 ? a : kOvershoot;
  const double u = fraction(t, d);
  // With the default s, half time gives 0.25 * (1.35079 - 1.70158), about -0.088 of the change:
  // the value first backs away from b.
  return c * u * u * ((s + 1) * u - s) + b;
}

double outBack(double t, double d, double b, double c, double a, double) {
  const double s = a != 0 ? a : kOvershoot;
  const double u = fraction(t, d) - 1;
  return c * (u * u * ((s + 1) * u + s) + 1) + b;
}

double outElastic(double t, double d, double b, double c, double a, double p) {
  const double u = fraction(t, d);
  if (u <= 0) return b;
  if (u >= 1) return b + c;
  if (p == 0) p = (d > 0 ? d : 1) * 0.3;
  double s;
  // An amplitude smaller than the change is replaced by c. Either phase s makes the wave equal -c
  // at u = 0, so the curve starts at b.
  if (a == 0 || a < std::abs(c)) {
    a = c;
    s = p / 4;
  } else {
    s = p / (2 * kPi) * std::asin(c / a);
  }
  return a * std::pow(2, -10 * u) * std::sin((u * d - s) * (2 * kPi) / p) + c + b;
}

Easing byName(const std::string& name) {
  static constexpr std::pair<const char*, Easing> kAll[] = {
      {"linear", linear},     {"inQuad", inQuad},       {"outQuad", outQuad}, {"inOutQuad", inOutQuad},
      {"inCubic", inCubic},   {"outCubic", outCubic},   {"inSine", inSine},   {"outSine", outSine},
      {"inOutSine", inOutSine}, {"outExpo", outExpo},   {"inBack", inBack},   {"outBack", outBack},
      {"outElastic", outElastic},
  };
  // The match is exact, case included.
  for (const auto& [n, f] : kAll)
    if (name == n) return f;
  return nullptr;
}

}  // namespace eng::easing
