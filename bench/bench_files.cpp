// saveData and loadData of a 200 KB player record, enciphered and with its ".bk" twin.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/io/files.hpp"
#include "lib/cipher.hpp"
#include "lib/fileSystem.hpp"

namespace {

// Times saving and loading one large record through the file layer, in a temporary folder that
// each benchmark creates and deletes. The record grows item by item until its JSON text reaches
// 204,800 bytes; the text is serialised again for each test, so it is built outside the timed
// loops. A Scratch has to exist before the first save or load, because its constructor sets the
// roots and the cipher key.
morvane::Json record200k() {
  morvane::Json rec = {{"uid", "10001"}, {"nick", "玩家一號"}, {"coin", 1234567.0}, {"items", morvane::Json::array()}};
  for (int i = 0; rec.dump().size() < 200 * 1024; ++i)
    rec["items"].push_back({{"id", "item_" + std::to_string(i)}, {"n", i % 7}, {"name", "寶箱"}});
  return rec;
}

// An engine with fresh roots in a temporary folder, removed afterwards.
struct Scratch {
  eng::Engine engine;
  std::string base;
  Scratch() {
    base = (std::filesystem::temp_directory_path() / "morvane-bench-XXXXXX").string();
    // mkdtemp replaces the six X's inside base itself, so from here on base is the real folder
    // name that the roots and the destructor use.
    if (!::mkdtemp(base.data())) std::abort();
    eng::io::setRoots({base, base, base});
    morvane::setCipherKey({"7395", "97531864208fdbca"});
  }
  ~Scratch() { std::filesystem::remove_all(base); }
};

void BM_SaveData200KBEncryptedWithBackup(benchmark::State& state) {
  Scratch scratch;
  morvane::FILE file;
  file.setSnapshotDir("default");
  const morvane::Json rec = record200k();
  // This untimed save creates the file, so the first timed save meets the same state as the later
  // ones.
  file.saveData("_USER.es", rec, "doc", true, true);
  for (auto _ : state) file.saveData("_USER.es", rec, "doc", true, true);
}
BENCHMARK(BM_SaveData200KBEncryptedWithBackup)->Unit(benchmark::kMillisecond);

void BM_LoadData200KBEncryptedWithBackup(benchmark::State& state) {
  Scratch scratch;
  morvane::FILE file;
  file.setSnapshotDir("default");
  // The loop only reads, so one save beforehand supplies the data for every iteration.
  file.saveData("_USER.es", record200k(), "doc", true, true);
  for (auto _ : state) benchmark::DoNotOptimize(file.loadData("_USER.es", nullptr, "doc", true, true));
}
BENCHMARK(BM_LoadData200KBEncryptedWithBackup)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
