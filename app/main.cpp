// morvane: the desktop simulator and the headless runner.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/engine.hpp"
#include "engine/display/group.hpp"
#include "engine/input/input.hpp"

namespace {

struct Options {
  bool headless = false;
  long frames = 0;  // 0 = until the window closes
  bool help = false;
  std::string url;  // deep link at launch
  std::string error;
};

void printHelp() {
  std::puts(
      "usage: morvane [options]\n"
      "  --headless     run without a window, on the virtual clock\n"
      "  --frames N     run N frames, then exit (default: until the window closes)\n"
      "  --url URL      start as if opened by this link\n"
      "  --help         show this text");
}

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--frames" && i + 1 < argc) {
      char* end = nullptr;
      o.frames = std::strtol(argv[++i], &end, 10);
      if (!end || *end || o.frames < 0) o.error = "--frames takes a whole number";
    } else if (a == "--url" && i + 1 < argc) {
      o.url = argv[++i];
    } else if (a == "--frames" || a == "--url") {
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
  if (opts.help) {
    printHelp();
    return 0;
  }
  if (!opts.error.empty()) {
    std::fprintf(stderr, "morvane: %s\n", opts.error.c_str());
    printHelp();
    return 2;
  }
  eng::Engine engine(eng::EngineOptions{.virtualClock = opts.headless});
  eng::input().launchArgs().url = opts.url;
  eng::stage();  // the empty stage, its origin at the centre of the content area
  engine.run(opts.frames > 0 ? static_cast<std::uint64_t>(opts.frames) : 0);
  return 0;
}
