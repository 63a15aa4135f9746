#include "lib/worker.hpp"

#include <cmath>

#include "lib/helpers.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

namespace {

double numberAt(const Json& list, std::size_t i, double fallback) {
  return i < list.size() && list[i].is_number() ? list[i].get<double>() : fallback;
}

std::string textAt(const Json& list, std::size_t i, const std::string& fallback) {
  return i < list.size() && list[i].is_string() ? list[i].get<std::string>() : fallback;
}

// Seconds for `steps` steps of the job: the step count rounded half up.
double totalTime(double amountLeft, const TimedJob& job) { return round(amountLeft / job.unit) * job.speed; }

}  // namespace

Json TimedJob::toList() const {
  return Json::array({id, status, unit, amountStart, countdown, limit, amount, speed, isCheat, timeStart, timeEnd,
                      timeTotal, timeWait, timeRun});
}

TimedJob TimedJob::fromList(const Json& list, TimedJob j) {
  if (!list.is_array()) return j;
  j.id = textAt(list, 0, j.id);
  j.status = textAt(list, 1, j.status);
  j.unit = numberAt(list, 2, j.unit);
  j.amountStart = numberAt(list, 3, j.amountStart);
  j.countdown = numberAt(list, 4, j.countdown);
  j.limit = numberAt(list, 5, j.limit);
  j.amount = numberAt(list, 6, j.amount);
  j.speed = numberAt(list, 7, j.speed);
  if (list.size() > 8 && list[8].is_boolean()) j.isCheat = list[8].get<bool>();
  j.timeStart = numberAt(list, 9, j.timeStart);
  j.timeEnd = numberAt(list, 10, j.timeEnd);
  j.timeTotal = numberAt(list, 11, j.timeTotal);
  j.timeWait = numberAt(list, 12, j.timeWait);
  j.timeRun = numberAt(list, 13, j.timeRun);
  // A damaged file must not stall the tick or divide by zero.
  if (!(j.unit > 0)) j.unit = 1;
  if (!(j.speed > 0)) j.speed = 1;
  return j;
}

Worker::Worker(eng::Engine& engine) : engine_(engine) {}

Worker::~Worker() {
  // The engine is going; its timers may already be gone.
  if (auto* timers = engine_.findService<eng::Timers>()) timers->cancel(timer_);
}

double Worker::now() const { return std::floor(engine_.wall().now()); }

JobRef Worker::addJob(JobOptions o) {
  if (o.id.empty()) {
    ps("!!ERROR: missing job id");
    return nullptr;
  }
  if (jobs_.contains(o.id)) {
    ps("!!ERROR: Duplicate job id");
    return nullptr;
  }
  const double t = now();
  auto job = std::make_shared<TimedJob>();
  job->id = o.id;
  job->limit = o.limit.value_or(1);
  job->unit = o.unit.value_or(1);
  if (!(job->unit > 0)) job->unit = 1;  // a step must move the amount
  job->speed = o.speed.value_or(10);
  if (!(job->speed > 0)) job->speed = 1;
  job->preRun = o.preRun.value_or(0);
  job->timeStart = t - job->preRun;
  job->amountStart = std::min(o.amountStart.value_or(0), job->limit);
  job->amount = job->amountStart;
  job->timeTotal = totalTime(job->limit - job->amount, *job);
  job->timeEnd = job->timeStart + job->timeTotal;
  job->countdown = job->timeTotal;
  jobs_[job->id] = job;
  save();
  tick(job, t);
  return job;
}

JobRef Worker::getJob(const std::string& id) const {
  const auto it = jobs_.find(id);
  return it != jobs_.end() ? it->second : nullptr;
}

void Worker::removeJob(const std::string& id) {
  if (jobs_.erase(id)) save();
}

void Worker::reset() {
  jobs_.clear();
  save();
}

void Worker::load() {
  Json* stored = store_ ? store_() : nullptr;
  if (!stored || !stored->is_object()) return;
  for (auto it = stored->begin(); it != stored->end(); ++it) {
    if (!it.value().is_array()) continue;
    JobRef& job = jobs_[it.key()];
    const TimedJob loaded = TimedJob::fromList(it.value(), job ? *job : TimedJob{});
    if (job) *job = loaded;
    else job = std::make_shared<TimedJob>(loaded);
    if (job->id.empty()) job->id = it.key();
  }
}

