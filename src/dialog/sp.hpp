// The superpower overlays: "dialog.sp" (the rune: "發動" flies it to the user's portrait in the match
// scene and lights its fever border) and "dialog.sp_1" (the spirit-stone choice: one to three magic
// circles, the choice kept in the match record's `magicMine`). Both fade in and out, auto-removed.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "engine/display/group.hpp"
#include "lib/storyboardEx.hpp"

namespace morvane::dialog {

// The options of "dialog.sp_1" (SceneParams::options).
struct SpStoneOptions {
  std::optional<int> use = {};  // default `now` of the record's `magicMine`
  std::function<void(Scene& dialog, int stones)> onUpdate = {};
  bool isTutor = false;  // the overlay stays invisible
};

// The stones a player may spend: the "magicMine" item's amount, or 3 when the data has none.
int spStoneRetain();
// The x of choice i (1-based) of k.
double spChoiceX(int i, int k);
// Records the choice: `now` of `magicMine`, then onUpdate.
void spStoneUpdate(Scene& dialog, int stones);

// "ui.room.spMagicCircle": a magic circle that lights on press (`start`), dims on moving off
// (`cancel`) and flares on release (`use`).
class SpMagicCircle : public eng::Group {
 public:
  std::string state = "idle";  // "idle", "charging", "used"
  eng::DisplayPtr ring;
  void start();
  void cancel();
  void use();
};

void registerSuperpowerDialogs();

}  // namespace morvane::dialog
