// morvane-server --port N [--data DIR] [--settings FILE] [--content DIR] [--room-port N]: the local
// game server, and with --room-port the room server beside it (port 0 takes any free port; the lines
// printed at start name them and the database's folder).
#include "server/game_server.hpp"
#include "server/local_server.hpp"
#include "server/rooms/room_server.hpp"

#include <fstream>
#include <memory>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <pthread.h>

namespace {

// Returns the exit status for the caller to pass on: 2 when the text goes to stderr after a bad
// command line, 0 when --help sent it to stdout.
int usage(std::FILE* to = stderr) {
  std::fprintf(to,
               "usage: morvane-server --port N [options]\n"
               "  --port N        the game server's port on 127.0.0.1 (0: any free port)\n"
               "  --data DIR      the folder of its database (default %s)\n"
               "  --settings FILE the settings holding the cipher and room keys (default: MORVANE_SETTINGS,\n"
               "                  else %s)\n"
               "  --content DIR   the seeded content: question banks, seed records, images, signing key\n"
               "                  (default %s)\n"
               "  --room-port N   also serve the room server on this port (0: any free port)\n"
               "  --help          show this text\n",
               morvane::server::defaultDatabaseDir().c_str(), morvane::server::defaultSettingsPath().c_str(),
               morvane::server::defaultContentDir().c_str());
  return to == stderr ? 2 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  morvane::server::ServerOptions options;
  int port = -1, roomPort = -1;
  // Gives -2 for a malformed value, because -1 already means that no room server was asked for.
  // The five-digit cap keeps atoi from overflowing; "70000" still gets through here and is turned
  // down by the range check below.
  const auto portOf = [](const std::string& v) {
    return v.find_first_not_of("0123456789") == std::string::npos && !v.empty() && v.size() <= 5 ? std::atoi(v.c_str()) : -2;
  };
  if (argc == 2 && std::string(argv[1]) == "--help") return usage(stdout);
  // Flags and values are taken in pairs, so a last flag without its value is not seen by this
  // loop.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const std::string value = argv[i + 1];
    if (flag == "--port") port = value.find_first_not_of("0123456789") == std::string::npos && value.size() <= 5 ? std::atoi(value.c_str()) : -1;
    else if (flag == "--data") options.dataDir = value;
    else if (flag == "--settings") options.settingsPath = value;
    else if (flag == "--content") options.contentDir = value;
    else if (flag == "--room-port") roomPort = portOf(value);
    else return usage();
  }
  // The program name plus whole pairs makes argc odd, so an even argc means a flag lacks its
  // value: "--port 80 --data" gives 4. A roomPort of -1 passes, while -2 from portOf does not.
  if (argc % 2 == 0 || port < 0 || port > 65535 || roomPort < -1 || roomPort > 65535) return usage();
  // Filled in here so that the folder printed after the start is the one in use.
  if (options.dataDir.empty()) options.dataDir = morvane::server::defaultDatabaseDir();
  // Ctrl-C and SIGTERM stop the server. They are blocked here, before any server thread starts, so
  // that every thread inherits the mask and the main thread alone takes them, in sigwait.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  try {
    morvane::server::LocalServer server(options);
    const int bound = server.start(port);
    std::printf("morvane-server listening on http://127.0.0.1:%d/morvane-server/v1.0/\n", bound);
    std::printf("morvane-server database in %s\n", options.dataDir.c_str());
    // Declared after server and so destroyed before it, also when an exception unwinds: the
    // callbacks given to the room server hold a reference to server.
    std::unique_ptr<morvane::server::RoomServer> rooms;
    if (roomPort >= 0) {
      std::ifstream in(options.settingsPath.empty() ? morvane::server::defaultSettingsPath() : options.settingsPath);
      const auto keys = morvane::server::roomKeysFromSettings(morvane::Json::parse(in, nullptr, false));
      rooms = std::make_unique<morvane::server::RoomServer>(morvane::server::RoomServerOptions{
          .apiKey = keys.key,
          .secret = keys.secret,
          .signedInDevice = [&server](const std::string& uid) { return server.game().signedInDevice(uid); },
          .identity = [&server](const std::string& uid) { return server.game().roomIdentity(uid); }});
      const int roomBound = rooms->start(roomPort);
      // The game can be told the port only after start(), since a requested port of 0 is replaced
      // by the one bound.
      server.game().setRoomPort(roomBound);
      std::printf("morvane-server rooms on ws://127.0.0.1:%d/\n", roomBound);
    }
    // Stdout is fully buffered when it is a pipe, and the main thread now blocks; without the
    // flush a parent process would wait for the port lines.
    std::fflush(stdout);
    int signal = 0;
    // A stop signal that came during the start is still pending and ends this wait at once.
    sigwait(&stopSignals, &signal);
    if (rooms) rooms->stop();
    server.stop();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
