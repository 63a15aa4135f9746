// A runtime with the game's data sets, fresh document folders and `_USER` loaded (no record yet).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "lib/fileSystem.hpp"
#include "src/_USER.hpp"
#include "src/data/data_sets.hpp"
#include "tests/harness/runtime.hpp"
#include "tests/harness/temp_roots.hpp"

namespace morvane::testing {

struct UserWorld : ::testing::Test {
  Runtime rt;
  TempRoots roots;
  DS ds;
  User& user;

  UserWorld() : user((data::addGameDataSets(ds), loadUser(ds))) {}

  // Writes a saved record as the game writes it: enciphered, under the documents folder.
  void putSaved(const std::string& name, const Json& value) { fileLayer().saveData(name, value, "doc", true, false); }
  Json readSaved(const std::string& name) { return fileLayer().loadData(name, nullptr, "doc", true, false); }
  std::string logText() const {
    std::string all;
    for (const auto& line : rt.log) all += line + "\n";
    return all;
  }
};

}  // namespace morvane::testing
