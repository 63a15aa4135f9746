// morvane: the desktop simulator and the headless runner.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/device.hpp"
#include "engine/core/engine.hpp"
#include "engine/display/group.hpp"
#include "engine/input/input.hpp"
#include "engine/io/files.hpp"
#include "engine/display/texture.hpp"
#include "engine/render/renderer.hpp"
#include "engine/services/native.hpp"
#include "engine/window/window.hpp"
#include "lib/_APP.hpp"
#include "lib/vantleEx.hpp"
#include "server/game_server.hpp"
#include "server/local_server.hpp"
#include "server/rooms/room_server.hpp"
#include "src/main.hpp"

namespace {

// The outcome of parse, which main treats as read-only. A non-empty error makes main print it with
// the help and exit with 2, unless help was also asked for.
struct Options {
  bool headless = false;
  long frames = 0;  // 0 = until the window closes
  bool help = false;
  bool debugLog = false;  // the developer's debug log (off: errors and the start-up lines only)
  std::string url;  // deep link at launch
  std::string screenshot;  // PNG of the last frame
  std::string error;
};

// Goes to standard output in both uses, after --help and after a bad command line; the error line
// itself goes to standard error.
void printHelp() {
  std::puts(
      "usage: morvane [options]\n"
      "  --headless     run without a window, on the virtual clock\n"
      "  --frames N     run N frames of the game's clock (60 a second), then exit, with or without a\n"
      "                 window (default: until the window closes)\n"
      "  --url URL      start as if opened by this link\n"
      "  --screenshot F write the last frame to the PNG file F at exit\n"
      "  --debug-log    print the developer's debug log (scenes, data sets, requests)\n"
      "  --help         show this text\n"
      "settings: the file MORVANE_SETTINGS names, else res/settings.json of the source tree, read at start\n"
      "the game starts with its first scene (the settings' startup in a test build, else the loading scene)\n"
      "the window is a phone of 640 x 1136 points shown at 480 x 852 pixels: a click is a touch,\n"
      "Escape is back, F9 suspends and resumes");
}

// The game talks to its own server on loopback (the configuration's "local" environment): it is
// started in-process on the port of the api base; when another morvane already serves that port,
// that server is used.
std::unique_ptr<morvane::server::LocalServer> startLocalServer() {
  const morvane::AppConfig& app = morvane::APP();
  const std::string prefix = "http://127.0.0.1:";
  // rfind with position 0 matches only at the very start, so this is a prefix test. Another
  // environment or host returns null and starts nothing.
  if (app.env != "local" || app.url.api.rfind(prefix, 0) != 0) return nullptr;
  const int port = std::atoi(app.url.api.c_str() + prefix.size());
  if (port <= 0 || port > 65535) return nullptr;
  auto server = std::make_unique<morvane::server::LocalServer>(
      morvane::server::ServerOptions{.dataDir = eng::io::roots().documents + "/local-server"});
  try {
    // A throw here discards the new server and returns null, and that null also keeps
    // startRoomServer from starting a room server.
    server->start(port);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "morvane: using the local server already on port %d (%s)\n", port, e.what());
    return nullptr;
  }
  return server;
}

// The room server beside the in-process game server, on the settings' room host
// ("127.0.0.1:8643"); when another morvane already serves that port, that one is used.
std::unique_ptr<morvane::server::RoomServer> startRoomServer(morvane::server::LocalServer* local) {
  // The callbacks below ask the in-process game, so without one there is nothing to connect the
  // rooms to.
  if (!local) return nullptr;
  const morvane::Json settings = morvane::readSettings();
  const auto hosts = settings.find("hosts");
  // A missing or non-object "hosts", or one without "room", ends as an empty string, which fails
  // the prefix test below and returns null.
  const std::string host = hosts != settings.end() && hosts->is_object() ? hosts->value("room", "") : "";
  const std::string prefix = "127.0.0.1:";
  if (host.rfind(prefix, 0) != 0) return nullptr;
  const int port = std::atoi(host.c_str() + prefix.size());
  if (port <= 0 || port > 65535) return nullptr;
  const auto keys = morvane::server::roomKeysFromSettings(settings);
  // The two callbacks keep the raw local pointer, so the game server has to outlive this one. main
  // ensures it by declaring localServer before roomServer, as locals are destroyed in reverse
  // order.
  auto rooms = std::make_unique<morvane::server::RoomServer>(morvane::server::RoomServerOptions{
      .apiKey = keys.key,
      .secret = keys.secret,
      .signedInDevice = [local](const std::string& uid) { return local->game().signedInDevice(uid); },
      .identity = [local](const std::string& uid) { return local->game().roomIdentity(uid); }});
  try {
    // The game is told the port that start returns; when start throws, it is told the configured
    // port instead, so it has a room port either way.
    local->game().setRoomPort(rooms->start(port));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "morvane: using the room server already on port %d (%s)\n", port, e.what());
    local->game().setRoomPort(port);
    return nullptr;
  }
  return rooms;
}

