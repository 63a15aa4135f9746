// Test fixtures for files: fresh directory roots per test, and a way to make writes fail.
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/io/files.hpp"

namespace morvane::testing {

// Makes a fresh folder with "documents" and "temporary" (and, when asked, "resources") inside,
// installs them as the current engine's roots and removes the whole folder at the end. By default
// the resources root stays the build's resource directory, so tests read the shipped files; a
// test that writes resources of its own asks for a fresh one.
class TempRoots {
 public:
  enum class Resources { Shipped, Fresh };
  explicit TempRoots(Resources resources = Resources::Shipped);
  ~TempRoots();
  TempRoots(const TempRoots&) = delete;
  TempRoots& operator=(const TempRoots&) = delete;

  const std::string& base() const { return base_; }
  std::string documents() const { return base_ + "/documents"; }
  const std::string& resources() const { return resources_; }
  std::string temporary() const { return base_ + "/temporary"; }

 private:
  std::string base_;
  std::string resources_;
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
