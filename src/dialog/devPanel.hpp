// The parts the developer panels share: a black backdrop that dims to 70 % while the card rises from
// below and fades in, a card filled with a named gradient, left-aligned text blocks and small
// buttons, and the exit upwards. A tap on the backdrop and the back key act as the panel's button.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/text.hpp"
#include "lib/storyboardEx.hpp"

namespace morvane::dialog {

struct DevPanel {
  std::shared_ptr<eng::Rect> bg;      // id "bg"
  std::shared_ptr<eng::Group> card;   // id "dialog"
  std::shared_ptr<eng::RoundedRect> plate;
  double width = 0, height = 0;
};

// The backdrop (clear until the entry; `onBackdrop` runs on a tap while the scene is shown) and a
// card `w` × `h` filled with the gradient `bg` in the direction `dir`, both in the scene.
DevPanel buildDevPanel(Scene& scene, double w, double h, const std::string& bg, const std::string& dir,
                       std::function<void(Scene&)> onBackdrop);
// Inside the entry: the backdrop dims to 70 % over 500 ms while the card rises from below to `y`
// and fades in over 300 ms; the entry ends after `entryMs`.
void enterDevPanel(Scene& scene, DevPanel& panel, double entryMs = 300, double y = 0);
// Inside the exit: the card leaves upwards and fades over 300 ms while the backdrop clears over
// 500 ms; the exit ends after `exitMs`.
void exitDevPanel(Scene& scene, DevPanel& panel, double exitMs);

// A left-aligned text of `size` points, `width` wide, its top-left corner at (`x`, `y`) of the card.
std::shared_ptr<eng::Text> devText(DevPanel& panel, const std::string& id, const std::string& text, double size,
                                   double x, double y, double width);
// A small rounded button on the card, centred at (`x`, `y`); `onTap` runs on its release while the
// scene is shown.
std::shared_ptr<eng::Group> devButton(Scene& scene, DevPanel& panel, const std::string& id, const std::string& text,
                                      double x, double y, std::function<void(Scene&)> onTap, double width = 110);

// `bg` and `bgDir` of a `data` record over the given ones.
void mergeLook(const Json& data, std::string& bg, std::string* bgDir = nullptr);

// A scene holding one developer panel.
class DevPanelScene : public Scene {
 public:
  using Scene::Scene;
  DevPanel panel;
};

// How a panel enters and leaves (see enterDevPanel and exitDevPanel).
struct DevPanelMotion {
  double exitMs = 500, entryMs = 300, y = 0;
  std::optional<double> startDim = {};          // the backdrop's opacity before the entry
  std::function<void(Scene&)> onEntering = {};  // before the entry's motion
  std::function<void(Scene&)> onEntered = {};   // after the entry
};
// Installs the entry, the exit and the back key (while shown it runs `backPress`; always consumed)
// on a scene derived from DevPanelScene.
void installDevPanel(Scene& scene, DevPanelMotion motion, std::function<void(Scene&)> backPress);

// The typed options record with `bg` and `bgDir` of `data` over it.
template <class T>
T lookOptions(const SceneParams& params) {
  T o = std::any_cast<T>(&params.options) ? *std::any_cast<T>(&params.options) : T{};
  mergeLook(params.data, o.bg, &o.bgDir);
  return o;
}

}  // namespace morvane::dialog
