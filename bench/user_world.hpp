// A benchmark's world around `_USER`: an engine with fresh roots in a temporary folder (removed
// afterwards), the game's data sets and `_USER` loaded with a new player's record.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/io/files.hpp"
#include "lib/cipher.hpp"
#include "src/_USER.hpp"
#include "src/data/data_sets.hpp"

namespace bench {

struct UserWorld {
  eng::Engine engine;
  std::string base;
  morvane::DS ds;
  morvane::User* user = nullptr;

  UserWorld() {
    base = (std::filesystem::temp_directory_path() / "morvane-bench-XXXXXX").string();
    if (!::mkdtemp(base.data())) std::abort();
    eng::io::setRoots({base, base, base});
    morvane::setCipherKey({"7395", "97531864208fdbca"});
    morvane::data::addGameDataSets(ds);
    user = &morvane::loadUser(ds);
    user->reset();
  }
  ~UserWorld() { std::filesystem::remove_all(base); }
};

}  // namespace bench
