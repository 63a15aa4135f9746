// The generated art and sound: the checked-in resource list holds every path the game names, every
// listed file is built and decodes, and the generator writes the same bytes every time.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "engine/audio/audio.hpp"
#include "engine/render/image_io.hpp"
#include "tools/art/resource_list.hpp"

namespace fs = std::filesystem;

namespace art {
// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of Resource. Without it a failed comparison of two entries would not show their path, kind and
// size in this form.
void PrintTo(const Resource& r, std::ostream* os) {
  *os << r.path << " " << r.kind << " " << r.w << "x" << r.h;
}
}  // namespace art

namespace {

const fs::path kSourceRoot = fs::path(MORVANE_TEST_SOURCE_DIR).parent_path();
// Output of the art build, while the list itself is read from the source tree; the art must be
// built before the ArtFiles tests run.
const fs::path kResDir = fs::path(MORVANE_BUILD_DIR) / "res";

std::vector<art::Resource> checkedInList() {
  // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void. A
  // missing list therefore fails the test here and goes on as an empty one.
  auto list = art::readResourceList(kSourceRoot / "tools/art/resources.json");
  EXPECT_TRUE(list) << "tools/art/resources.json is missing or not a resource list";
  return list.value_or(std::vector<art::Resource>{});
}

// Binary mode keeps the bytes exact for comparison. A file that cannot be opened gives an empty
// string; the decode test asserts that the file exists before it reads.
std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

bool isSound(const art::Resource& r) { return r.kind == "sound" || r.kind == "music"; }

// A fresh folder, removed at the end.
struct TempDir {
  fs::path dir;
  TempDir() {
    // mkdtemp overwrites the six X in place, so it needs a writable string of its own, not a
    // literal.
    std::string t = (fs::temp_directory_path() / "art_test.XXXXXX").string();
    dir = mkdtemp(t.data());
  }
  ~TempDir() { fs::remove_all(dir); }
  const fs::path& path() const { return dir; }
};

}  // namespace

TEST(ArtList, HoldsEveryPathTheDataSetsTheTableAndTheCodeName) {
  const auto list = checkedInList();
  std::map<std::string, art::Resource> byPath;
  for (const auto& r : list) byPath[r.path] = r;
  for (const auto& r : art::collectResources(kSourceRoot)) {
    // ASSERT, as the next check dereferences the iterator. The check runs one way: an entry that
    // is listed but not collected passes this loop.
    auto it = byPath.find(r.path);
    ASSERT_NE(it, byPath.end()) << r.path << " is not in tools/art/resources.json: run `morvane_art list`";
    EXPECT_EQ(it->second, r) << "the entry of " << r.path << " is out of date";
  }
  // What the game relies on by name: the audio of the manifest and one portrait per avatar row.
  int sounds = 0, music = 0, portraits = 0;
  // Each comparison adds 0 or 1: "img/avatar/thor/p.png" counts as a portrait,
  // "img/avatar/thor/m.png" does not.
  for (const auto& r : list) {
    sounds += r.kind == "sound";
    music += r.kind == "music";
    portraits += r.path.starts_with("img/avatar/") && r.path.ends_with("/p.png");
  }
  // Exact counts, to be changed together with the art. The decode test repeats them as 91
  // portraits and 18 + 20 = 38 sound files.
  EXPECT_EQ(sounds, 18);
  EXPECT_EQ(music, 20);
  EXPECT_EQ(portraits, 91);
  for (const char* p : {"audio/click_2.mp3", "audio/main.mp3", "img/stage/taipei/b.jpg",
                        "img/skill/36.png", "img/icon/skill/cat6.png", "img/ui/combo/17.png"})
    EXPECT_TRUE(byPath.count(p)) << p;
}

TEST(ArtList, FindsPathLiteralsInTheCode) {
  TempDir root;
  fs::create_directories(root.path() / "src/ui");
  // The temporary stream closes at the end of the statement, so the text is on disk before
  // codePaths reads it.
  std::ofstream(root.path() / "src/ui/panel.cpp")
      << "auto a = \"img/ui/new_panel.png\"; auto b = \"audio/ding.mp3\";\n"
         "auto c = \"img/\" + code + \".png\"; auto d = \"data/x.png\";\n";
  std::ofstream(root.path() / "src/ui/notes.txt") << "\"img/ignored.png\"";
  // Only whole literals under img/ or audio/ from the .cpp file come back: the fragment "img/",
  // the data path and the .txt file are left out. The result is in sorted order, not source order.
  EXPECT_EQ(art::codePaths(root.path()), (std::vector<std::string>{"audio/ding.mp3", "img/ui/new_panel.png"}));
}

TEST(ArtFiles, EveryListedFileIsBuiltAndDecodes) {
  // Must precede opening the back end. The last argument 1 replaces a driver already set in the
  // environment.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto audio = eng::audio::openSdlBackend(8);
  ASSERT_TRUE(audio) << "the SDL audio back end did not open";
  std::set<std::string> portraitPixels, soundBytes;
  for (const auto& r : checkedInList()) {
    const fs::path file = kResDir / r.path;
    ASSERT_TRUE(fs::exists(file)) << r.path;
    if (isSound(r)) {
      auto token = audio->load(file.string(), r.kind == "music");
      EXPECT_TRUE(token) << r.path << " does not decode";
      if (token) audio->free(*token);
      soundBytes.insert(readBytes(file));
      continue;
    }
    eng::Surface s = eng::decodeImageFile(file.string());
    ASSERT_TRUE(s) << r.path << " does not decode";
    EXPECT_EQ(cairo_image_surface_get_width(s.get()), r.w) << r.path;
    EXPECT_EQ(cairo_image_surface_get_height(s.get()), r.h) << r.path;
    if (r.path.starts_with("img/avatar/") && r.path.ends_with("/p.png")) {
      // Cairo requires a flush before the pixel memory is read directly.
      cairo_surface_flush(s.get());
      const auto* data = cairo_image_surface_get_data(s.get());
      // The key is the decoded pixel buffer, not the file, so the same portrait encoded in two
      // ways still counts as one. The explicit length keeps zero bytes.
      portraitPixels.insert(std::string(reinterpret_cast<const char*>(data),
                                        cairo_image_surface_get_stride(s.get()) * r.h));
    }
  }
  // A set drops duplicates, so two equal portraits among 91 would leave 90.
  EXPECT_EQ(portraitPixels.size(), 91u) << "two avatars share a portrait";
  EXPECT_EQ(soundBytes.size(), 38u) << "two sounds are the same";
}

TEST(ArtFiles, TwoBuildsWriteTheSameBytes) {
  TempDir root;
  const fs::path out = root.path() / "res";
  // The option before the command applies to the tool's process alone and turns off its leak
  // check; the quotes keep paths with spaces whole.
  const std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 '") + MORVANE_ART_TOOL + "' build '" +
                          (kSourceRoot / "tools/art/resources.json").string() + "' '" +
                          (kSourceRoot / "res").string() + "' '" + out.string() + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  int compared = 0;
  for (const auto& r : checkedInList()) {
    ASSERT_EQ(readBytes(out / r.path), readBytes(kResDir / r.path)) << r.path << " differs";
    ++compared;
  }
  // An empty or badly shortened list would otherwise pass with little or nothing compared.
  EXPECT_GT(compared, 900);
}
