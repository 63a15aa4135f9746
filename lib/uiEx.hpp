// `lib/uiEx`: the front of the widget kit: UI modules, UI descriptions and the button chooser.
//
// A UI description is data (a record, a list of records, or a JSON text of either) that names a
// constructor by its global's name and its options; `toui` builds it. Values may be the layout
// keywords {"_W"}, {"_H"}, {"_LEFT", n} ..., and variables {"_VAR", name[, k]}; named styles give
// a description its base. Children of a "_GROUP" or "_CONTAINER" description are the list under
// its key "1". Variables and styles are one table each per run.
//
// A UI module is a scene part of the game's own, registered by module path ("src.ui.room.clock")
// with registerModule; its result is its constructor (or a list whose first entry is). `UI` loads
// it once and reuses it until `releaseUI`.
#pragma once

#include <any>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/group.hpp"
#include "lib/base.hpp"
#include "lib/ui/_BASE_BUTTON.hpp"

namespace morvane {

// ---------------------------------------------------------------- UI modules

// What `UI` is called with and hands to the module's constructor, before any default is added.
struct UiRecord {
  Json options = Json::object();  // "path" (or "src"), the module's own options and `set`'s keys
  std::any typed = {};            // typed options (handlers) for modules that take them
  eng::Group* parent = nullptr;   // default: the active scene, else the scene manager's root
};
using UiConstructor = std::function<eng::DisplayPtr(UiRecord&)>;

// `_UI`: the module's constructor makes the object; then the parent is defaulted and the whole
// record goes through `set`. Raises "missing parameter:path of _UI call" without a path.
eng::DisplayPtr UI(UiRecord record);
// Unloads the module ("src." put in front when missing), so the next UI runs it afresh.
void releaseUI(const std::string& name);

// ---------------------------------------------------------------- descriptions

// The fourteen types a description may name; their data-form constructors are the kit's
// (WidgetKit, lib/ui/kit.hpp), where `toui` finds them by name.
const std::vector<std::string>& descriptionTypes();

// Builds the description into `parent` and returns the object made for the last description that
// had a type (for a group, what building its children returned). A display object is inserted into
// the parent and returned. `extension` is merged deeply over each top-level description; `styles`
// are added to the style table first.
eng::DisplayPtr toui(eng::Group* parent, const Json& description, const Json& extension = nullptr,
                     const Json& styles = nullptr);
eng::DisplayPtr toui(eng::Group* parent, const eng::DisplayPtr& object);

// A description's value: numbers, texts and other values unchanged; the keyword lists resolved;
// nothing for any other list. Raises "missing _VAR: " + name for a variable without a default that
// is not set (or holds false).
std::optional<Json> translateVars(const Json& value);

// `_VAR`, `_CLEAR_VAR`, `_STYLE`, `_CLEAR_STYLE`.
void VAR(const std::string& name, Json value);
void CLEAR_VAR();
const Json& STYLE(const Json& styles = nullptr);
void CLEAR_STYLE();

// `_BUTTON`: with `path`, `texture` or `sheet` an image button, otherwise a glowing rounded button;
// the whole record is handed on.
std::shared_ptr<BaseButton> BUTTON(ButtonOptions options);

}  // namespace morvane