void Worker::save() {
  Json* stored = store_ ? store_() : nullptr;
  if (!stored) return;
  Json jobs = Json::object();
  for (const auto& [id, job] : jobs_) jobs[id] = job->toList();
  *stored = std::move(jobs);
}

void Worker::addListener(const std::string& id, const std::string& event, JobCallback fn) {
  if (fn) listener_[id][event].push_back(std::move(fn));
}

void Worker::removeListener(const std::string& id, std::optional<std::string> event) {
  if (event) {
    if (const auto it = listener_.find(id); it != listener_.end()) it->second.erase(*event);
    ps("[worker] removeListener:" + id + "." + *event);
  } else {
    listener_.erase(id);
    ps("[worker] removeListener:" + id);
  }
}

void Worker::addGlobalListener(JobCallback fn) {
  if (fn) globalListener_.push_back(std::move(fn));
}

void Worker::triggerEvent(const std::string& id, const std::string& event, const JobEvent& ev) {
  // Callbacks may add or remove listeners while they run: call copies.
  std::vector<JobCallback> calls;
  if (const auto job = listener_.find(id); job != listener_.end())
    if (const auto list = job->second.find(event); list != job->second.end()) calls = list->second;
  calls.insert(calls.end(), globalListener_.begin(), globalListener_.end());
  for (const auto& fn : calls) fn(ev);
}

void Worker::fire(const JobRef& job, const std::string& event, double t) { triggerEvent(job->id, event, {job, t}); }

void Worker::tick(const JobRef& job, double t) {
  TimedJob& j = *job;
  if (j.status == "suspend") return;
  if (j.amount >= j.limit) return fire(job, "finished", t);
  j.timeRun = t - j.timeStart - j.timeWait;
  if (j.timeRun < 0) {
    // The clock was set back before the job's counted start: it starts over, slowed when far back.
    if (j.timeRun < -120) {
      j.isCheat = true;
      j.speed = 3600;
    }
    j.amount = 0;
    j.amountStart = 0;
    j.timeStart = t;
    j.timeWait = 0;
    j.timeTotal = totalTime(j.limit, j);
    j.timeEnd = j.timeStart + j.timeTotal;
    j.timeRun = 0;
    save();
  }
  j.timeRun = std::min(j.timeRun, j.timeTotal);
  j.amount = std::max(0.0, j.amountStart + std::floor(j.timeRun / j.speed) * j.unit);
  j.countdown = j.timeTotal - j.timeRun;
  if (j.amount >= j.limit) {
    j.amount = j.limit;
    j.status = "finished";
    save();
    fire(job, "running", t);
    fire(job, "finished", t);
    return;
  }
  fire(job, "running", t);
}

void Worker::tickAll() {
  const double t = now();
  const auto jobs = jobs_;  // listeners may add or remove jobs
  for (const auto& [id, job] : jobs) tick(job, t);
}

void Worker::suspendJob(const std::string& id) {
  const JobRef job = getJob(id);
  if (!job || job->status == "suspend") return;
  job->timeSuspend = now();
  job->status = "suspend";
  save();
}

void Worker::resumeJob(const std::string& id) {
  const JobRef job = getJob(id);
  if (!job || job->status != "suspend") return;
  job->timeWait += now() - job->timeSuspend;
  job->status = "running";
  save();
}

void Worker::wakeup() {
  ps("[worker] wakeup");
  if (timer_) return;
  tickAll();
  // A plain engine timer: one tick per second of the frame clock, not divided by the speed factor.
  timer_ = engine_.service<eng::Timers>().after(1000, [this](const eng::TimerEvent&) { tickAll(); }, 0);
}

void Worker::sleep() {
  ps("[worker] sleep");
  if (auto* timers = engine_.findService<eng::Timers>()) timers->cancel(timer_);
  timer_ = nullptr;
}

Worker& worker() { return eng::engine().service<Worker>(); }

}  // namespace morvane
