// Easing curves: f(t, d, b, c) gives the value at time t of a change from b by c over duration d.
// `a` and `p` are the elastic amplitude and period (0 = defaults); for the back curves `a` is the
// overshoot (0 = 1.70158).
#pragma once

#include <string>

namespace eng {

using Easing = double (*)(double t, double d, double b, double c, double a, double p);

namespace easing {
double linear(double t, double d, double b, double c, double a = 0, double p = 0);
double inQuad(double t, double d, double b, double c, double a = 0, double p = 0);
double outQuad(double t, double d, double b, double c, double a = 0, double p = 0);
double inOutQuad(double t, double d, double b, double c, double a = 0, double p = 0);
double inCubic(double t, double d, double b, double c, double a = 0, double p = 0);
double outCubic(double t, double d, double b, double c, double a = 0, double p = 0);
double inSine(double t, double d, double b, double c, double a = 0, double p = 0);
double outSine(double t, double d, double b, double c, double a = 0, double p = 0);
double inOutSine(double t, double d, double b, double c, double a = 0, double p = 0);
double outExpo(double t, double d, double b, double c, double a = 0, double p = 0);
double inBack(double t, double d, double b, double c, double a = 0, double p = 0);
double outBack(double t, double d, double b, double c, double a = 0, double p = 0);
double outElastic(double t, double d, double b, double c, double a = 0, double p = 0);

// The curve of that name ("linear", "inQuad", ...), or null.
Easing byName(const std::string& name);
}  // namespace easing

}  // namespace eng