// Reads left to right without stopping at a mistake: a repeated option keeps its last value, and
// error keeps the last message. An option's value is whatever argument follows it.
Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--debug-log") {
      o.debugLog = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--frames" && i + 1 < argc) {
      char* end = nullptr;
      o.frames = std::strtol(argv[++i], &end, 10);
      // strtol leaves end at the first character it did not use: "12x" stops at the x and is
      // refused, and "-5" parses fully but fails the sign test.
      if (!end || *end || o.frames < 0) o.error = "--frames takes a whole number";
    } else if (a == "--url" && i + 1 < argc) {
      o.url = argv[++i];
    } else if (a == "--screenshot" && i + 1 < argc) {
      o.screenshot = argv[++i];
    } else if (a == "--frames" || a == "--url" || a == "--screenshot") {
      o.error = std::string(a) + " needs a value";
    } else {
      o.error = "unknown option: " + std::string(a);
    }
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const Options opts = parse(argc, argv);
  // Tested before the error, so --help beside an unknown option still prints the help and returns
  // 0.
  if (opts.help) {
    printHelp();
    return 0;
  }
  if (!opts.error.empty()) {
    std::fprintf(stderr, "morvane: %s\n", opts.error.c_str());
    printHelp();
    return 2;
  }
  // A missing display turns a windowed run into a headless one. With --frames 100 it goes on, on
  // the virtual clock; without a frame count the next check ends it, as there would be no window
  // to close.
  const bool headless = opts.headless || !eng::Window::displayAvailable();
  if (!opts.headless && headless && opts.frames == 0) {
    std::fprintf(stderr, "morvane: no display for a window; run with --headless --frames N\n");
    return 1;
  }
  eng::Engine engine(eng::EngineOptions{.virtualClock = headless});
  morvane::setDebugLog(opts.debugLog);
  eng::input().launchArgs().url = opts.url;
  // Must come before startLocalServer, which builds its data directory from these roots.
  eng::io::setRoots(eng::io::desktopRoots());
  eng::native().setLaunchesBrowser(!headless);
  eng::Renderer renderer;
  renderer.installHooks();
  // The log's texture-memory figure: the pixel memory of the texture store and of the decoded
  // images the renderer holds.
  morvane::setTextureMemoryReader(
      [&renderer] { return static_cast<double>(eng::textureMemoryBytes() + renderer.images().bytes()); });
  // A shared_ptr runs its deleter even for a null pointer, so this acts as a scope guard. Being
  // declared after renderer it is destroyed first, on every return below, and clears the reader
  // before the renderer it refers to is gone.
  const std::shared_ptr<void> readerGoesFirst(nullptr, [](void*) { morvane::setTextureMemoryReader({}); });
  morvane::runMain();
  const auto localServer = startLocalServer();
  const auto roomServer = startRoomServer(localServer.get());
  // The start-up lines: where the settings came from and what serves the game.
  std::printf("morvane: settings from %s\n", morvane::settingsPath().c_str());
  if (localServer) std::printf("morvane: game server on %s\n", morvane::APP().url.api.c_str());
  if (roomServer) std::printf("morvane: room server on %s\n", morvane::readSettings()["hosts"].value("room", "").c_str());

  // Made in headless runs too, though never opened there, because the callback given to
  // renderer.attach captures it.
  eng::Window window;
  if (!headless) {
    // The scale maps 640 x 1136 points to 480 x 852 on the desktop. Focus loss suspends only runs
    // without a frame count, so a run of --frames N is not held up by another window taking the
    // focus.
    const eng::WindowOptions wo{.title = "Morvane", .frameWidth = eng::device().pixelWidth(),
                                .frameHeight = eng::device().pixelHeight(), .windowScale = 0.75,
                                .suspendOnFocusLoss = opts.frames == 0};
    if (!window.open(wo, eng::engineHandlers(renderer))) {
      std::fprintf(stderr, "morvane: cannot open a window; run with --headless\n");
      return 1;
    }
    std::printf("morvane: a phone of %d x %d points shown at %d x %d: a click is a touch, Escape is back\n",
                wo.frameWidth, wo.frameHeight, static_cast<int>(wo.frameWidth * wo.windowScale),
                static_cast<int>(wo.frameHeight * wo.windowScale));
    engine.addPump([&window] { window.pollEvents(); });
    // Suspended (F9, or the window lost the focus): no frame is stepped or drawn until resume.
    engine.setHold([&window] { return window.suspended(); }, [&window](double ms) { window.waitEvents(ms); });
  }
  renderer.attach(engine, eng::stage(), [&window, &renderer](cairo_surface_t* frame, bool changed) {
    window.present(frame, changed, renderer.drawnAreas());
  });
  // parse has refused negative counts, so the cast cannot wrap; 0 is passed on to mean no limit.
  engine.run(opts.frames > 0 ? static_cast<std::uint64_t>(opts.frames) : 0);
  if (!opts.screenshot.empty()) {
    renderer.render(eng::stage());  // the frame as the tree stands at exit
    if (!renderer.screenshot(opts.screenshot)) {
      std::fprintf(stderr, "morvane: cannot write %s\n", opts.screenshot.c_str());
      return 1;
    }
  }
  return 0;
}
