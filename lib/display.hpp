// Display helpers of the game: what it keeps on display objects (children named by id, value, attr,
// touch handlers and focus), the property setter `set`, the recursive child remover, gradient fills
// and the touch helpers `hitTest`, `focus` and `unfocus`.
#pragma once

#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/display/group.hpp"
#include "engine/input/input.hpp"
#include "lib/base.hpp"
#include "lib/color.hpp"

namespace morvane {

// ---------------------------------------------------------------- widget operations

// Operations a widget may have; `set` and the touch helpers call them when the object has them.
struct HasText {
  virtual ~HasText() = default;
  virtual void setText(const std::string& text) = 0;
};
struct HasFinalize {
  virtual ~HasFinalize() = default;
  virtual void finalize() = 0;  // runs once, when the object is removed
};
// A parent that places what is made for it where it chooses (a scroll view puts rows into its
// content group). `index1` is the 1-based position asked for, or nothing for the top.
struct HasInsert {
  virtual ~HasInsert() = default;
  virtual void insertChild(const eng::DisplayPtr& object, std::optional<int> index1) = 0;
};
struct HasFocusLook {
  virtual ~HasFocusLook() = default;
  virtual void focus() = 0;
  virtual void unfocus() = 0;
};

// A touch handler: returning false passes the event on; returning true, or a handler that returns
// nothing, consumes it.
class TouchHandler {
 public:
  TouchHandler() = default;
  template <class F>
    requires std::invocable<F&, eng::TouchEvent&>
  TouchHandler(F f) {
    if constexpr (std::is_void_v<std::invoke_result_t<F&, eng::TouchEvent&>>)
      fn_ = [f = std::move(f)](eng::TouchEvent& e) mutable {
        f(e);
        return true;
      };
    else
      fn_ = [f = std::move(f)](eng::TouchEvent& e) mutable { return bool(f(e)); };
  }
  explicit operator bool() const { return bool(fn_); }
  bool operator()(eng::TouchEvent& e) const { return fn_(e); }

