#include "lib/proxy.hpp"

#include <functional>
#include <map>

namespace morvane {

namespace {

struct Property {
  std::function<Json(const eng::DisplayObject&)> get;
  std::function<void(eng::DisplayObject&, const Json&)> set;
};

template <double (eng::DisplayObject::*Get)() const, void (eng::DisplayObject::*Set)(double)>
Property number() {
  return {[](const eng::DisplayObject& o) { return Json((o.*Get)()); },
          [](eng::DisplayObject& o, const Json& v) {
            if (!v.is_number()) throw ProgrammingError("proxy", "a number is needed");
            (o.*Set)(v.get<double>());
          }};
}

template <bool (eng::DisplayObject::*Get)() const, void (eng::DisplayObject::*Set)(bool)>
Property flag() {
  return {[](const eng::DisplayObject& o) { return Json((o.*Get)()); },
          [](eng::DisplayObject& o, const Json& v) {
            if (!v.is_boolean()) throw ProgrammingError("proxy", "a flag is needed");
            (o.*Set)(v.get<bool>());
          }};
}

const std::map<std::string, Property>& properties() {
  using D = eng::DisplayObject;
  static const std::map<std::string, Property> table = {
      {"x", number<&D::x, &D::setX>()},
      {"y", number<&D::y, &D::setY>()},
      {"xScale", number<&D::xScale, &D::setXScale>()},
      {"yScale", number<&D::yScale, &D::setYScale>()},
      {"rotation", number<&D::rotation, &D::setRotation>()},
      {"alpha", number<&D::alpha, &D::setAlpha>()},
      {"anchorX", number<&D::anchorX, &D::setAnchorX>()},
      {"anchorY", number<&D::anchorY, &D::setAnchorY>()},
      {"width", number<&D::width, &D::setWidth>()},
      {"height", number<&D::height, &D::setHeight>()},
      {"isVisible", flag<&D::isVisible, &D::setVisible>()},
      {"isHitTestable", flag<&D::isHitTestable, &D::setHitTestable>()},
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
  PropertyUpdateEvent ev;
  ev.target = obj_.get();
  ev.proxy = this;
  ev.key = key;
  ev.value = value;
  obj_->dispatch(ev);
  p.set(*obj_, value);
}

std::shared_ptr<Proxy> getProxy(eng::DisplayPtr object) { return std::make_shared<Proxy>(std::move(object)); }

}  // namespace morvane
