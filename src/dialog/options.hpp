// The option pickers "dialog.options" and "dialog.options2": a small panel over a dim backdrop with
// a title and a scrolling list of rows, the current row highlighted, that hands the tapped row back
// to its caller. "dialog.options2" is the same panel with its own gradient, rising into place, so
// that it can stand over an open "dialog.options" (one instance per scene id).
//
// Options come as a typed PickerOptions in SceneParams::options, as a `data` record, or both (the
// typed record first, then each key of `data` over it, margins and padding key by key). Rows are
// records {text | ui, value, bg, color, ...}; `onSelected` receives the caller's own record: with
// the typed form the picker works on the caller's list itself, not on a copy.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "lib/base.hpp"
#include "lib/display.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/layout.hpp"
#include "src/dialog/message.hpp"

namespace morvane {
class LiveConfig;
}

namespace morvane::dialog {

struct PickerOptions {
  std::shared_ptr<Json> list = std::make_shared<Json>(Json::array());  // the rows, in order
  Json value = 1;          // the row whose `value` equals it is highlighted; −1 for none
  std::string title = "";  // empty: no title line
  std::function<void(Scene& picker, Json& row)> onSelected = {};  // absent: a tap closes
  DialogCallback onExit = {};  // absent: the top scene's press highlight is cleared
  std::optional<double> fontSize = {};  // the base font size + 3
  LayoutMargin margin = {.top = 3, .right = 5, .bottom = 5, .left = 5};
  LayoutPadding padding = {.x = 10, .y = 1};
  std::optional<double> height = {}, width = {};  // computed from the rows when absent
  ColorValue itemBg = {0, 0, 0, 0.1};
  ColorValue itemColor = {1, 1, 0.9};
  std::optional<std::string> bg = {};  // "blue_4"; "dialog.options2": "blue_red_1"
  std::string bgDir = "tb_lr";
  double y = -30;                   // "dialog.options" only
  bool isHideNoAnimation = false;   // "dialog.options" only
};

// The picker scene: its merged options, and the flag that makes its close skip the animation.
class PickerScene : public Scene {
 public:
  using Scene::Scene;
  PickerOptions options;
};

// The panel's size for these options (the screen size of the current engine).
struct PickerSize {
  double width = 0, height = 0;
};
PickerSize pickerSize(const PickerOptions& options);
// The typed record, then the `data` keys over it.
PickerOptions mergePickerOptions(const SceneParams& params);

// The picker of either id: "dialog.options" fades in at `y` and may close without animation;
// "dialog.options2" rises from half a screen below into place.
enum class PickerKind { options, options2 };
ScenePtr makePicker(PickerKind kind);
ScenePtr makeOptions();
ScenePtr makeOptions2();
// Registers "src.dialog.options" and "src.dialog.options2".
void registerOptionPickers();
// Makes the room settings' question-set choice open the real pickers.
void installPickers(LiveConfig& config);

}  // namespace morvane::dialog
