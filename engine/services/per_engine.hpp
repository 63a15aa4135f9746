// Storage that lives exactly as long as one Engine: a service object is made on first use and
// destroyed when its engine goes away, so no state leaks from one test's engine into the next.
//
// The objects are destroyed while the engine itself is being torn down: their destructors must not
// call back into the engine (no removePump, no eng::engine()).
#pragma once

#include <functional>
#include <memory>
#include <typeindex>

#include "engine/core/engine.hpp"

namespace eng {

namespace detail {
// The slot of type `key` for engine `e`; `make` fills it when it is empty.
void* perEngineSlot(Engine& e, std::type_index key, const std::function<std::shared_ptr<void>()>& make);
// Replaces (or, with nullptr, empties) the slot of type `key`.
void setPerEngineSlot(Engine& e, std::type_index key, std::shared_ptr<void> value);
bool hasPerEngineSlot(Engine& e, std::type_index key);
}  // namespace detail

// The engine's T, default-constructed (or made with `T(Engine&)`) on first use.
template <class T>
T& perEngine(Engine& e = engine()) {
  return *static_cast<T*>(detail::perEngineSlot(e, typeid(T), [&e]() -> std::shared_ptr<void> {
    if constexpr (std::is_constructible_v<T, Engine&>) return std::make_shared<T>(e);
    else return std::make_shared<T>();
  }));
}

// Installs a ready-made T for the engine (tests choose a back end this way), replacing any earlier one.
template <class T>
T& installPerEngine(std::shared_ptr<T> value, Engine& e = engine()) {
  T& ref = *value;
  detail::setPerEngineSlot(e, typeid(T), std::move(value));
  return ref;
}

template <class T>
bool hasPerEngine(Engine& e = engine()) {
  return detail::hasPerEngineSlot(e, typeid(T));
}

}  // namespace eng
