// Records kept beside display objects, by object address, one table per record type and engine.
// An entry whose object is gone (its weak handle expired) is stale, so an address reused by a new
// object never sees the old record.
#pragma once

#include <memory>
#include <unordered_map>

#include "engine/core/engine.hpp"
#include "engine/display/display_object.hpp"
#include "lib/base.hpp"

namespace morvane {

template <class T>
class SideTable {
 public:
  explicit SideTable(eng::Engine&) {}

  // The object's record, made on first use (the object must be owned by a std::shared_ptr).
  T& get(eng::DisplayObject& object) {
    if (T* d = find(object)) return *d;
    eng::DisplayWeak weak = object.weak_from_this();
    if (weak.expired()) throw ProgrammingError("display", "object data needs a shared object");
    if (table_.size() >= 2 * sweptSize_ + 64) sweep();
    Entry& e = table_[&object];
    e.object = std::move(weak);
    e.data = std::make_unique<T>();
    return *e.data;
  }

  T* find(const eng::DisplayObject& object) {
    auto it = table_.find(&object);
    if (it == table_.end()) return nullptr;
    if (it->second.object.expired()) {
      table_.erase(it);
      return nullptr;
    }
    return it->second.data.get();
  }

  // Drops the records of objects that are gone. Until then a stale entry's weak handle keeps the
  // gone object's storage allocated (objects made with make_shared share it with their handles).
  void sweep() {
    std::erase_if(table_, [](const auto& kv) { return kv.second.object.expired(); });
    sweptSize_ = table_.size();
  }

 private:
  struct Entry {
    eng::DisplayWeak object;
    std::unique_ptr<T> data;
  };
  std::unordered_map<const eng::DisplayObject*, Entry> table_;
  std::size_t sweptSize_ = 0;
};

// The current engine's table of T.
template <class T>
SideTable<T>& sideTable() {
  return eng::engine().service<SideTable<T>>();
}

}  // namespace morvane
