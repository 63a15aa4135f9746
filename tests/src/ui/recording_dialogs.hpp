// Tests-only recording overlays for dialogs the widgets open whose real modules are not built yet
// ("dialog.profile", "dialog.shop", "dialog.safeList"): each records its name and the parameter
// data it was shown with. A name whose real module exists is left to it.
#pragma once

#include <string>
#include <vector>

#include "lib/base.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/vantleEx.hpp"

namespace morvane::testing {

struct OpenedDialog {
  std::string name;
  Json data;
};

inline void registerRecordingDialogs(std::vector<OpenedDialog>& opened) {
  for (const char* name : {"dialog.profile", "dialog.shop", "dialog.safeList"}) {
    const std::string path = std::string("src.") + name;
    if (hasModule(path)) continue;
    registerSceneModule(path, [&opened, name] {
      ScenePtr scene = storyboard().newScene();
      scene->isAutoRemove = true;
      scene->on("onCreate", [&opened, name](Scene&, const SceneParams& p) { opened.push_back({name, p.data}); });
      scene->on("beforeEnter", [&opened](Scene&, const SceneParams& p) {
        if (!opened.empty() && opened.back().data.is_null()) opened.back().data = p.data;
      });
      return scene;
    });
  }
}

}  // namespace morvane::testing
