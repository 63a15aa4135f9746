/*
 * Places the race screen's banner from a fixed share of the content height, so the parent handed
 * to `build` does not affect the position. The registered constructor attaches the banner before
 * placing it, and still places it when no parent can be found.
 */
#include "src/ui/race/labelRound.hpp"

#include "lib/ui_core.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

// With H() = 480 this passes 0.48 * 480 + 30 = 260.4.
void RaceRoundBanner::build(const eng::Group&) {
  // Centred 60 + (H - 60 - A - 30) / 2 + 45 below the top.
  buildAt(kAreaShare * H() + 30);
}

void RaceRoundBanner::show() { play("xxx", true, 0); }

void registerRaceLabelRoundModule() {
  registerModule("src.ui.race.labelRound", [] {
    return std::any(UiConstructor([](UiRecord& record) -> eng::DisplayPtr {
      auto banner = std::make_shared<RaceRoundBanner>();
      banner->setId("labelRound");
      if (eng::Group* parent = record.parent ? record.parent : defaultParent()) {
        insertInto(*parent, banner);
        banner->build(*parent);
      } else {
        banner->buildAt(RaceRoundBanner::kAreaShare * H() + 30);
      }
      return banner;
    }));
  });
}

}  // namespace morvane
