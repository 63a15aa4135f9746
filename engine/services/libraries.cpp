/*
 * Keeps the loaded library names without duplicates, so loading a name again leaves the list and
 * its order as they were.
 */
#include "engine/services/libraries.hpp"

#include <algorithm>

namespace eng {

void PlatformLibraries::load(const std::string& name) {
  if (!isLoaded(name)) loaded_.push_back(name);
}

bool PlatformLibraries::isLoaded(const std::string& name) const {
  return std::find(loaded_.begin(), loaded_.end(), name) != loaded_.end();
}

PlatformLibraries& platformLibraries() { return engine().service<PlatformLibraries>(); }

}  // namespace eng
