// A proxy over a display object that announces every property write: the event "propertyUpdate"
// (key, value, the proxy as its target) goes to the object's listeners before the write, so they
// see the old value on the object and the new one in the event.
#pragma once

#include <memory>
#include <string>

#include "engine/display/display_object.hpp"
#include "lib/base.hpp"

namespace morvane {

class Proxy;

struct PropertyUpdateEvent : eng::Event {
  PropertyUpdateEvent() : eng::Event("propertyUpdate") {}
  // The event's target is the proxy that was written (it hides the engine's `target`, which names
  // the object the event was dispatched on).
  Proxy* target = nullptr;
  std::string key;
  Json value;
};

class Proxy {
 public:
  explicit Proxy(eng::DisplayPtr object) : obj_(std::move(object)) {}
  // `_obj`: the wrapped object. Calls go straight to it: proxy->toFront().
  const eng::DisplayPtr& obj() const { return obj_; }
  eng::DisplayObject* operator->() const { return obj_.get(); }
  // Reads a common property by name ("x", "alpha", "isVisible" ...).
  Json get(const std::string& key) const;
  // Announces the write, then sets the property. An unknown name or a value of the wrong type
  // raises before anything happens, so a refused write is never announced.
  void set(const std::string& key, const Json& value);

 private:
  eng::DisplayPtr obj_;
};

std::shared_ptr<Proxy> getProxy(eng::DisplayPtr object);

}  // namespace morvane
