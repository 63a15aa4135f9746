// Stand-ins for dialogs of other subsystems that the dialog checks open while those are not
// registered: a dialog that removes itself when hidden, with the one control its row presses (a
// button at "<group>.<button>"), recording each opening.
#pragma once

#include <string>
#include <vector>

#include "lib/ui/_ROUND_BUTTON.hpp"
#include "lib/vantleEx.hpp"
#include "src/home.hpp"

namespace morvane::testing {

struct DialogStandIns {
  std::vector<std::string> opened;  // the stand-ins shown, in order

  void add(const std::string& path, const std::string& group, const std::string& button) {
    if (hasModule(path)) return;
    registerSceneModule(path, [this, path, group, button] {
      ScenePtr scene = storyboard().newScene();
      scene->isAutoRemove = true;
      scene->on("onCreate", [group, button](Scene& s) {
        auto holder = std::make_shared<eng::Group>();
        holder->setId(group);
        s.insert(holder);
        ROUND_BUTTON({.onRelease = [&s](eng::TouchEvent&) { s.hide(); }, .text = button,
                      .set = {.id = button, .parent = holder.get()}});
      });
      scene->on("beforeEnter", [this, path](Scene&) { opened.push_back(path); });
      return scene;
    });
  }

  // The dialogs of the check rows that other issues build.
  void addDialogRows() {
    add("src.dialog.system.system", "fullscreenDialog", "btnClose");
    add("src.dialog.system.redeem", "dialog", "btnNo");
    add("src.dialog.itemList", "fullscreenDialog", "btnClose");
  }
};

// The start on a quiet scene records the home scenes; the scene check opens the game's own.
inline void useRealHomeScenes() { registerHomeScenes(); }

}  // namespace morvane::testing
