/*
 * Fits a content area to the screen's pixels and logs requests made of the device as text. A new
 * pixel size replaces the whole area before the stage is re-centred. Setting requests change only
 * fields and the log, while an exit request also goes on to the engine.
 */
#include "engine/core/device.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/engine.hpp"

namespace eng {

void recentreStage(Engine& e);  // engine/display/group.cpp

ContentArea ContentArea::forPixels(int pw, int ph) {
  ContentArea a;
  if (pw <= 0 || ph <= 0) return a;  // no screen: the smallest design area
  const double aspect = static_cast<double>(ph) / pw;
  // A tiny epsilon keeps exact products (such as 320 × 1.5) from rounding up.
  if (aspect >= 1.5) {
    a.width = 320;
    a.height = std::ceil(320 * aspect - 1e-9);
  } else {
    a.height = 480;
    a.width = std::ceil(480 / aspect - 1e-9);
  }
  // For 1000 × 1400 pixels the area is 343 × 480; the height's 2.917 beats 2.915, so about 342.86
  // of the 343 units show.
  a.scale = std::max(pw / a.width, ph / a.height);  // fill evenly, crop the overflow
  a.actualWidth = pw / a.scale;
  a.actualHeight = ph / a.scale;
  return a;
}

Device::Device(Engine& engine) : engine_(engine) {}

void Device::setPixelSize(int w, int h) {
  pixelW_ = w;
  pixelH_ = h;
  area_ = ContentArea::forPixels(w, h);
  recentreStage(engine_);
}

void Device::setBackgroundColor(double r, double g, double b) {
  background_ = {r, g, b};
  char buf[96];
  std::snprintf(buf, sizeof buf, "backgroundColor=%g,%g,%g", r, g, b);
  requests_.emplace_back(buf);
}

void Device::record(const std::string& what, bool on) {
  // Other names, such as audioSessionAmbient, reach only the log.
  if (what == "statusBarHidden") statusBarHidden_ = on;
  if (what == "homeIndicatorAutoHide") homeIndicatorAutoHide_ = on;
  requests_.push_back(what + (on ? "=true" : "=false"));
}

void Device::requestExit() {
  requests_.emplace_back("exit");
  engine_.requestExit();
}

Device& device() { return engine().service<Device>(); }

}  // namespace eng
