// Test fixtures for files: fresh directory roots per test, and a way to make writes fail.
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/io/files.hpp"

namespace morvane::testing {

// Makes a fresh folder with "documents", "resources" and "temporary" inside, installs them as the
// engine's roots and removes the whole folder at the end.
class TempRoots {
 public:
  TempRoots();  // for the current engine
  ~TempRoots();
  TempRoots(const TempRoots&) = delete;
  TempRoots& operator=(const TempRoots&) = delete;

  const std::string& base() const { return base_; }
  std::string documents() const { return base_ + "/documents"; }
  std::string resources() const { return base_ + "/resources"; }
  std::string temporary() const { return base_ + "/temporary"; }

 private:
  std::string base_;
};

// While alive, no file of this process may grow beyond `bytes`: a larger write fails with
// "File too large", as a full disk would make it fail.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

}  // namespace morvane::testing
