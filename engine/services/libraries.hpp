// The platform libraries the game asks the engine for by name (the store of the OS, its game
// network, the social network, analytics). Loading one only records the name in order: the services
// themselves are the engine's fakes, reached through their own accessors.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.hpp"

namespace eng {

class PlatformLibraries {
 public:
  explicit PlatformLibraries(Engine&) {}
  void load(const std::string& name);
  bool isLoaded(const std::string& name) const;
  const std::vector<std::string>& loaded() const { return loaded_; }

 private:
  std::vector<std::string> loaded_;
};

PlatformLibraries& platformLibraries();

}  // namespace eng
