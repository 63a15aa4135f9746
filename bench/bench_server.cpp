// Load on the local game server over loopback, beside a bare Beast responder that answers the same
// paths with bodies of the same sizes and does nothing else, both driven in the same run by the
// load generator, a program of its own, so the process measured holds only the server.
//   BM_ServerGetVsBare   the version check, the server's cheapest route
//   BM_ServerMixVsBare   the game's traffic: upload, read-back, questions, log, version check;
//                        every read-back must return the record uploaded just before it
//   BM_ServerKindVsBare  each kind of the mix alone, for its own ratio
//   BM_ServerIdleConnections  a new client's first answer while 500 idle connections are open
// `ratio_to_bare` is our requests a second over the bare responder's; `gen_busy` is the share of its
// threads' time the generator spent working (near 1, it and not the server sets the pace). The
// process exits with 1 when a request failed or an upload did not read back.
#include "bench/bare_responder.hpp"
#include "bench/load_run.hpp"
#include "bench/loadgen/expand.hpp"
#include "server/game_server.hpp"
#include "server/local_server.hpp"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using morvane::bench::BareResponder;
using morvane::bench::LoadPlan;
using morvane::bench::LoadResult;
using morvane::bench::expand;

constexpr int kMaxClients = 800;
constexpr int kIdle = 500;
// Enough generator threads that the bare side, not the generator, sets the pace.
constexpr int kGeneratorThreads = 8;
constexpr double kSeconds = 2.0, kWarmup = 0.5;

bool g_failed = false;

// Form encoding of `text` that leaves the generator's `{name}` placeholders as they are.
std::string encodeKeeping(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '{') {
      std::size_t end = i + 1;
      while (end < text.size() && std::islower(static_cast<unsigned char>(text[end]))) ++end;
      if (end < text.size() && end > i + 1 && text[end] == '}') {
        out.append(text, i, end - i + 1);
        i = end;
        continue;
      }
    }
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

struct RequestKind {
  std::string kind, method, target, body, expect;
};

// The game's traffic per client, in order; `{uid}` and `{did}` are the connection's account.
std::vector<RequestKind> gameMix() {
  const std::string api = morvane::server::kApiBase;
  const std::string who = "uid={uid}&did={did}";
  const std::string record =
      R"({"uid":"{uid}","lv":{seq},"coin":"{conn}{seq}","note":"第{seq}次上傳","mark":"c{conn}s{seq}z"})";
  return {
      {"upload", "POST", api + "session/set_userdata.php",
       who + "&userdata=" + encodeKeeping(record) + "&version=0.938", ""},
      // The reply carries the stored record, whose mark names this connection and round.
      {"readback", "POST", api + "session/login.php", who, "c{conn}s{seq}z"},
      {"quiz", "POST", api + "quiz/",
       "mode=pve&qlv=1%2C2&round=5&time=10&rlv=3&ulv=4&time_booster=0&" + who + "&rtid={seq}", ""},
      {"log", "POST", api + "log/event_2.php",
       "uid={uid}&tag=pve&content=" + encodeKeeping(R"({"ac":[1,2,1],"result":"win"})"), ""},
      {"version", "GET", api + "version/?lang=zh_tw", "", ""},
  };
}

httplib::Client client(int port) {
  httplib::Client http("127.0.0.1", port);
  http.set_keep_alive(true);
  http.set_read_timeout(30, 0);
  http.set_connection_timeout(30, 0);
  return http;
}

