// "ui.room.rune": the superpower rune token: smoke and beams behind, the rune icon with a soft glow,
// smoke in front. `moveTo` flies it to a display object; on arrival the target pulses and the fever
// border `fever` of the target's parent is shown.
#pragma once

#include <memory>

#include "engine/display/group.hpp"
#include "lib/ui/_EMITTER.hpp"

namespace morvane {

class RuneToken : public eng::Group {
 public:
  static constexpr double kFlightMs = 650, kSpinFadeMs = 600;
  std::shared_ptr<EmitterWidget> emtRuneBg, emtRuneFg;
  eng::DisplayPtr icon, glow;
  bool arrived = false;

  void build();
  void moveTo(const eng::DisplayPtr& target);
};

void registerRuneModule();

}  // namespace morvane
