// `_LIVE_CONFIG`: the host's room settings kept on the device (seconds per question, rounds, room
// password, the question sets offered by the server, the active set and how far each ordered set has
// come), saved in "live_config.es".
#pragma once

#include <functional>
#include <string>

#include "lib/httpEx.hpp"

namespace morvane {

class LiveConfig {
 public:
  std::string pwd;  // "" for none; sent with every invite request
  double time = 10;
  double round = 5;
  std::string activeQsid = "default";
  // Question-set records ({id, name, type, size, order, cursor, ...}), the game's own bank first.
  // `cursor` is the next position, from 1.
  Json quizsetList = defaultList();

  static Json defaultList();

  // Loads "live_config.es". Values go into the room's rule and so to every peer: each is brought back
  // into what the settings dialog offers, and what cannot be read takes its default.
  void init();
  void save() const;

  std::string getActiveQsid();
  void setActiveQsid(const std::string& id);
  // The active entry itself; the first entry (and "default" active) when the active id is not listed.
  Json& getActiveQuizset();
};

// Declares the global "_LIVE_CONFIG" with its defaults and gives it.
LiveConfig& loadLiveConfig();
// The global "_LIVE_CONFIG"; raises when it was not loaded.
LiveConfig& LIVE_CONFIG();
// The room settings when they are loaded, else null.
LiveConfig* findLiveConfig();

}  // namespace morvane
