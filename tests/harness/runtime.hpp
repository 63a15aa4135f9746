// A fresh engine with the configuration and the helper layer loaded, and the log captured.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "lib/_APP.hpp"
#include "lib/vantleEx.hpp"

namespace morvane::testing {

struct Runtime {
  eng::Engine engine;
  std::vector<std::string> log;

  // `test` selects the test table, which switches debug (logging, strict globals) on.
  explicit Runtime(bool test = true, double speed = 1) {
    // Only the cipher key comes from the committed development settings.
    const Json dev = readSettings();
    AppConfig& app = loadApp(Json{{"test", test}, {"cipherPassword", dev["cipherPassword"]}, {"sslIv", dev["sslIv"]}});
    app.speed = speed;
    setLogOutput([this](const std::string& text) { log.push_back(text); });
    loadHelperLayer();
    log.clear();  // what start-up wrote (the text language chosen)
  }
};

}  // namespace morvane::testing
