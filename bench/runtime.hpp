// What every benchmark of the runtime loads first: the release configuration (with the development
// cipher key), a silent log and the helper layer, on the current engine.
#pragma once

#include <string>

#include "lib/_APP.hpp"
#include "lib/vantleEx.hpp"

namespace bench {

inline void loadQuietRuntime() {
  const morvane::Json dev = morvane::readSettings();
  morvane::loadApp(morvane::Json{{"test", false}, {"cipherPassword", dev["cipherPassword"]}, {"sslIv", dev["sslIv"]}});
  morvane::setLogOutput([](const std::string&) {});
  morvane::loadHelperLayer();
}

}  // namespace bench
