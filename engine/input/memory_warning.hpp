// The platform's memory-warning event of one engine: listeners in order; the test driver or the
// window raises it.
#pragma once

#include <functional>

#include "engine/core/engine.hpp"

namespace eng {

class MemoryWarnings {
 public:
  explicit MemoryWarnings(Engine&) {}
  ListenerId onWarning(std::function<void()> fn) { return listeners_.add(std::move(fn)); }
  void removeWarning(ListenerId id) { listeners_.remove(id); }
  std::size_t listenerCount() const { return listeners_.size(); }
  void warn() {
    listeners_.dispatch([](const std::function<void()>& fn) { engine().guard(fn, "memoryWarning"); });
  }

 private:
  CallbackList<> listeners_;
};

inline MemoryWarnings& memoryWarnings() { return engine().service<MemoryWarnings>(); }

}  // namespace eng
