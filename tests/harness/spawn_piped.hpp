// A child program whose standard output (and, when asked, its standard error) comes back through a
// pipe: for tests and benchmarks that start the server or the load generator as a process of its own.
#pragma once

#include <spawn.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace morvane::testing {

struct PipedChild {
  pid_t pid = 0;
  int out = -1;  // the read end; the caller closes it and waits for `pid`
};

// Starts `args` (args[0] the program's path); throws when the pipe or the start fails.
inline PipedChild spawnPiped(std::vector<std::string> args, bool withStderr = false) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  if (withStderr) posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  PipedChild child;
  const int rc = posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (rc != 0) {
    ::close(fds[0]);
    throw std::runtime_error("cannot start " + args[0]);
  }
  child.out = fds[0];
  return child;
}

}  // namespace morvane::testing
