// `_EMITTER`: a named emitter of the particle library inside the display tree. The widget is the
// emitter's display group; it attaches particle types with their rates and timings, keeps the
// textures of those types loaded while it lives, and starts, stops, clears and changes rates with
// delays. Its own waits are speed-scaled timers; the durations and delays it hands the library are
// game time, which the library's clock runs at the speed factor.
//
// A widget whose name the library refused (another emitter has it) owns nothing: every operation
// is a no-op, so it cannot stop, clear or delete the other one's emitter.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/timer.hpp"
#include "engine/display/group.hpp"
#include "lib/display.hpp"

namespace morvane {

struct EmitterOptions {
  std::optional<std::string> name = {};  // "emitter" + a running number of the run
  Json particle = nullptr;               // one type record, or a list of them (required)
  std::optional<double> leadTime = {};   // ms of emission simulated at start; 0
  std::optional<bool> oneShot = {};      // false
  std::optional<bool> emtVisible = {};   // false: the library's marker
  std::optional<bool> loop = {};         // true
  std::optional<bool> autoDestroy = {};  // false
  std::optional<bool> autoStart = {};    // true
  std::optional<bool> autoClear = {};    // true: stop and clear on removal
  SetOptions set = {};                   // x, y, rotation, alpha, id, parent, zindex ...

  // The data form (UI descriptions): the same keys; the rest goes to `set`.
  static EmitterOptions fromJson(const Json& record);
};

class EmitterWidget : public eng::Group, public HasFinalize {
 public:
  std::string name;
  bool autoClear = true, oneShot = false;
  double leadTime = 0;
  Json typeRecords = Json::array();  // the attached particle type records, defaults filled in
  std::vector<std::string> textures;  // paths it holds a cache reference on (one per entry)

  // True while the library's emitter of `name` is this widget's.
  bool ownsEmitter() const;

  // One type record or a list of them. A lone type record without `rate` and an empty list attach
  // nothing.
  // Raises "[_EMITTER] attach() opt must be a table" for a value that is neither, and
  // "[_EMITTER] attach() missing particle name" for a type record without `name`. A type the library does
  // not know is skipped.
  void attach(const Json& particle);
  // Applies each type record's `change` (the type's own rate again until it is due), starts the emitter and,
  // with a duration above 0, stops it after
  // that many ms (a stop still pending from an earlier start is cancelled first).
  void start(double durationMs = 0);
  // Cancels the pending stop and rate changes (the latest first), then stops the emission.
  void stop();
  void clear();
  // Writes the properties (all but name, rate, duration, delay and change) into the type.
  void set(const std::string& typeName, const Json& properties);
  // After `delayMs` (now when not above 0): writes `properties` into the type and sets its rate here.
  void change(const std::string& typeName, double rate, double delayMs, const Json& properties = nullptr);
  // Cancels every timer of the widget; with autoClear stops and clears; deletes its emitter and
  // gives back every texture reference.
  void finalize() override;

  std::size_t pendingTimers() const;

 private:
  void cancelTimers();
  eng::TimerHandle stopTimer_;
  std::vector<eng::TimerHandle> rateTimers_;
};

std::shared_ptr<EmitterWidget> EMITTER(EmitterOptions options);

}  // namespace morvane
