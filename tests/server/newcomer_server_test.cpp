// morvane-server as a newcomer runs it: its database goes into the build tree unless --data names a
// folder, and never into the seeded content that the repository holds.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "server/options.hpp"
#include "tests/harness/spawn_piped.hpp"

namespace morvane::test {
namespace {

namespace fs = std::filesystem;

struct ServerRun {
  int status = -1;  // the exit status; -2 when it did not stop on SIGTERM
  std::string output;
};

// Starts the server binary with `args`; reads its output until it has printed `lines` lines or
// ended, then stops it (SIGTERM) and waits for it; one that has not ended 30 s later is killed.
ServerRun runServer(std::vector<std::string> args, int lines) {
  args.insert(args.begin(), MORVANE_SERVER_BIN);
  const morvane::testing::PipedChild child = morvane::testing::spawnPiped(std::move(args), true);
  const pid_t pid = child.pid;
  ServerRun run;
  std::FILE* in = ::fdopen(child.out, "r");
  std::array<char, 512> line{};
  for (int n = 0; n < lines && std::fgets(line.data(), line.size(), in); ++n) run.output += line.data();
  std::fclose(in);
  ::kill(pid, SIGTERM);
  int status = 0;
  for (int waited = 0; ::waitpid(pid, &status, WNOHANG) == 0; ++waited) {
    if (waited == 3000) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      run.status = -2;
      return run;
    }
    ::usleep(10000);
  }
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(NewcomerRunServer, TheDatabaseStaysOutOfTheSeededContent) {
  const fs::path content = server::defaultContentDir();
  const fs::path elsewhere = fs::temp_directory_path() / ("morvane-db-" + std::to_string(::getpid()));
  const struct {
    fs::path dataDir;
    bool refused;
  } cases[] = {
      {content, true},
      {content.string() + "/", true},
      {content / "qdb", true},
      {content / ".." / "data", true},
      {"", true},
      {content.string() + "-database", false},  // a sibling whose name starts alike
      {elsewhere, false},
      {server::defaultDatabaseDir(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dataDir.string());
    EXPECT_EQ(!server::dataDirProblem(c.dataDir.string(), content.string()).empty(), c.refused);
  }
  // The default folder is the build's, which git does not track.
  const fs::path build = fs::weakly_canonical(MORVANE_BUILD_DIR);
  const fs::path db = fs::weakly_canonical(server::defaultDatabaseDir());
  EXPECT_EQ(db.string().rfind(build.string() + "/", 0), 0u) << db;
}

TEST(NewcomerRunServer, TheBinaryRefusesTheContentFolderAndDefaultsToTheBuildTree) {
  const fs::path content = server::defaultContentDir();
  const bool hadDatabase = fs::exists(content / "server.sqlite");
  // Two lines: a server that wrongly starts prints them and is stopped; a refusal prints one and ends.
  const ServerRun refused = runServer({"--port", "0", "--data", content.string()}, 2);
  EXPECT_NE(refused.status, 0) << refused.output;
  EXPECT_NE(refused.output.find("content folder"), std::string::npos) << refused.output;
  EXPECT_EQ(fs::exists(content / "server.sqlite"), hadDatabase);

  // Stopped by SIGTERM (or Ctrl-C) right after it starts, it ends cleanly, every time.
  const fs::path fresh = fs::temp_directory_path() / ("morvane-stop-" + std::to_string(::getpid()));
  for (int round = 0; round < 4; ++round) {
    const ServerRun run = runServer({"--port", "0", "--data", (fresh / std::to_string(round)).string()}, 2);
    EXPECT_EQ(run.status, 0) << "round " << round << ": " << run.output;
  }
  fs::remove_all(fresh);
  const ServerRun plain = runServer({"--port", "0"}, 2);
  EXPECT_EQ(plain.status, 0) << plain.output;
  EXPECT_NE(plain.output.find("morvane-server listening on http://127.0.0.1:"), std::string::npos) << plain.output;
  EXPECT_NE(plain.output.find("database in " + server::defaultDatabaseDir()), std::string::npos) << plain.output;
  EXPECT_TRUE(fs::exists(fs::path(server::defaultDatabaseDir()) / "server.sqlite"));

  const ServerRun help = runServer({"--help"}, 20);
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--port", "--data", "--settings", "--content", "--room-port"})
    EXPECT_NE(help.output.find(option), std::string::npos) << option;
}

}  // namespace
}  // namespace morvane::test
