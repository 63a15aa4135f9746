/*
 * Gives a test its own folder tree, or a cap on file size, for the lifetime of an object. The
 * constructors change state outside the object, the engine's roots or the process's limit and
 * signal handler, and the destructors remove the folder or put the limit and handler back.
 */
#include "tests/harness/temp_roots.hpp"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace morvane::testing {

TempRoots::TempRoots(Resources resources) {
  const std::string pattern = (std::filesystem::temp_directory_path() / "morvane-test-XXXXXX").string();
  std::string dir = pattern;
  if (!::mkdtemp(dir.data())) throw std::runtime_error("mkdtemp failed");
  base_ = dir;
  resources_ = resources == Resources::Fresh ? base_ + "/resources" : std::string(MORVANE_RES_DIR);
  for (const std::string& sub : {documents(), temporary(), resources_})
    std::filesystem::create_directories(sub);
  eng::io::setRoots({documents(), resources_, temporary()});
}

TempRoots::~TempRoots() {
  std::error_code ec;
  std::filesystem::remove_all(base_, ec);
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  // By default SIGXFSZ would end the process.
  oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead
  getrlimit(RLIMIT_FSIZE, &old_);
  rlimit limit = old_;
  // Only the soft limit is lowered; the hard one stays, so the destructor may raise it again
  // without privileges.
  limit.rlim_cur = bytes;
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit failed");
}

FileSizeLimit::~FileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &old_);
  std::signal(SIGXFSZ, oldHandler_);
}

}  // namespace morvane::testing
