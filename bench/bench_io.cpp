// Cipher throughput beside `openssl speed` on this machine, and how many frames pass between
// sending a loopback request and seeing its answer.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/engine.hpp"
#include "engine/crypto/crypto.hpp"
#include "engine/net/http.hpp"
#include "lib/cipher.hpp"

namespace {

const morvane::CipherKey kKey{"7395", "97531864208fdbca"};

std::string text200k() {
  std::string s;
  while (s.size() < 200 * 1024) s += "{\"nick\":\"玩家\",\"coin\":123456,\"items\":[1,2,3]},";
  return s;
}

void BM_Aes256CbcEncrypt200KB(benchmark::State& state) {
  const std::string text = text200k();
  const std::string key = morvane::cipherKeyBytes(kKey), iv = morvane::cipherIvBytes(kKey);
  for (auto _ : state) benchmark::DoNotOptimize(eng::crypto::aes256CbcEncrypt(key, iv, text));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Aes256CbcEncrypt200KB);

void BM_OpensslEncodeDecode200KB(benchmark::State& state) {
  const std::string text = text200k();
  for (auto _ : state) {
    auto enc = morvane::opensslEncode(text, kKey);
    benchmark::DoNotOptimize(morvane::opensslDecode(enc, kKey));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_OpensslEncodeDecode200KB);

// A loopback server on its own thread for the frame count.
struct Server {
  httplib::Server http;
  int port = 0;
  std::thread thread;
  Server() {
    http.Get("/ping", [](const httplib::Request&, httplib::Response& res) { res.set_content("pong", "text/plain"); });
    http.set_tcp_nodelay(true);  // headers and body leave at once, not after a delayed ACK
    port = http.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { http.listen_after_bind(); });
    while (!http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~Server() {
    http.stop();
    thread.join();
  }
};

// Sends a request from a frame listener and counts the frames until its answer, on the real clock
// (the window's loop) or the virtual one (headless runs).
void BM_LoopbackAnswerFrames(benchmark::State& state) {
  const bool real = state.range(0) != 0;
  Server server;
  const std::string url = "http://127.0.0.1:" + std::to_string(server.port) + "/ping";
  double frames = 0, requests = 0;
  for (auto _ : state) {
    eng::Engine e({.virtualClock = !real});
    std::uint64_t sentAt = 0;
    int answered = 0;
    const int wanted = 20;
    e.onFrame([&](const eng::FrameEvent& ev) {
      if (sentAt != 0) return;
      sentAt = ev.frame;
      eng::net::http().request({.url = url}, [&](const eng::net::Answer&) {
        frames += static_cast<double>(e.frameCount() - sentAt);
        sentAt = 0;
        if (++answered == wanted) e.requestExit();
      });
    });
    e.run(wanted * 100);
    requests += answered;
  }
  state.counters["frames_per_answer"] = frames / std::max(1.0, requests);
}
BENCHMARK(BM_LoopbackAnswerFrames)->Arg(1)->Arg(0)->ArgName("real_clock")->Unit(benchmark::kMillisecond)->Iterations(3);

// `openssl speed` in bytes per second for 16 KiB blocks, or 0 when it cannot be run.
double opensslSpeed() {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> p(
      ::popen("openssl speed -evp aes-256-cbc -bytes 16384 -seconds 2 2>/dev/null", "r"), ::pclose);
  if (!p) return 0;
  char line[512];
  double kbytes = 0;
  while (std::fgets(line, sizeof line, p.get()))
    if (std::sscanf(line, "AES-256-CBC %lfk", &kbytes) == 1 || std::sscanf(line, "aes-256-cbc %lfk", &kbytes) == 1)
      break;
  return kbytes * 1000;
}

// Our cipher on texts of `bytes`, the block size `openssl speed` is asked for.
double ourSpeed(std::size_t size) {
  const std::string text = text200k().substr(0, size);
  const std::string key = morvane::cipherKeyBytes(kKey), iv = morvane::cipherIvBytes(kKey);
  const auto start = std::chrono::steady_clock::now();
  double bytes = 0, seconds = 0;
  while (seconds < 1.0) {
    benchmark::DoNotOptimize(eng::crypto::aes256CbcEncrypt(key, iv, text));
    bytes += static_cast<double>(text.size());
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  return bytes / seconds;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const double ours = ourSpeed(16384), theirs = opensslSpeed();
  std::printf("aes-256-cbc encrypt, 16 KiB texts: %.1f MB/s\n", ours / 1e6);
  if (theirs > 0) {
    std::printf("openssl speed -evp aes-256-cbc (16 KiB blocks): %.1f MB/s\n", theirs / 1e6);
    std::printf("ratio ours / openssl: %.2f\n", ours / theirs);
  } else {
    std::printf("openssl speed could not be run\n");
  }
  return 0;
}
