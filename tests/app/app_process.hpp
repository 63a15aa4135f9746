// Runs the morvane binary as a user would, with its own home and temporary folders, and hands back
// its exit status and everything it printed.
#pragma once

#include <unistd.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace morvane::testing {

struct AppRun {
  int status = -1;
  std::string output;  // stdout and stderr, interleaved
};

// `env` is prepended to the command ("NAME=value ..."), `args` appended; the run's working folder
// is the build's screenshot folder, so a relative --screenshot lands there.
inline AppRun runApp(const std::string& env, const std::string& args) {
  const std::filesystem::path home = std::filesystem::temp_directory_path() /
                                     ("morvane-app-" + std::to_string(::getpid()));
  std::filesystem::create_directories(home);
  const std::string screens = std::string(MORVANE_BUILD_DIR) + "/screens";
  std::filesystem::create_directories(screens);
  const std::string command = "cd '" + screens + "' && XDG_DATA_HOME='" + home.string() + "' TMPDIR='" +
                              home.string() + "' " + env + " '" + MORVANE_APP_BIN + "' " + args + " 2>&1";
  AppRun run;
  if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), pipe)) run.output += buf.data();
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::filesystem::remove_all(home);
  return run;
}

}  // namespace morvane::testing
