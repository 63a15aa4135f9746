// The widget kit's common ground: the per-engine table of constructors in data form (the kit's
// loader fills it; UI descriptions find constructors there by name), the default parent of a
// widget, the colour operation that groups pass on to their children, and the small readers that
// turn an option record in data form into the kit's option structs.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/display/group.hpp"
#include "lib/display.hpp"

namespace eng {
class Engine;
}

namespace morvane {

class Storyboard;

// A constructor in data form: the option record as a UI description gives it (numbers may be
// numeric texts) and the parent (null: the default parent). Returns the widget, or null when
// nothing could be made.
using WidgetFactory = std::function<eng::DisplayPtr(const Json& options, eng::Group* parent)>;

// The constructors of one engine, by global name ("_LABEL"), in registration order.
class WidgetKit {
 public:
  explicit WidgetKit(eng::Engine&) {}
  // A name registered again keeps its place and takes the new constructor.
  void add(const std::string& name, WidgetFactory factory);
  const WidgetFactory* find(std::string_view name) const;
  std::vector<std::string> names() const;
  bool loaded = false;  // loadUiKit ran on this engine

 private:
  std::vector<std::pair<std::string, WidgetFactory>> table_;
};

WidgetKit& widgetKit();
void registerWidget(const std::string& name, WidgetFactory factory);
const WidgetFactory* findWidget(std::string_view name);
// Builds a widget by name in data form; an unknown name is a programming error.
eng::DisplayPtr makeWidget(std::string_view name, const Json& options, eng::Group* parent = nullptr);

// The kit's loader: defines the text effects and registers the constructors of lib/ui (groups,
// containers, images, labels, the emitter and primitives) in their fixed order. Once per engine; later calls
// do nothing.
void loadUiKit();

// The scene manager when it is loaded, else null.
Storyboard* findStoryboard();
// Where a widget goes without a `parent`: the active scene, else the scene manager's root; null
// without a scene manager.
eng::Group* defaultParent();
// Fills in the default parent of the options.
void defaultParentOf(SetOptions& options);

// A widget whose colour can be set in any notation of COLOR (labels, buttons); groups call it on
// their children.
struct HasColor {
  virtual ~HasColor() = default;
  virtual void setColor(const ColorValue& color) = 0;
};
// A colour in any notation of COLOR as the engine's colour; nothing when absent or unreadable.
std::optional<eng::Color> engColorOf(const ColorValue& color);

// Calls setColor on every child that has it, from the last child to the first.
void setChildrenColor(eng::Group& group, const ColorValue& color);

// ---------------------------------------------------------------- data-form readers

// The record without the listed keys, read as the options of `set`.
SetOptions restOptions(const Json& data, std::initializer_list<const char*> consumed, eng::Group* parent);
std::optional<double> numberOption(const Json& data, const char* key);
std::optional<std::string> textOption(const Json& data, const char* key);
std::optional<bool> flagOption(const Json& data, const char* key);
std::optional<eng::Point> pointOption(const Json& data, const char* key);  // [x, y] or {x, y}
ColorValue colorOption(const Json& data, const char* key);
// The first of the keys that is present, as a number.
std::optional<double> firstNumber(const Json& data, std::initializer_list<const char*> keys);

}  // namespace morvane
