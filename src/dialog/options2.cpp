// "dialog.options2": the option picker under a second scene id, with the gradient "blue_red_1",
// rising from half a screen below into place; it can stand over an open "dialog.options".
#include "src/dialog/options.hpp"

namespace morvane::dialog {

ScenePtr makeOptions2() { return makePicker(PickerKind::options2); }

}  // namespace morvane::dialog
