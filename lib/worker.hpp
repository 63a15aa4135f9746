// Timed jobs: amounts that grow with the wall clock up to a limit (the coin bank, the free prizes).
// A job is computed from the clock, not counted, so it catches up after the app was closed. The
// service recomputes every job once a wall second while awake (an unscaled engine timer) and tells
// listeners. A clock set back before a job's start restarts it; more than 120 s back also slows it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/timer.hpp"
#include "lib/base.hpp"

namespace morvane {

struct TimedJob {
  std::string id;
  std::string status = "running";  // "running", "finished" or "suspend"
  double unit = 1;
  double amountStart = 0;
  double countdown = 0;
  double limit = 1;
  double amount = 0;
  double speed = 10;  // seconds per step
  bool isCheat = false;
  double timeStart = 0, timeEnd = 0, timeTotal = 0, timeWait = 0, timeRun = 0;
  // In memory only.
  double timeSuspend = 0;
  double preRun = 0;

  // The saved form: the 14 values in their fixed order.
  Json toList() const;
  // Reads a saved list; values of a wrong type keep the given job's own.
  static TimedJob fromList(const Json& list, TimedJob onto);
  static TimedJob fromList(const Json& list) { return fromList(list, TimedJob{}); }
};
using JobRef = std::shared_ptr<TimedJob>;

struct JobOptions {
  std::string id = {};
  std::optional<double> limit = {}, unit = {}, speed = {}, amountStart = {}, preRun = {};
};

struct JobEvent {
  JobRef job;
  double time = 0;  // the wall-clock second of the tick
};
using JobCallback = std::function<void(const JobEvent&)>;

class Worker {
 public:
  explicit Worker(eng::Engine& engine);
  ~Worker();

  // Where the saved jobs live: the `jobs` field of the player record. Unbound, jobs stay in memory.
  void bindStore(std::function<Json*()> jobsField) { store_ = std::move(jobsField); }

  JobRef addJob(JobOptions options);
  JobRef getJob(const std::string& id) const;
  void removeJob(const std::string& id);
  void reset();
  void load();
  void save();

  void addListener(const std::string& id, const std::string& event, JobCallback fn);
  void removeListener(const std::string& id, std::optional<std::string> event = std::nullopt);
  void addGlobalListener(JobCallback fn);
  void triggerEvent(const std::string& id, const std::string& event, const JobEvent& ev);

  void suspendJob(const std::string& id);
  void resumeJob(const std::string& id);
  void wakeup();
  void sleep();
  bool awake() const { return timer_ != nullptr; }

 private:
  double now() const;
  void tick(const JobRef& job, double now);
  void tickAll();
  void fire(const JobRef& job, const std::string& event, double now);

  eng::Engine& engine_;
  std::map<std::string, JobRef> jobs_;
  std::map<std::string, std::map<std::string, std::vector<JobCallback>>> listener_;
  std::vector<JobCallback> globalListener_;
  eng::TimerHandle timer_;
  std::function<Json*()> store_;
};

// The job service of the current engine (module `lib/worker`; it declares no global).
Worker& worker();

}  // namespace morvane
