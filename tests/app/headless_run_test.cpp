#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "engine/io/files.hpp"

namespace {

// Runs the program with its output captured; the exit status and what it wrote.
std::pair<int, std::string> runProgram(const std::string& command) {
  std::string out;
  std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return {-1, ""};
  std::array<char, 4096> buf{};
  while (std::fgets(buf.data(), buf.size(), pipe)) out += buf.data();
  const int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

TEST(StartUpRun, TheHeadlessRunReachesTheLoadingSceneWithItsLaunchImage) {
  const std::filesystem::path home = std::filesystem::temp_directory_path() /
                                     ("morvane-startup-" + std::to_string(::getpid()));
  std::filesystem::create_directories(home);
  const std::string screens = std::string(MORVANE_BUILD_DIR) + "/screens";
  std::filesystem::create_directories(screens);
  const std::string shot = screens + "/startup.png";
  std::filesystem::remove(shot);
  const std::string cmd = "cd '" + screens + "' && XDG_DATA_HOME='" + home.string() + "' TMPDIR='" + home.string() +
                          "' '" + MORVANE_APP_BIN + "' --headless --frames 120 --screenshot startup.png";
  const auto [status, output] = runProgram(cmd);
  std::filesystem::remove_all(home);
  ASSERT_EQ(status, 0) << output;
  EXPECT_NE(output.find("[storyboard] create...src.loading"), std::string::npos) << output;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);)
    EXPECT_EQ(lower(line).find("error"), std::string::npos) << "an error line: " << line;
  const auto picture = eng::io::imageLoadable(shot);
  ASSERT_TRUE(picture.ok) << shot;
  EXPECT_GT(picture.w, 0);
}

}  // namespace
