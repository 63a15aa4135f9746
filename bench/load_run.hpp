// Runs the load generator (its own program) against one server and reads back its figures.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace morvane::bench {

struct LoadFigures {
  long requests = 0, errors = 0, mismatches = 0;
  double rps = 0, p50Ms = 0, p99Ms = 0;
};

struct LoadResult {
  LoadFigures total;
  std::map<std::string, LoadFigures> kinds;
  long unfinished = 0;
  double seconds = 0;
  double generatorBusy = 0;  // the generator's CPU time over its threads times the duration
};

struct LoadPlan {
  int port = 0;
  int connections = 50;
  int threads = 4;
  double seconds = 2.0;
  double warmup = 0.5;
  std::filesystem::path requests;  // the request list (see the generator's usage)
  std::filesystem::path vars;      // one line of values per connection; empty: none
  bool expect = true;              // check the expected texts
};

// Throws std::runtime_error when the generator cannot run or its output is not its figures.
LoadResult runLoad(const LoadPlan& plan);

}  // namespace morvane::bench
