// A benchmark's world around the match engine: an engine with fresh roots in a temporary folder
// (removed afterwards), the game's data sets, the rule table and the engine on a first empty record.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/io/files.hpp"
#include "src/data/data_sets.hpp"
#include "src/data/rule.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"

namespace bench {

struct MatchWorld {
  eng::Engine engine;
  std::string base;
  morvane::DS ds;
  std::shared_ptr<morvane::GameRecord> game;
  morvane::Json series;
  std::unique_ptr<morvane::SessionGame> match;

  MatchWorld() {
    base = (std::filesystem::temp_directory_path() / "morvane-bench-XXXXXX").string();
    if (!::mkdtemp(base.data())) std::abort();
    eng::io::setRoots({base, base, base});
    morvane::data::addGameDataSets(ds);
    morvane::data::loadRule();
    match = morvane::installMatchEngine(ds, game, series);
  }
  ~MatchWorld() { std::filesystem::remove_all(base); }
};

}  // namespace bench
