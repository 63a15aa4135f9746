// `_LIVE_CONFIG`: the host's room settings kept on the device (seconds per question, rounds, room
// password, the question sets offered by the server, the active set and how far each ordered set has
// come), saved in "live_config.es".
#pragma once

#include <functional>
#include <string>

#include "lib/httpEx.hpp"

namespace morvane {

// {isError false, ids}, or on a failed request its event.
struct QuizIds : HttpEvent {
  std::string ids;
};

// What an option picker shows: its module, title, options ({text, value, ...}) and the preselected value.
struct Picker {
  std::string module;
  std::string title;
  Json options;
  Json value;
};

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

  // The question positions of an official set for the next `count` rounds, joined by ","; "" for a
  // random set (the server chooses). Ordered use wraps within the call and moves the entry's `cursor`.
  QuizIds getQuizOfficial(Json& entry, int count);
  // The question ids of a user set for the next `count` rounds, joined by ","; the set's ids are asked
  // for once and kept in `_TMP.user_quizset`. A failed request gives its event.
  QuizIds getQuizUser(Json& entry, int count);
  // Replaces the list by the default entry and the server's sets; a failure gives its event and
  // changes nothing.
  HttpEvent getQuizsetList();
  // A copy of each entry with `text` (its name) and `value` (its id), for the picker.
  Json getQuizsetOptionList() const;
  // Lets the user pick the active set and, for a set of the server, its order; `callback` gets the
  // picked set's option. Goes through `openPicker`: nothing happens while none is installed.
  void showQuizsetDialog(std::function<void(const Json& option)> callback = {});

  // Opens an option picker ("dialog.options" or "dialog.options2") and calls `onPick` with the picked
  // option; the picker closes itself after `onPick`.
  std::function<void(const Picker& picker, std::function<void(const Json& option)> onPick)> openPicker;
};

// Declares the global "_LIVE_CONFIG" with its defaults and the option pickers as `openPicker`, and
// gives it.
LiveConfig& loadLiveConfig();
// The global "_LIVE_CONFIG"; raises when it was not loaded.
LiveConfig& LIVE_CONFIG();
// The room settings when they are loaded, else null.
LiveConfig* findLiveConfig();

}  // namespace morvane
