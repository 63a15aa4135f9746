#include "bench/load_run.hpp"
#include "tests/harness/spawn_piped.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace morvane::bench {

namespace {

using Json = nlohmann::json;

LoadFigures figures(const Json& j) {
  LoadFigures f;
  f.requests = j.value("requests", 0L);
  f.errors = j.value("errors", 0L);
  f.mismatches = j.value("mismatches", 0L);
  f.rps = j.value("rps", 0.0);
  f.p50Ms = j.value("p50_ms", 0.0);
  f.p99Ms = j.value("p99_ms", 0.0);
  return f;
}

// Runs `args` and returns what it printed; throws unless it exits with 0.
std::string capture(std::vector<std::string> args) {
  const morvane::testing::PipedChild child = morvane::testing::spawnPiped(args);
  const int fd = child.out;
  const pid_t pid = child.pid;
  std::string text;
  char chunk[4096];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n > 0) text.append(chunk, static_cast<std::size_t>(n));
    else if (n == 0 || errno != EINTR) break;
  }
  ::close(fd);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(args[0] + " failed");
  return text;
}

}  // namespace

LoadResult runLoad(const LoadPlan& plan) {
  std::vector<std::string> args = {MORVANE_LOADGEN,
                                   "--port", std::to_string(plan.port),
                                   "--connections", std::to_string(plan.connections),
                                   "--threads", std::to_string(plan.threads),
                                   "--duration", std::to_string(plan.seconds),
                                   "--warmup", std::to_string(plan.warmup),
                                   "--requests", plan.requests.string()};
  if (!plan.vars.empty()) args.insert(args.end(), {"--vars", plan.vars.string()});
  if (!plan.expect) args.emplace_back("--no-expect");
  const Json j = Json::parse(capture(std::move(args)), nullptr, false);
  if (!j.is_object() || !j.contains("kinds")) throw std::runtime_error("the load generator's output is not its figures");
  LoadResult r;
  r.total = figures(j);
  for (const auto& [kind, k] : j["kinds"].items()) r.kinds[kind] = figures(k);
  r.unfinished = j.value("unfinished", 0L);
  r.seconds = j.value("duration_s", plan.seconds);
  const double capacity = r.seconds * std::max(1, std::min(plan.threads, plan.connections));
  r.generatorBusy = capacity > 0 ? j.value("cpu_s", 0.0) / capacity : 0.0;
  return r;
}

}  // namespace morvane::bench
