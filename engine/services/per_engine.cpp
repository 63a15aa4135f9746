#include "engine/services/per_engine.hpp"

#include <map>
#include <utility>
#include <vector>

namespace eng::detail {

namespace {

// The objects of one engine, destroyed in the reverse order of their creation.
struct Slots {
  std::vector<std::pair<std::type_index, std::shared_ptr<void>>> items;
  ~Slots() {
    while (!items.empty()) {
      auto last = std::move(items.back().second);
      items.pop_back();
      last.reset();
    }
  }
};

// Keyed by engine; an entry leaves the map while its engine is destroyed (see Sentinel).
std::map<Engine*, Slots>& registry() {
  static std::map<Engine*, Slots> slots;
  return slots;
}

// Lives inside one of the engine's pumps, which the engine destroys with itself: that is our
// notice that the engine is gone, without the engine knowing about this registry.
struct Sentinel {
  explicit Sentinel(Engine* e) : engine(e) {}
  Sentinel(const Sentinel&) = delete;
  Sentinel& operator=(const Sentinel&) = delete;
  Engine* engine;
  ~Sentinel() {
    auto& reg = registry();
    auto it = reg.find(engine);
    if (it == reg.end()) return;
    Slots doomed = std::move(it->second);
    reg.erase(it);
  }
};

Slots& slotsOf(Engine& e) {
  auto& reg = registry();
  auto it = reg.find(&e);
  if (it != reg.end()) return it->second;
  Slots& s = reg[&e];
  e.addPump([sentinel = std::make_shared<Sentinel>(&e)] {});
  return s;
}

std::shared_ptr<void>* find(Slots& s, std::type_index key) {
  for (auto& [k, v] : s.items)
    if (k == key) return &v;
  return nullptr;
}

}  // namespace

void* perEngineSlot(Engine& e, std::type_index key, const std::function<std::shared_ptr<void>()>& make) {
  if (auto* v = find(slotsOf(e), key); v && *v) return v->get();
  // `make` may itself create other per-engine objects, so look the slot up again afterwards.
  std::shared_ptr<void> made = make();
  Slots& s = slotsOf(e);
  if (auto* v = find(s, key)) *v = made;
  else s.items.emplace_back(key, made);
  return made.get();
}

void setPerEngineSlot(Engine& e, std::type_index key, std::shared_ptr<void> value) {
  Slots& s = slotsOf(e);
  if (auto* v = find(s, key)) {
    std::shared_ptr<void> old = std::exchange(*v, std::move(value));
    return;
  }
  s.items.emplace_back(key, std::move(value));
}

bool hasPerEngineSlot(Engine& e, std::type_index key) {
  auto& reg = registry();
  auto it = reg.find(&e);
  if (it == reg.end()) return false;
  auto* v = find(it->second, key);
  return v && *v;
}

}  // namespace eng::detail
