/*
 * Applies option records to display objects and keeps the game's own data about an object in a
 * side table. JSON options are first converted to a SetOptions, so both forms run through the same
 * fixed sequence in set, where later steps read the size, fill and scale that earlier ones left.
 * Touch handlers are stored in the side data and looked up there by a listener installed once per
 * object. While a touch is followed, the stage's touch focus and the isFocus flag are changed
 * together by takeFocus and releaseFocus.
 */
#include "lib/display.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <unordered_map>

#include "engine/core/engine.hpp"
#include "engine/display/text.hpp"
#include "lib/helpers.hpp"
#include "lib/json_fields.hpp"
#include "lib/side_table.hpp"
#include "lib/ui_core.hpp"

namespace morvane {

// ---------------------------------------------------------------- object data

namespace {

SideTable<ObjectData>& objects() { return sideTable<ObjectData>(); }

}  // namespace

ObjectData& objectData(eng::DisplayObject& object) { return objects().get(object); }

const ObjectData* findObjectData(const eng::DisplayObject& object) { return objects().find(object); }

void sweepObjectData() { objects().sweep(); }

// Fields are weak references, so a part that was destroyed or taken off the display reads as null.
// The lookup leaves such an entry in the map.
eng::DisplayPtr field(const eng::DisplayObject& parent, std::string_view id) {
  const ObjectData* d = findObjectData(parent);
  if (!d) return nullptr;
  auto it = d->fields.find(id);
  if (it == d->fields.end()) return nullptr;
  eng::DisplayPtr p = it->second.lock();
  return p && !p->isRemoved() ? p : nullptr;
}

// ---------------------------------------------------------------- gradients

namespace {

eng::Color toEng(const Color& c) { return {c.r, c.g, c.b, c.a}; }

}  // namespace

void fillGradient(eng::DisplayObject& object, std::string_view name, std::string_view dir) {
  auto pair = uiCore().gradients.get(name);
  if (!pair) throw ProgrammingError("fillGradient", "unknown gradient: " + std::string(name));
  const GradientDir d = getGradientColorDir(dir);
  eng::Paint paint = eng::Paint::linear({.color1 = toEng(pair->start),
                                         .color2 = toEng(pair->end),
                                         .p1 = {d.start[0], d.start[1]},
                                         .p2 = {d.end[0], d.end[1]}});
  if (pair->effect) paint.effect = eng::FillEffect{.name = *pair->effect, .params = {}};
  object.setFill(std::move(paint));
}

void fillGradient(eng::DisplayObject& object, const GradientRef& gradient) {
  fillGradient(object, gradient.name, gradient.dir.value_or("tb"));
}

// ---------------------------------------------------------------- set

namespace {

// Throws with the option's name and the rejected value. By then applyPaint is running, so size and
// position have already been changed on the object.
eng::Color engColor(const ColorValue& colour, const char* what) {
  auto c = COLOR(colour.value);
  if (!c) throw ProgrammingError("set", std::string(what) + ": not a colour: " + colour.value.dump());
  return toEng(*c);
}

// Tests whether a value is present, not whether it is nonzero: a width of 0 still wins over wh and
// w.
template <class T>
std::optional<T> firstOf(const std::optional<T>& a, const std::optional<T>& b, const std::optional<T>& c) {
  return a ? a : b ? b : c;
}

void applySize(eng::DisplayObject& o, SetOptions& opt) {
  // wh stands before w and h in the choice: wh 40 with h 10 gives 40 by 40, and adding width 30
  // gives 30 by 40.
  opt.width = firstOf(opt.width, opt.wh, opt.w);
  if (opt.width) o.setWidth(*opt.width);
  opt.height = firstOf(opt.height, opt.wh, opt.h);
  if (opt.height) o.setHeight(*opt.height);
  if (opt.anchor) o.setAnchor(opt.anchor->x, opt.anchor->y);
}

// Must follow applySize, because the edge options read the object's current width and height. With
// height 40, top 100 gives y 120 and bottom 300 gives y 280. An edge replaces an x or y given
// directly.
void applyPosition(eng::DisplayObject& o, SetOptions& opt) {
  if (!opt.x && opt.xy) opt.x = opt.xy->x;
  if (!opt.y && opt.xy) opt.y = opt.xy->y;
  if (opt.top) opt.y = *opt.top + o.height() / 2;
  if (opt.left) opt.x = *opt.left + o.width() / 2;
  if (opt.bottom) opt.y = *opt.bottom - o.height() / 2;
  if (opt.right) opt.x = *opt.right - o.width() / 2;
  // A single coordinate goes through its own setter, so the other one stays where it was.
  if (opt.x && opt.y) o.setPosition(*opt.x, *opt.y);
  else if (opt.x) o.setX(*opt.x);
  else if (opt.y) o.setY(*opt.y);
  // Added to the position the object has at this point. Without x, y or an edge in the record,
  // applying it again moves the object further each time.
  if (opt.offset) o.setPosition(o.x() + opt.offset->x, o.y() + opt.offset->y);
}

// Groups draw no fill of their own.
bool hasFill(const eng::DisplayObject& o) {
  return !dynamic_cast<const eng::Group*>(&o) && o.fill().kind != eng::Paint::Kind::None;
}

void applyPaint(eng::DisplayObject& o, SetOptions& opt) {
  if (opt.border) {
    const eng::Color colour = opt.border->color.present() ? engColor(opt.border->color, "border")
                                                          : eng::Color{1, 1, 1, 1};
    o.setStroke(colour, opt.border->width.value_or(2));
  }
  if (opt.fill) o.setFill(*opt.fill);
  // Checked after the fill option was applied, so a fill from the same record counts.
  if (opt.effect && hasFill(o)) {
    if (!opt.effect->name) o.setFillEffect(std::nullopt);
    else o.setFillEffect(eng::FillEffect{.name = *opt.effect->name, .params = opt.effect->params});
    // With the name gone, applying the same record again takes the first branch above and removes
    // the effect.
    opt.effect->name.reset();
  }
  if (opt.bg.present()) opt.tint = opt.bg;
  if (opt.fillColor.present()) opt.tint = opt.fillColor;
  if (opt.tint.present()) {
    const Json& t = opt.tint.value;
    // Only the number 0 takes the white shortcut; a text such as "0" is handed to COLOR like other
    // notations.
    o.setFillColor(t.is_number() && t.get<double>() == 0 ? eng::Color{1, 1, 1, 1} : engColor(opt.tint, "tint"));
  }
  // Comes after fill and effect and sets a newly built paint, which carries the gradient's own
  // effect, if it has one, and not the one from opt.effect.
  if (opt.gradient) fillGradient(o, *opt.gradient);
}

void applyTransform(eng::DisplayObject& o, const SetOptions& opt) {
  // The checks read the object's current scale, not the requested one. An object with x scale 0
  // ignores scale altogether but still takes yScale. Likewise scale 0 and xScale 2 in one record
  // leave x at 0, because the first call has already collapsed it.
  if (opt.scale && o.xScale() != 0 && o.yScale() != 0) o.setScale(opt.scale->x, opt.scale->y);
  if (opt.xScale && o.xScale() != 0) o.setXScale(*opt.xScale);
  if (opt.yScale && o.yScale() != 0) o.setYScale(*opt.yScale);
  if (opt.rotation) o.setRotation(*opt.rotation);
}

void applyLook(eng::DisplayObject& o, const SetOptions& opt) {
  if (opt.text) {
    // A widget's own setText is preferred to the engine text. For an object that is neither, the
    // option has no effect.
    if (auto* w = dynamic_cast<HasText*>(&o)) w->setText(*opt.text);
    else if (auto* t = dynamic_cast<eng::Text*>(&o)) t->setText(*opt.text);
  }
  if (opt.blendMode) o.setBlendMode(eng::blendModeFromName(*opt.blendMode));
  if (opt.alpha) o.setAlpha(*opt.alpha);
  if (opt.isHitTestable) o.setHitTestable(*opt.isHitTestable);
  if (opt.isVisible) o.setVisible(*opt.isVisible);
}

// Runs after applyLook so that noTouch has the last word: it makes the object hit-testable even if
// the same record set isHitTestable to false.
void applyTouch(eng::DisplayObject& o, SetOptions& opt) {
  if (opt.noTouch) {
    o.setHitTestable(true);
    // The flag keeps a repeated set from adding the two swallowing listeners again. Both return
    // true, which consumes the event.
    if (ObjectData& d = objectData(o); !d.swallowsTouches) {
      auto swallow = [](eng::Event&) { return true; };
      o.addListener("touch", swallow);
      o.addListener("tap", swallow);
      d.swallowsTouches = true;
    }
    // Handlers in the same record are dropped, so the condition below fails and no touch protocol
    // is installed for them.
    opt.onPress = opt.onRelease = opt.onCancel = {};
  }
  // The three handlers are replaced together: a record with just onRelease clears an earlier
  // onPress and onCancel. A record with none of them leaves the installed ones alone.
  if (opt.onPress || opt.onRelease || opt.onCancel)
    installTouchProtocol(o, opt.onPress, opt.onRelease, opt.onCancel);
}

void applyFinalizer(eng::DisplayObject& o) {
  if (!dynamic_cast<HasFinalize*>(&o)) return;
  ObjectData& d = objectData(o);
  // set may run many times on one object; the flag keeps finalize tied to a single listener.
  if (d.finalizerSet) return;
  d.finalizerSet = true;
  // The listener belongs to the object, so a strong pointer here would make the object keep itself
  // alive.
  eng::DisplayWeak weak = o.weak_from_this();
  o.addListener("finalize", [weak](eng::Event&) {
    if (auto p = weak.lock()) dynamic_cast<HasFinalize&>(*p).finalize();
    return false;
  });
}

// Whether `o` lies where inserting into `parent` put it: in the group, or below a parent that
// places its objects itself.
bool placedIn(const eng::DisplayObject& o, eng::Group* parent) {
  // Direct children are settled here. For a parent with insertChild the object may sit deeper, for
  // example in a scroll view's content group, so the loop below climbs the ancestors until it
  // meets the parent.
  if (o.parent() == parent) return true;
  if (!dynamic_cast<HasInsert*>(parent)) return false;
  for (const eng::DisplayObject* p = o.parent(); p; p = p->parent())
    if (p == parent) return true;
  return false;
}

// Inserts into the parent; then the parent's field under the id names the object unless it already
// names another of the parent's children; a field naming an object elsewhere is cleared.
void applyParent(const eng::DisplayPtr& o, const SetOptions& opt) {
  if (!opt.parent) return;
  // zindex is preferred when both positions are given. The insertion comes before the field check
  // because placedIn looks at where objects are afterwards.
  insertInto(*opt.parent, o, opt.zindex ? opt.zindex : opt.index);
  if (!opt.id) return;
  auto& fields = objectData(*opt.parent).fields;
  auto it = fields.find(*opt.id);
  if (it == fields.end()) {
    fields.emplace(*opt.id, o);
    return;
  }
  eng::DisplayPtr held = it->second.lock();
  if (!held || held->isRemoved() || !placedIn(*held, opt.parent)) fields.erase(it);
}

void applyData(eng::DisplayObject& o, const SetOptions& opt) {
  // A null value counts as absent, so set cannot clear a stored value.
  if (!opt.value.is_null()) objectData(o).value = opt.value;
  // Attributes are merged key by key: {a: 1} followed by {b: 2} leaves both, and a repeated key
  // takes the newer value.
  if (opt.attr.is_object())
    for (const auto& [k, v] : opt.attr.items()) objectData(o).attr[k] = v;
}

}  // namespace

void insertInto(eng::Group& parent, const eng::DisplayPtr& object, std::optional<int> index1) {
  if (auto* placer = dynamic_cast<HasInsert*>(&parent)) placer->insertChild(object, index1);
  else if (index1) parent.insert(*index1, object);
  else parent.insert(object);
}

// Works on the caller's record in place, so resolved values stay in it after the call. The order
// of the steps is part of the behaviour; a null object returns before the record is touched.
eng::DisplayPtr set(const eng::DisplayPtr& object, SetOptions& opt) {
  if (!object) return nullptr;
  eng::DisplayObject& o = *object;
  applySize(o, opt);
  applyPosition(o, opt);
  applyPaint(o, opt);
  applyTransform(o, opt);
  applyLook(o, opt);
  applyTouch(o, opt);
  applyFinalizer(o);
  // removeAllChildren later uses this id to find the parent's field, so it has to match the name
  // applyParent registers.
  if (opt.id) o.setId(*opt.id);
  applyParent(object, opt);
  applyData(o, opt);
  return object;
}

// Inside the function opt is an lvalue, so this calls the overload above and does not recurse.
eng::DisplayPtr set(const eng::DisplayPtr& object, SetOptions&& opt) { return set(object, opt); }

eng::DisplayPtr set(const eng::DisplayPtr& object, const Json& data) {
  SetOptions opt = setOptionsFromJson(data);
  return set(object, opt);
}

// ---------------------------------------------------------------- data form

namespace {

// Needs an array whose first two elements both read as numbers; one unreadable element discards
// the pair, and further elements are ignored.
std::optional<eng::Point> point(const Json& data, const char* key) {
  auto it = data.find(key);
  if (it == data.end() || !it->is_array() || it->size() < 2) return std::nullopt;
  auto x = toNumber((*it)[0]), y = toNumber((*it)[1]);
  if (!x || !y) return std::nullopt;
  return eng::Point{*x, *y};
}

// Numbers are accepted as well, so an id written as a number still names a field. Other kinds
// count as absent.
std::optional<std::string> text(const Json& data, const char* key) {
  auto it = data.find(key);
  if (it == data.end()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number()) return numberToText(it->get<double>());
  return std::nullopt;
}

// Accepts real booleans only: 1 or "true" counts as absent and leaves the object's property
// unchanged.
std::optional<bool> flag(const Json& data, const char* key) {
  auto it = data.find(key);
  if (it == data.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

// Keeps the value unchecked. A bad colour is reported later, when applyPaint converts it, and null
// counts as absent.
ColorValue colour(const Json& data, const char* key) {
  auto it = data.find(key);
  return it == data.end() ? ColorValue{} : ColorValue(*it);
}

// Keys other than name become parameters if they read as numbers and are skipped otherwise. An
// object without a text name still yields an effect option, which removes the current effect when
// applied.
std::optional<EffectOption> effect(const Json& data) {
  auto it = data.find("effect");
  if (it == data.end() || !it->is_object()) return std::nullopt;
  EffectOption e;
  for (const auto& [k, v] : it->items()) {
    if (k == "name") {
      if (v.is_string()) e.name = v.get<std::string>();
    } else if (auto n = toNumber(v)) {
      e.params[k] = *n;
    }
  }
  return e;
}

// Takes either "name" or ["name", "direction"]. A direction that is missing or not a text stays
// empty here, and fillGradient fills in the default.
std::optional<GradientRef> gradient(const Json& data) {
  auto it = data.find("gradient");
  if (it == data.end()) return std::nullopt;
  if (it->is_string()) return GradientRef(it->get<std::string>());
  if (it->is_array() && !it->empty() && (*it)[0].is_string()) {
    std::optional<std::string> dir;
    if (it->size() > 1 && (*it)[1].is_string()) dir = (*it)[1].get<std::string>();
    return GradientRef((*it)[0].get<std::string>(), dir);
  }
  return std::nullopt;
}

// A single number scales both axes, so 2 means 2 by 2; otherwise a pair such as [2, 1] is tried.
std::optional<ScaleValue> scale(const Json& data) {
  if (auto s = numberAt(data, "scale")) return ScaleValue(*s);
  if (auto p = point(data, "scale")) return ScaleValue(p->x, p->y);
  return std::nullopt;
}

// The array is [width, colour], and both parts may be missing: an empty array still asks for a
// border with the default width and colour. An unreadable width also falls back to the default.
std::optional<BorderOption> border(const Json& data) {
  auto it = data.find("border");
  if (it == data.end() || !it->is_array()) return std::nullopt;
  BorderOption b;
  if (!it->empty()) b.width = toNumber((*it)[0]);
  if (it->size() > 1) b.color = ColorValue((*it)[1]);
  return b;
}

// NaN and infinities count as absent. Clamping comes before the cast because converting a double
// outside the int range is undefined: 3e9 becomes 2147483647. Fractions are cut toward zero, so
// 2.9 gives 2.
std::optional<int> whole(const Json& data, const char* key) {
  auto n = numberAt(data, key);
  if (!n || !std::isfinite(*n)) return std::nullopt;
  constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  return static_cast<int>(std::clamp(*n, lo, hi));  // out of the int range keeps its side
}

}  // namespace

SetOptions setOptionsFromJson(const Json& data) {
  SetOptions o;
  // Data that is not an object gives an empty record, so applying it sets no property.
  if (!data.is_object()) return o;
  o.width = numberAt(data, "width");
  o.height = numberAt(data, "height");
  o.wh = numberAt(data, "wh");
  o.w = numberAt(data, "w");
  o.h = numberAt(data, "h");
  o.anchor = point(data, "anchor");
  o.x = numberAt(data, "x");
  o.y = numberAt(data, "y");
  o.xy = point(data, "xy");
  o.top = numberAt(data, "top");
  o.left = numberAt(data, "left");
  o.bottom = numberAt(data, "bottom");
  o.right = numberAt(data, "right");
  o.offset = point(data, "offset");
  o.border = border(data);
  o.effect = effect(data);
  o.bg = colour(data, "bg");
  o.fillColor = colour(data, "fillColor");
  o.tint = colour(data, "tint");
  o.gradient = gradient(data);
  o.scale = scale(data);
  o.xScale = numberAt(data, "xScale");
  o.yScale = numberAt(data, "yScale");
  o.rotation = numberAt(data, "rotation");
  o.text = text(data, "text");
  o.blendMode = text(data, "blendMode");
  o.alpha = numberAt(data, "alpha");
  o.isHitTestable = flag(data, "isHitTestable");
  o.isVisible = flag(data, "isVisible");
  o.noTouch = flag(data, "noTouch").value_or(false);
  o.id = text(data, "id");
  o.zindex = whole(data, "zindex");
  o.index = whole(data, "index");
  if (auto it = data.find("value"); it != data.end()) o.value = *it;
  if (auto it = data.find("attr"); it != data.end() && it->is_object()) o.attr = *it;
  return o;
}

// ---------------------------------------------------------------- removal and hit testing

void removeAllChildren(eng::Group* group) {
  if (!group || group->childCount() == 0) return;
  // Looks the record up without creating one; a group without data has no fields to clear.
  ObjectData* data = objects().find(*group);
  // Counts down because positions are 1-based and shift on removal: taking child 3 away leaves 1
  // and 2 in place, while counting up would skip children.
  for (int i = group->childCount(); i >= 1; --i) {
    eng::DisplayPtr child = group->child(i);
    if (!child) continue;
    // Nested groups are emptied first, so that their children also go through removeSelf.
    if (auto* g = dynamic_cast<eng::Group*>(child.get())) removeAllChildren(g);
    if (data && !child->id().empty()) data->fields.erase(child->id());
    child->removeSelf();
  }
}

bool hitTest(double x, double y, const eng::Bounds& b, Margin m) {
  // Edges are outside: for x bounds 0 to 100 and a margin of 10, -9 hits and -10 does not. A
  // negative margin shrinks the area.
  return b.xMin - m.x < x && x < b.xMax + m.x && b.yMin - m.y < y && y < b.yMax + m.y;
}

// ---------------------------------------------------------------- touch

namespace {

// An absent handler counts as one that consumed the event.
bool run(TouchHandler handler, eng::TouchEvent& e) { return handler ? handler(e) : true; }

eng::DisplayObject& targetOf(eng::TouchEvent& e, eng::DisplayObject& fallback) {
  return e.target ? *e.target : fallback;
}

void takeFocus(eng::DisplayObject& target) {
  // shared_from_this requires the object to be owned by a shared_ptr.
  eng::stage().setTouchFocus(target.shared_from_this());
  objectData(target).isFocus = true;
}

void releaseFocus(eng::DisplayObject& object) {
  objectData(object).isFocus = false;
  eng::stage().setTouchFocus(nullptr);
}

// Follows one press through its phases. isFocus is set by Began and cleared by the first of
// leaving, release or cancel, so onRelease and onCancel cannot both run for the same press; events
// that arrive without focus are consumed with no handler called.
bool touchStep(eng::DisplayObject& self, eng::TouchEvent& e) {
  ObjectData& me = objectData(self);
  eng::DisplayObject& target = targetOf(e, self);
  switch (e.phase) {
    case eng::TouchPhase::Began:
      // A second press while focused is consumed without running onPress again.
      if (me.isFocus) return true;
      // Stored before onPress runs. A cancel does not clear it, and a press that carries no
      // function keeps the stored one.
      if (e.tutor) uiCore().tutorRelease = e.tutor;
      takeFocus(target);
      return run(me.onPress, e);
    case eng::TouchPhase::Moved:
      // Moves inside the target change nothing. The first move outside gives up the focus and runs
      // onCancel, after which further moves and the release find isFocus false.
      if (!objectData(target).isFocus || hitTest(e.x, e.y, target.contentBounds())) return true;
      if (!me.isFocus) return true;
      releaseFocus(self);
      return run(me.onCancel, e);
    case eng::TouchPhase::Ended: {
      if (!me.isFocus) return true;
      releaseFocus(self);
      const TouchHandler handler = me.onRelease;  // the handler may replace the object's handlers
      // A refused release returns before the exchange below, so the tutorial's function stays
      // stored for a later release.
      if (!run(handler, e)) return false;
      // The slot is emptied before the call, so the function runs once, and a new one stored while
      // it runs is not wiped.
      if (auto tutor = std::exchange(uiCore().tutorRelease, nullptr)) tutor(e);
      return true;
    }
    case eng::TouchPhase::Cancelled:
      if (!me.isFocus) return true;
      releaseFocus(self);
      return run(me.onCancel, e);
  }
  return true;
}

}  // namespace

void installTouchProtocol(eng::DisplayObject& object, TouchHandler onPress, TouchHandler onRelease,
                          TouchHandler onCancel) {
  ObjectData& d = objectData(object);
  d.onPress = std::move(onPress);
  d.onRelease = std::move(onRelease);
  d.onCancel = std::move(onCancel);
  // The listener reads the handlers from the object's data at each event, so storing new ones
  // above is enough and a second listener would run them twice.
  if (d.touchListener) return;
  eng::DisplayObject* self = &object;  // the listener lives on the object and dies with it
  d.touchListener = object.addListener("touch", [self](eng::Event& e) {
    auto* touch = e.as<eng::TouchEvent>();
    return touch ? touchStep(*self, *touch) : true;
  });
}

namespace {

// The target's stage focus and flag, then its look, then onPress (focusing) or onCancel.
void setFocus(eng::TouchEvent& e, bool on) {
  // Without a target there is nothing to focus, and the call does nothing.
  if (!e.target) return;
  eng::DisplayObject& target = *e.target;
  if (on) takeFocus(target);
  else releaseFocus(target);
  if (auto* look = dynamic_cast<HasFocusLook*>(&target)) on ? look->focus() : look->unfocus();
  const ObjectData& d = objectData(target);
  // Copied before the call because the handler may install new ones on the object while it runs.
  // Its result is dropped.
  const TouchHandler handler = on ? d.onPress : d.onCancel;
  if (handler) handler(e);
}

}  // namespace

void focus(eng::TouchEvent& e) { setFocus(e, true); }
void unfocus(eng::TouchEvent& e) { setFocus(e, false); }

}  // namespace morvane
