// A registry with the game's data sets, as the start-up builds it.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "src/data/data_sets.hpp"

#include "tests/harness/error_text.hpp"

namespace morvane::data::testing {

struct GameData : ::testing::Test {
  GameData() { addGameDataSets(ds); }
  eng::Engine engine;  // the published rows live in its global registry
  DS ds;
};

using morvane::testing::errorOf;

}  // namespace morvane::data::testing
