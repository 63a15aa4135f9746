/*
 * Gives access to display object properties by name, with values passed as Json. A static table
 * maps each name to a getter, a type check and a setter, all generated from member functions by
 * accessor. Proxy::get uses the getter alone; Proxy::set runs the check, tells the listeners and
 * then calls the setter.
 */
#include "lib/proxy.hpp"

#include <functional>
#include <map>
#include <type_traits>

namespace morvane {

namespace {

struct Property {
  std::function<Json(const eng::DisplayObject&)> get;
  std::function<void(const Json&)> check;  // raises for a value of the wrong type
  std::function<void(eng::DisplayObject&, const Json&)> set;  // a checked value
};

// A property of type T (double or bool) through the object's getter and setter.
template <class T, T (eng::DisplayObject::*Get)() const, void (eng::DisplayObject::*Set)(T)>
Property accessor() {
  return {[](const eng::DisplayObject& o) { return Json((o.*Get)()); },
          [](const Json& v) {
            // Whole numbers pass for a double property and are converted, so 5 becomes 5.0. A flag
            // must be a real boolean: 1 is refused.
            const bool fits = std::is_same_v<T, bool> ? v.is_boolean() : v.is_number();
            if (!fits) throw ProgrammingError("proxy", std::is_same_v<T, bool> ? "a flag is needed" : "a number is needed");
          },
          [](eng::DisplayObject& o, const Json& v) { (o.*Set)(v.get<T>()); }};
}

const std::map<std::string, Property>& properties() {
  using D = eng::DisplayObject;
  // Built on the first call and kept, so references to its entries stay valid. A new property
  // needs just one more row here.
  static const std::map<std::string, Property> table = {
      {"x", accessor<double, &D::x, &D::setX>()},
      {"y", accessor<double, &D::y, &D::setY>()},
      {"xScale", accessor<double, &D::xScale, &D::setXScale>()},
      {"yScale", accessor<double, &D::yScale, &D::setYScale>()},
      {"rotation", accessor<double, &D::rotation, &D::setRotation>()},
      {"alpha", accessor<double, &D::alpha, &D::setAlpha>()},
      {"anchorX", accessor<double, &D::anchorX, &D::setAnchorX>()},
      {"anchorY", accessor<double, &D::anchorY, &D::setAnchorY>()},
      {"width", accessor<double, &D::width, &D::setWidth>()},
      {"height", accessor<double, &D::height, &D::setHeight>()},
      {"isVisible", accessor<bool, &D::isVisible, &D::setVisible>()},
      {"isHitTestable", accessor<bool, &D::isHitTestable, &D::setHitTestable>()},
  };
  return table;
}

const Property& property(const std::string& key) {
  const auto it = properties().find(key);
  if (it == properties().end()) throw ProgrammingError("proxy", "unknown property '" + key + "'");
  return it->second;
}

}  // namespace

Json Proxy::get(const std::string& key) const { return property(key).get(*obj_); }

void Proxy::set(const std::string& key, const Json& value) {
  const Property& p = property(key);
  p.check(value);  // a refused write is not announced
  PropertyUpdateEvent ev;
  // A plain pointer: the event does not keep the proxy alive.
  ev.target = this;
  ev.key = key;
  ev.value = value;
  obj_->dispatch(ev);
  // The announced value is written last, so it replaces whatever a listener wrote to the same
  // property during the dispatch.
  p.set(*obj_, value);
}

std::shared_ptr<Proxy> getProxy(eng::DisplayPtr object) { return std::make_shared<Proxy>(std::move(object)); }

}  // namespace morvane
