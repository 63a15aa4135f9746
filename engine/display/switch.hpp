// The on/off switch drawn by us: a rounded track (green when on, grey when off) with a round knob
// at the side of its state. A press that is released on the switch turns it over and calls
// onRelease with the new state; a press released elsewhere leaves it as it was.
#pragma once

#include <functional>
#include <memory>

#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"

namespace eng {

struct SwitchOptions {
  double x = 0, y = 0;
  bool on = false;
  std::function<void(bool on)> onRelease = {};
};

class Switch : public Group {
 public:
  static constexpr double kWidth = 44, kHeight = 24;
  explicit Switch(SwitchOptions options);
  bool isOn() const { return on_; }
  void setOn(bool on);  // calls nothing

 private:
  bool onTouch(Event& e);
  void show();
  bool on_;
  bool pressed_ = false;
  std::function<void(bool)> onRelease_;
  std::shared_ptr<RoundedRect> track_;
  std::shared_ptr<Circle> knob_;
};

}  // namespace eng