 private:
  std::function<bool(eng::TouchEvent&)> fn_;
};

// What the game keeps on a display object besides the engine's own properties.
struct ObjectData {
  std::map<std::string, eng::DisplayWeak, std::less<>> fields;  // parts named by id
  Json value;
  Json attr = Json::object();
  TouchHandler onPress, onRelease, onCancel;  // the option record's handlers
  bool isFocus = false;
  eng::ListenerId touchListener = 0;  // the touch protocol, installed once
  bool swallowsTouches = false;       // noTouch
  bool finalizerSet = false;          // the object's finalize runs on removal
};

// The object's data, made on first use (the object must be owned by a std::shared_ptr).
ObjectData& objectData(eng::DisplayObject& object);
const ObjectData* findObjectData(const eng::DisplayObject& object);
// Drops the records of objects that are gone (otherwise dropped now and then as records are made).
void sweepObjectData();
// The part of `parent` named `id`, or null (also when that part has been removed).
eng::DisplayPtr field(const eng::DisplayObject& parent, std::string_view id);

// ---------------------------------------------------------------- set

// A colour option in any notation of COLOR; empty when absent.
struct ColorValue {
  Json value;
  ColorValue() = default;
  ColorValue(int v) : value(v) {}
  ColorValue(double v) : value(v) {}
  ColorValue(const char* v) : value(v) {}
  ColorValue(std::string v) : value(std::move(v)) {}
  ColorValue(std::initializer_list<double> list) : value(Json::array()) {
    for (double d : list) value.push_back(d);
  }
  explicit ColorValue(Json v) : value(std::move(v)) {}
  bool present() const { return !value.is_null(); }
};

struct BorderOption {
  std::optional<double> width = {};  // 2 when missing
  ColorValue color = {};              // white when missing
};

struct EffectOption {
  std::optional<std::string> name = {};  // no name removes the fill's effect
  std::map<std::string, double> params = {};
};

struct GradientRef {
  std::string name;
  std::optional<std::string> dir;
  GradientRef(const char* n) : name(n) {}
  GradientRef(std::string n, std::optional<std::string> d = std::nullopt)
      : name(std::move(n)), dir(std::move(d)) {}
};

struct ScaleValue {
  double x = 1, y = 1;
  ScaleValue(double s) : x(s), y(s) {}
  ScaleValue(double sx, double sy) : x(sx), y(sy) {}
};

// The options of `set`, in the order they are applied. Synonyms: `wh` and `w` of width, `wh` and
// `h` of height, `xy` of x and y, `bg` and `fillColor` of tint (fillColor wins). While applied, the
// record receives the resolved width, height, x, y and tint, and the effect loses its name.
struct SetOptions {
  std::optional<double> width = {}, height = {}, wh = {}, w = {}, h = {};
  std::optional<eng::Point> anchor = {};
  std::optional<double> x = {}, y = {};
  std::optional<eng::Point> xy = {};
  // placement by edge; bottom over top, right over left
  std::optional<double> top = {}, left = {}, bottom = {}, right = {};
  std::optional<eng::Point> offset = {};
  std::optional<BorderOption> border = {};
  std::optional<eng::Paint> fill = {};
  std::optional<EffectOption> effect = {};  // only on an object with a fill
  ColorValue bg = {}, fillColor = {}, tint = {};  // tint 0 is white
  std::optional<GradientRef> gradient = {};
  std::optional<ScaleValue> scale = {};  // absolute; not applied while a current scale is 0
  std::optional<double> xScale = {}, yScale = {};
  std::optional<double> rotation = {};
  std::optional<std::string> text = {};
  std::optional<std::string> blendMode = {};
  std::optional<double> alpha = {};
  std::optional<bool> isHitTestable = {}, isVisible = {};
  bool noTouch = false;  // swallow every touch and tap, even while invisible
  TouchHandler onPress = {}, onRelease = {}, onCancel = {};
  std::optional<std::string> id = {};
  eng::Group* parent = nullptr;
  std::optional<int> zindex = {}, index = {};  // 1-based from the bottom
  Json value = {};
  Json attr = {};
};

// The data form of the options (UI descriptions): the same keys; numbers may be numeric texts.
// Handlers and the parent cannot be data.
SetOptions setOptionsFromJson(const Json& data);

// Applies the options in their order; returns the object (null for a null object).
eng::DisplayPtr set(const eng::DisplayPtr& object, SetOptions& options);
eng::DisplayPtr set(const eng::DisplayPtr& object, SetOptions&& options);
eng::DisplayPtr set(const eng::DisplayPtr& object, const Json& options);
template <class T>
  requires std::derived_from<T, eng::DisplayObject>
std::shared_ptr<T> set(const std::shared_ptr<T>& object, SetOptions&& options) {
  set(eng::DisplayPtr(object), options);
  return object;
}

// ---------------------------------------------------------------- helpers

// Inserts into `parent`, through its insertChild when it has one (HasInsert), else into the group
// itself. `set` and the kit insert through here.
void insertInto(eng::Group& parent, const eng::DisplayPtr& object, std::optional<int> index1 = std::nullopt);

// Fills the object with a named gradient; an unknown name is a programming error. An unknown or
// missing direction is "tb".
void fillGradient(eng::DisplayObject& object, const GradientRef& gradient);
void fillGradient(eng::DisplayObject& object, std::string_view name, std::string_view dir);

// Removes every child, last first and depth first, clearing the group's fields under their ids;
// each child goes through its own remove operation.
void removeAllChildren(eng::Group* group);

struct Margin {
  double x = 0, y = 0;
};
// Strictly inside the bounds widened by the margin.
bool hitTest(double x, double y, const eng::Bounds& bounds, Margin margin = {});

// The press step of a button: the stage's touch focus goes to the event's target, which gets
// `isFocus`, its focus look and then its onPress. `unfocus` is the reverse, ending with onCancel.
void focus(eng::TouchEvent& event);
void unfocus(eng::TouchEvent& event);

// The press-move-release protocol on `object` with the given handlers (replacing earlier ones):
// a release after moving out of the object is a cancel; the tutorial's function carried by the press
// runs after the next release that its handler did not refuse.
void installTouchProtocol(eng::DisplayObject& object, TouchHandler onPress, TouchHandler onRelease,
                          TouchHandler onCancel);

}  // namespace morvane
