// Screenshots for people to look at: the whole stage rendered and written to screens/ in the build
// tree (MORVANE_BUILD_DIR of the test program).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/display/group.hpp"
#include "engine/render/renderer.hpp"

namespace morvane::testing {

inline ::testing::AssertionResult writeScreenshot(eng::Renderer& renderer, const std::string& file) {
  namespace fs = std::filesystem;
  const fs::path screens = fs::path(MORVANE_BUILD_DIR) / "screens";
  fs::create_directories(screens);
  if (!renderer.render(eng::stage(), true)) return ::testing::AssertionFailure() << "nothing drawn for " << file;
  if (!renderer.screenshot((screens / file).string())) return ::testing::AssertionFailure() << "not written: " << file;
  return ::testing::AssertionSuccess();
}

}  // namespace morvane::testing
