// "dialog.options": the option picker that fades in at its `y` and may close without animation;
// the registration of both pickers, and the room settings' hook that opens them.
#include "src/dialog/options.hpp"

#include "src/ext/_LIVE_CONFIG.hpp"

namespace morvane::dialog {

ScenePtr makeOptions() { return makePicker(PickerKind::options); }

void registerOptionPickers() {
  registerSceneModule("src.dialog.options", makeOptions);
  registerSceneModule("src.dialog.options2", makeOptions2);
}

void installPickers(LiveConfig& config) {
  registerOptionPickers();
  config.openPicker = [](const Picker& picker, std::function<void(const Json& option)> onPick) {
    PickerOptions options{.list = std::make_shared<Json>(picker.options.is_array() ? picker.options : Json::array()),
                          .value = picker.value,
                          .title = picker.title,
                          .onSelected = [onPick](Scene& s, Json& row) {
                            if (onPick) onPick(row);
                            s.hide();
                          }};
    storyboard().showOverlay(picker.module, SceneParams{.options = std::move(options)});
  };
}

}  // namespace morvane::dialog
