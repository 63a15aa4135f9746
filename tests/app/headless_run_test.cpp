/*
 * Runs the app headless for 120 frames and checks its exit status, its log and its screenshot. The
 * log must show the loading scene being created and hold no line with the word "error" outside
 * known empty result fields.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "engine/io/files.hpp"
#include "tests/app/app_process.hpp"

namespace {

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

TEST(StartUpRun, TheHeadlessRunReachesTheLoadingSceneWithItsLaunchImage) {
  const std::string shot = std::string(MORVANE_BUILD_DIR) + "/screens/startup.png";
  // A picture left by an earlier run would satisfy the check at the end, so it goes first;
  // remove() does nothing when the file is absent.
  std::filesystem::remove(shot);
  const auto [status, output] =
      morvane::testing::runApp("", "--headless --frames 120 --debug-log --screenshot startup.png");
  ASSERT_EQ(status, 0) << output;
  EXPECT_NE(output.find("[storyboard] create...src.loading"), std::string::npos) << output;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    // A request's log line names its result fields; only a failure's own words count.
    std::string words = lower(line);
    // The line is already in lower case, so these patterns must be too. Each is erased until none
    // is left, while "isError":true matches no pattern and still fails the check.
    for (const char* field : {"\"iserror\":false", "\"error\":\"\"", "\"errormsg\":\"\"", "\"errortitle\":\"\""})
      for (std::size_t at; (at = words.find(field)) != std::string::npos;) words.erase(at, std::string(field).size());
    EXPECT_EQ(words.find("error"), std::string::npos) << "an error line: " << line;
  }
  const auto picture = eng::io::imageLoadable(shot);
  ASSERT_TRUE(picture.ok) << shot;
  EXPECT_GT(picture.w, 0);
}

}  // namespace
