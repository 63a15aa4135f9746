/*
 * Checks how the resource cache counts texture references and how sheets, particle types and
 * emitters take and give them back. The fixture writes small images into fresh folders, so tests
 * can add files and compare counts exactly. Most checks go through count(), which reads the
 * cache's own table. The last test walks a whole manifest twice and shows that the second walk
 * takes no further references.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include "engine/audio/audio.hpp"
#include "engine/io/files.hpp"
#include "engine/particles/particles.hpp"
#include "engine/render/image_io.hpp"
#include "lib/_R.hpp"
#include "lib/audioEx.hpp"
#include "lib/vantleEx.hpp"
#include "tests/harness/runtime.hpp"
#include "tests/harness/temp_roots.hpp"

namespace {

using namespace morvane;

// The order of members matters: `rt` creates the engine in which `roots` then installs its
// folders. The resources root is a fresh one because the tests write images into it.
struct ResourceCacheTest : ::testing::Test {
  morvane::testing::Runtime rt;
  morvane::testing::TempRoots roots{morvane::testing::TempRoots::Resources::Fresh};
  ResourceCache* r = nullptr;

  void SetUp() override {
    eng::audio::installAudio(std::make_unique<eng::audio::NullBackend>());
    loadAudioEx();
    r = &loadR();
    for (const char* n : {"a.png", "b.png", "c.png", "strip.png"}) png(roots.resources() + "/" + n);
    // The same name in a second root, to show that the cache keeps the two directories apart.
    png(roots.documents() + "/a.png");
  }
  // At the default 24 by 8 pixels, an image holds exactly three 8 by 8 frames. The function
  // returns void because ASSERT_TRUE needs that; a failure leaves only this helper, not the test.
  static void png(const std::string& path, int w = 24, int h = 8) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    ASSERT_TRUE(eng::writePng(s, path));
    cairo_surface_destroy(s);
  }
  // Uses find rather than operator[], which would insert an empty entry and spoil the checks that
  // a directory or the whole table is absent. A missing entry counts as 0.
  int count(const std::string& path, const std::string& dir = "res") const {
    const auto d = r->texture.find(dir);
    if (d == r->texture.end()) return 0;
    const auto e = d->second.find(path);
    return e == d->second.end() ? 0 : e->second.count;
  }
};

// Follows one path through its life: three preloads share one texture and count 1, 2, 3, whichever
// way the path is given, while the copy in "doc" has a count of its own.
TEST_F(ResourceCacheTest, TextureReferences) {
  const auto [t1, c1] = r->preloadTexture("a.png");
  const auto [t2, c2] = r->preloadTexture("a.png", "res");
  const auto [t3, c3] = r->preloadTexture(TextureRef{.path = "a.png"});
  ASSERT_TRUE(t1);
  EXPECT_EQ(c1, 1);
  EXPECT_EQ(c2, 2);
  EXPECT_EQ(c3, 3);
  EXPECT_EQ(t2, t1);
  EXPECT_EQ(t3, t1);
  const auto [doc, cd] = r->preloadTexture("a.png", "doc");
  ASSERT_TRUE(doc);
  EXPECT_NE(doc, t1);
  EXPECT_EQ(cd, 1);

  EXPECT_EQ(r->getTexture(TextureRef{.path = "a.png"}), t1);  // no reference taken
  EXPECT_EQ(count("a.png"), 3);

  // Unknown paths and directories change nothing.
  r->releaseTexture("never.png");
  r->releaseTexture("a.png", "tmp");
  EXPECT_EQ(count("a.png"), 3);
  EXPECT_FALSE(r->texture.contains("tmp"));

  // Two releases bring 3 down to 1 and the texture stays usable; the third drops the entry and
  // releases the texture itself. The "doc" copy keeps its one reference.
  r->releaseTexture("a.png");
  r->releaseTexture("a.png");
  EXPECT_EQ(count("a.png"), 1);
  EXPECT_FALSE(t1->released());
  r->releaseTexture("a.png");
  EXPECT_FALSE(r->getTexture("a.png"));
  EXPECT_TRUE(t1->released());
  EXPECT_EQ(count("a.png", "doc"), 1);
  // After the last release, a preload starts over with a live texture and a count of 1.
  const auto [again, ca] = r->preloadTexture("a.png");
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->released());
  EXPECT_EQ(ca, 1);
}

// A failed load still answers with a count of 1 but leaves nothing in the table, not even the
// directory. Because the failure is not remembered, the same call succeeds once the file exists.
TEST_F(ResourceCacheTest, UnreadableFileIsTriedAgain) {
  const auto [t, c] = r->preloadTexture("late.png");
  EXPECT_FALSE(t);
  EXPECT_EQ(c, 1);
  EXPECT_FALSE(r->texture.contains("res"));
  png(roots.resources() + "/late.png");
  EXPECT_TRUE(r->preloadTexture("late.png").first);
}

// A sheet takes one reference on its image when built, and asking for it again by name returns the
// same sheet without another.
TEST_F(ResourceCacheTest, SheetBuildAndRelease) {
  const Json seq = Json::array({{{"name", "spin"}, {"start", 1}, {"count", 3}, {"time", 300}}});
  const auto s = r->preloadSheet("strip", Json{{"path", "strip.png"}, {"width", 8}, {"height", 8}, {"numFrames", 3}}, seq);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->frameCount(), 3);
  EXPECT_EQ(r->preloadSheet("strip"), s);
  EXPECT_EQ(count("strip.png"), 1);
  // A manifest walk may replace the definition meanwhile: the reference building took goes back.
  const SheetEntry kept = r->sheet.at("strip");
  // The definition now names b.png, but the built sheet holds strip.png. The release must give
  // back the image actually taken, so the count of strip.png falls from 1 to 0.
  r->sheet["strip"] = {{"sheet", {{"path", "b.png"}, {"width", 8}, {"height", 8}, {"numFrames", 1}}}};
  r->releaseSheet("strip");
  EXPECT_EQ(count("strip.png"), 0);
  // With the first definition back, releasing a sheet no longer built, or one never known, does
  // nothing and the count stays at 0.
  r->sheet["strip"] = kept;
  r->releaseSheet("strip");
  r->releaseSheet("never");
  EXPECT_EQ(count("strip.png"), 0);
  const auto rebuilt = r->preloadSheet("strip");  // from the definition kept
  EXPECT_NE(rebuilt, s);
  EXPECT_EQ(count("strip.png"), 1);

  // Caught by hand instead of with EXPECT_THROW, because the message must also name the sheet that
  // failed.
  try {
    r->preloadSheet("bad", Json{{"path", "missing.png"}, {"width", 8}, {"height", 8}, {"numFrames", 1}});
    ADD_FAILURE() << "no error";
  } catch (const ProgrammingError& e) {
    EXPECT_NE(std::string(e.what()).find("無法載入 sheet: bad"), std::string::npos) << e.what();
  }
  // A name with neither a definition passed in nor one kept is an error too.
  EXPECT_THROW(r->preloadSheet("undefined"), ProgrammingError);
}

// The first definition of a type wins: the second "sparks" is ignored and life stays 500, not 900.
// A sheet that was never built is no error here; the type is made without one.
TEST_F(ResourceCacheTest, ParticleTypeOnceWithSheet) {
  r->preloadSheet("strip", Json{{"path", "strip.png"}, {"width", 8}, {"height", 8}, {"numFrames", 3}},
                  Json::array({{{"name", "spin"}, {"count", 3}}}));
  r->preloadParticle("sparks", {{"imageSheet", "strip"}, {"life", 500}});
  r->preloadParticle("sparks", {{"imagePath", "a.png"}, {"life", 900}});
  r->preloadParticle("unbuilt", {{"imageSheet", "nosuch"}, {"imagePath", "a.png"}});
  const eng::ParticleProps* p = eng::Fx::typeProps("sparks");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->life, 500);
  // The type uses the cache's own built sheet, and the sheet's sequence becomes its animation.
  EXPECT_EQ(p->imageSheet, r->sheetImg.at("strip"));
  ASSERT_EQ(p->animationInfo.size(), 1u);
  EXPECT_EQ(p->animationInfo[0].name, "spin");
  ASSERT_TRUE(eng::Fx::typeProps("unbuilt"));
  EXPECT_FALSE(eng::Fx::typeProps("unbuilt")->imageSheet);
  EXPECT_EQ(r->particle, (std::set<std::string>{"sparks", "unbuilt"}));
}

// Each live particle holds one reference on one of the three images, so the three counts add up to
// the number of particles, however the images are shared out.
TEST_F(ResourceCacheTest, EmitterParticlesHoldOneReferenceEach) {
  r->preloadParticle("confetti", {{"texture", {"a.png", "b.png", "c.png"}}, {"life", 100000}});
  ASSERT_TRUE(eng::Fx::createEmitter("e", 0, 0, 0, false, true, false));
  ASSERT_TRUE(eng::Fx::attach("e", "confetti", 40, 100000, 0));
  eng::Fx::startUpdates();
  eng::Fx::start("e");
  // The particles' life of 100000 is far longer than the 600 ms advanced, so none should have died
  // when they are counted.
  rt.engine.advance(600);
  const auto live = static_cast<int>(eng::Fx::find("e")->particles().size());
  ASSERT_GT(live, 10);
  EXPECT_EQ(count("a.png") + count("b.png") + count("c.png"), live);
  eng::Fx::clear("e");
  // Clearing the emitter returns the references and removes the entries too, not merely setting
  // them to 0.
  EXPECT_TRUE(r->texture.empty());
}

// Progress is reported once per entry: 2 audio, 2 texture, 2 sheet, 1 font and 1 particle make 8
// calls. The first walk empties the texture list, so the second reports 8 - 2 = 6.
TEST_F(ResourceCacheTest, PreloadAllTwice) {
  Json manifest = {
      {"audio", {{"click", {{"type", "sound"}, {"path", "audio/click.mp3"}, {"preload", false}, {"release", false}}},
                 {"main", {{"type", "music"}, {"path", "audio/main.mp3"}, {"preload", false}, {"release", true}}}}},
      {"texture", {"a.png", {{"path", "a.png"}, {"dir", "doc"}}}},
      {"sheet", {{"strip", {{"sheet", {{"path", "strip.png"}, {"width", 8}, {"height", 8}, {"numFrames", 3}}},
                            {"seq", Json::array()}, {"preload", true}}},
                 {"later", {{"sheet", {{"path", "b.png"}, {"width", 8}, {"height", 8}, {"numFrames", 1}}}}}}},
      {"font", {"sans"}},
      {"particle", {{"sparks", {{"imageSheet", "strip"}}}}},
  };
  std::vector<std::pair<int, int>> calls;
  const auto record = [&](int total, int done) { calls.emplace_back(total, done); };
  r->preloadAll(manifest, record);
  ASSERT_EQ(calls.size(), 8u);
  EXPECT_EQ(calls.back(), std::make_pair(8, 8));
  EXPECT_TRUE(manifest["texture"].empty());
  const auto built = r->sheetImg.at("strip");

  // Cleared so that the path found at the end can only come from the second walk.
  AUDIO().pathList.music.clear();
  calls.clear();
  r->preloadAll(manifest, record);
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls.back(), std::make_pair(6, 6));
  // The counts are still 1 after two walks, and the sheet is the one built the first time.
  EXPECT_EQ(count("a.png"), 1);
  EXPECT_EQ(count("a.png", "doc"), 1);
  EXPECT_EQ(count("strip.png"), 1);
  EXPECT_EQ(r->sheetImg.at("strip"), built);
  // "later" has no preload flag, so the walks keep its definition without building it.
  EXPECT_FALSE(r->sheetImg.contains("later"));
  EXPECT_EQ(AUDIO().pathList.music.at("main"), "audio/main.mp3");
  EXPECT_TRUE(AUDIO().autoReleaseList.contains("main"));
}

}  // namespace
