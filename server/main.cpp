// morvane-server --port N --data DIR [--settings FILE] [--content DIR]: the local game server alone
// (port 0 takes any free port; the line printed at start names it).
#include "server/local_server.hpp"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int) { stopRequested = 1; }

int usage() {
  std::fprintf(stderr, "usage: morvane-server --port N --data DIR [--settings FILE] [--content DIR]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  morvane::server::ServerOptions options;
  int port = -1;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const std::string value = argv[i + 1];
    if (flag == "--port") port = value.find_first_not_of("0123456789") == std::string::npos && value.size() <= 5 ? std::atoi(value.c_str()) : -1;
    else if (flag == "--data") options.dataDir = value;
    else if (flag == "--settings") options.settingsPath = value;
    else if (flag == "--content") options.contentDir = value;
    else return usage();
  }
  if (argc % 2 == 0 || port < 0 || port > 65535 || options.dataDir.empty()) return usage();
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  try {
    morvane::server::LocalServer server(options);
    const int bound = server.start(port);
    std::printf("morvane-server listening on http://127.0.0.1:%d/morvane-server/v1.0/\n", bound);
    std::fflush(stdout);
    while (!stopRequested) pause();
    server.stop();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