// One game server and one bare responder for the whole run, a fresh data folder, and an account
// for every connection the generator may open.
class Servers {
 public:
  static Servers& get() {
    static Servers servers;
    return servers;
  }
  ~Servers() {
    bare_.reset();
    game_.reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  int gamePort() const { return gamePort_; }
  int barePort() const { return bare_->port(); }
  const fs::path& vars() const { return vars_; }
  const fs::path& dir() const { return dir_; }

 private:
  Servers() : dir_(fs::temp_directory_path() / ("morvane-bench-" + std::to_string(::getpid()))) {
    fs::create_directories(dir_);
    morvane::server::ServerOptions options;
    options.dataDir = (dir_ / "data").string();
    game_ = std::make_unique<morvane::server::LocalServer>(options);
    gamePort_ = game_->start(0);
    signIn();
    // The bare side answers every path of the mix with a body as long as the game's answer.
    std::map<std::string, morvane::bench::FixedReply> replies;
    httplib::Client http = client(gamePort_);
    std::string sizes;
    for (const RequestKind& r : gameMix()) {
      const std::string target = expand(r.target, first_), body = expand(r.body, first_);
      const auto reply = r.method == "GET" ? http.Get(target) : http.Post(target, body, "application/x-www-form-urlencoded");
      if (!reply || reply->status != 200) throw std::runtime_error("the game server does not answer " + r.target);
      const std::string path = target.substr(0, target.find('?'));
      replies[path] = {reply->get_header_value("Content-Type"), std::string(reply->body.size(), 'x')};
      sizes += " " + r.kind + " " + std::to_string(reply->body.size()) + " B";
    }
    const int threads = options.ioThreads;
    bare_ = std::make_unique<BareResponder>(threads, std::move(replies));
    std::printf("game server: %d io threads; bare responder: %d threads; generator: %d threads\n", options.ioThreads,
                threads, kGeneratorThreads);
    std::printf("bare bodies as long as the game's answers:%s\n", sizes.c_str());
  }

  void signIn() {
    httplib::Client http = client(gamePort_);
    const std::string api = morvane::server::kApiBase;
    vars_ = dir_ / "accounts.txt";
    std::ofstream out(vars_);
    for (int i = 0; i < kMaxClients; ++i) {
      const auto r = http.Post(api + "session/signin_guest.php", "", "application/x-www-form-urlencoded");
      const morvane::Json j = r && r->status == 200 ? morvane::Json::parse(r->body, nullptr, false) : morvane::Json();
      const morvane::Json data = j.is_object() ? j.value("data", morvane::Json::object()) : morvane::Json::object();
      const std::string uid = data.value("uid", ""), did = data.value("did", "");
      if (uid.empty()) throw std::runtime_error("guest sign-in failed");
      out << "uid=" << uid << "\tdid=" << encodeKeeping(did) << '\n';
      if (i == 0) first_ = {{"uid", uid}, {"did", encodeKeeping(did)}, {"conn", "0"}, {"seq", "0"}};
    }
  }

  fs::path dir_;
  std::unique_ptr<morvane::server::LocalServer> game_;
  int gamePort_ = 0;
  std::unique_ptr<BareResponder> bare_;
  fs::path vars_;
  std::map<std::string, std::string> first_;
};

fs::path writeRequests(const std::string& name, const std::vector<RequestKind>& kinds) {
  const fs::path path = Servers::get().dir() / (name + ".txt");
  std::ofstream out(path);
  for (const RequestKind& r : kinds)
    out << r.kind << '\t' << r.method << '\t' << r.target << '\t' << r.body << '\t' << r.expect << '\n';
  return path;
}

struct Sides {
  LoadResult game, bare;
};

// The same requests against the game server, then the bare responder.
Sides compare(const fs::path& requests, int clients) {
  Servers& s = Servers::get();
  LoadPlan plan;
  plan.connections = clients;
  plan.threads = kGeneratorThreads;
  plan.seconds = kSeconds;
  plan.warmup = kWarmup;
  plan.requests = requests;
  plan.vars = s.vars();
  plan.port = s.gamePort();
  Sides sides;
  sides.game = morvane::bench::runLoad(plan);
  plan.port = s.barePort();
  plan.expect = false;  // fixed bodies carry no records
  sides.bare = morvane::bench::runLoad(plan);
  return sides;
}

void report(benchmark::State& state, const std::string& label, const Sides& s) {
  const auto& g = s.game.total;
  const auto& b = s.bare.total;
  state.SetIterationTime(s.game.seconds);
  state.counters["rps"] = g.rps;
  state.counters["p50_ms"] = g.p50Ms;
  state.counters["p99_ms"] = g.p99Ms;
  state.counters["bare_rps"] = b.rps;
  state.counters["bare_p99_ms"] = b.p99Ms;
  state.counters["ratio_to_bare"] = b.rps > 0 ? g.rps / b.rps : 0.0;
  state.counters["errors"] = static_cast<double>(g.errors + b.errors);
  state.counters["gen_busy"] = std::max(s.game.generatorBusy, s.bare.generatorBusy);
  // A generator busy most of the time may set the pace itself: the bare figure is then a floor.
  if (std::max(s.game.generatorBusy, s.bare.generatorBusy) > 0.8)
    std::fprintf(stderr, "%s: the load generator was busy %.0f %% of its time\n", label.c_str(),
                 100 * std::max(s.game.generatorBusy, s.bare.generatorBusy));
  if (g.errors || b.errors || g.requests == 0 || b.requests == 0) {
    std::fprintf(stderr, "%s: %ld failed requests on the game server, %ld on the bare responder\n",
                 label.c_str(), g.errors, b.errors);
    g_failed = true;
  }
}

void runOrSkip(benchmark::State& state, const std::string& name, const std::vector<RequestKind>& kinds, bool mix) {
  const int clients = static_cast<int>(state.range(0));
  const std::string label = name + "/" + std::to_string(clients);
  const fs::path requests = writeRequests(name, kinds);
  for (auto _ : state) {
    try {
      const Sides s = compare(requests, clients);
      report(state, label, s);
      if (!mix) continue;
      long lost = 0;
      for (const auto& [kind, f] : s.game.kinds) {
        lost += f.mismatches;
        state.counters[kind + "_p99_ms"] = f.p99Ms;
      }
      state.counters["not_read_back"] = static_cast<double>(lost);
      if (lost) {
        std::fprintf(stderr, "%s: %ld uploads did not read back\n", label.c_str(), lost);
        g_failed = true;
      }
    } catch (const std::exception& e) {
      g_failed = true;
      state.SkipWithError(e.what());
    }
  }
}

void BM_ServerGetVsBare(benchmark::State& state) {
  const auto mix = gameMix();
  const auto version = std::find_if(mix.begin(), mix.end(), [](const RequestKind& r) { return r.kind == "version"; });
  runOrSkip(state, "get", {*version}, false);
}
BENCHMARK(BM_ServerGetVsBare)->Arg(50)->Arg(200)->Arg(800)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ServerMixVsBare(benchmark::State& state) { runOrSkip(state, "mix", gameMix(), true); }
BENCHMARK(BM_ServerMixVsBare)->Arg(50)->Arg(200)->Arg(800)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Each kind of the mix alone (without the read-back check, which needs the upload before it).
void registerKinds() {
  for (RequestKind k : gameMix()) {
    if (k.kind == "version") continue;  // BM_ServerGetVsBare
    k.expect.clear();
    benchmark::RegisterBenchmark(("BM_ServerKindVsBare/" + k.kind).c_str(),
                                 [k](benchmark::State& state) { runOrSkip(state, k.kind, {k}, false); })
        ->Arg(50)
        ->Arg(200)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
}

int connectIdle(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(static_cast<std::uint16_t>(port));
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A new client's first answer (connect and one version check) while 500 connections stay idle.
void BM_ServerIdleConnections(benchmark::State& state) {
  const int port = Servers::get().gamePort();
  for (auto _ : state) {
    std::vector<int> idle;
    for (int i = 0; i < kIdle; ++i)
      if (const int fd = connectIdle(port); fd >= 0) idle.push_back(fd);
    std::vector<double> firstMs;
    for (int round = 0; round < 5; ++round) {
      const auto start = Clock::now();
      httplib::Client fresh = client(port);
      const auto r = fresh.Get(std::string(morvane::server::kApiBase) + "version/");
      firstMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      if (!r || r->status != 200) g_failed = true;
    }
    for (int fd : idle) ::close(fd);
    std::sort(firstMs.begin(), firstMs.end());
    state.SetIterationTime(firstMs[2] / 1000.0);
    state.counters["idle"] = static_cast<double>(idle.size());
    state.counters["first_answer_ms"] = firstMs[2];
    state.counters["slowest_ms"] = firstMs.back();
    if (idle.size() != static_cast<std::size_t>(kIdle)) g_failed = true;
  }
}
BENCHMARK(BM_ServerIdleConnections)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // 800 clients and 500 idle connections need a few thousand descriptors in the servers' process.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = std::min<rlim_t>(files.rlim_max, 8192);
    setrlimit(RLIMIT_NOFILE, &files);
  }
  registerKinds();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  try {
    Servers::get();  // started before the first benchmark, outside every measurement
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_server: %s\n", e.what());
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return g_failed ? 1 : 0;
}
