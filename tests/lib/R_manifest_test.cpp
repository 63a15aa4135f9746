#include <gtest/gtest.h>

#include "engine/audio/audio.hpp"
#include "engine/bmfont/bmfont.hpp"
#include "engine/io/files.hpp"
#include "engine/particles/particles.hpp"
#include "engine/render/effects.hpp"
#include "lib/_R.hpp"
#include "lib/audioEx.hpp"
#include "src/_R.hpp"
#include "tests/harness/runtime.hpp"
#include "tests/harness/temp_roots.hpp"

namespace {

using namespace morvane;

// Every image the manifest names, with the bank warning that the bank screen shows.
std::set<std::string> namedImages(const Json& m) {
  std::set<std::string> out = {"language/zh_tw/bank_warning.png"};
  for (const Json& t : m["texture"]) out.insert(TextureRef::fromJson(t).path);
  for (const auto& [name, def] : m["sheet"].items()) out.insert(def["sheet"]["path"].get<std::string>());
  for (const auto& [name, def] : m["particle"].items()) {
    if (def.contains("imagePath")) out.insert(def["imagePath"].get<std::string>());
    for (const Json& p : def.value("texture", Json::array())) out.insert(p.get<std::string>());
  }
  return out;
}

TEST(ResourceCacheManifest, EveryNamedImageIsShipped) {
  morvane::testing::Runtime rt;
  morvane::testing::TempRoots roots;  // the build's resource directory
  for (const std::string& path : namedImages(makeResourceManifest()))
    EXPECT_TRUE(eng::io::exists(eng::io::pathFor(path, eng::io::Dir::Resources))) << path;
}

TEST(ResourceCacheManifest, WalkPreparesEverything) {
  morvane::testing::Runtime rt;
  morvane::testing::TempRoots roots;
  eng::audio::installAudio(std::make_unique<eng::audio::NullBackend>());
  AudioService& audio = loadAudioEx();
  ResourceCache& r = loadR();
  Json& manifest = resourceManifest();
  EXPECT_EQ(manifest["shader"], Json({"lib/ui/shader/outline", "lib/ui/shader/glow"}));
  ASSERT_EQ(manifest["audio"].size(), 38u);
  EXPECT_EQ(manifest["particle"].size(), 40u);

  int last = 0, total = 0;
  r.preloadAll(manifest, [&](int t, int done) { total = t, last = done; });
  EXPECT_EQ(last, total);
  EXPECT_TRUE(eng::effects().has("outline_text"));
  EXPECT_TRUE(eng::effects().has("glow_text"));
  EXPECT_EQ(r.particle.size(), 40u);
  EXPECT_TRUE(r.sheetImg.contains("safe"));
  EXPECT_TRUE(r.sheetImg.contains("coin")) << "built for the particle types drawn from it";
  EXPECT_FALSE(r.sheetImg.contains("token"));  // sprites build it on demand
  // Warming a bitmap font built its page through the cache, named by the page's path.
  const auto number = eng::BitmapFonts::load("number");
  ASSERT_TRUE(number);
  EXPECT_EQ(r.sheetImg.at(number->pagePath()), number->page());
  for (const char* n : {"coin", "token", "light", "ring", "answerLight"}) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(sheetSequences(r.sheet.at(n)["seq"]).empty());
    EXPECT_TRUE(r.preloadSheet(n));
  }
  // Preloaded sounds are loaded; music only records its path and release flag.
  EXPECT_EQ(audio.audioList.size(), 8u);
  EXPECT_EQ(audio.pathList.music.at("halloween"), "audio/halloween.mp3");
  EXPECT_EQ(audio.autoReleaseList.size(), 19u);
  EXPECT_FALSE(audio.autoReleaseList.contains("main"));

  // The run's one manifest: a second walk (a soft restart) adds no texture reference.
  EXPECT_EQ(&resourceManifest(), &manifest);
  r.preloadAll(resourceManifest());
  EXPECT_EQ(r.texture.at("res").at("img/particle/spark.png").count, 1);
}

}  // namespace
