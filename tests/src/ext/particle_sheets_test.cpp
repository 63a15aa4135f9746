// Particle types drawn from a sheet after the start-up walk: every registered type emits particles
// that show a picture, the bank burst's coins among them, and a sheet or frame that cannot be found
// is an error in the log naming the type.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "engine/core/device.hpp"
#include "engine/io/files.hpp"
#include "engine/particles/particles.hpp"
#include "engine/render/renderer.hpp"
#include "lib/display.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/primitives.hpp"
#include "src/_R.hpp"
#include "src/ext/_BANK.hpp"
#include "tests/src/ext/effects_fixture.hpp"

namespace {

using namespace morvane;
using morvane::testing::EffectsWorld;

const eng::ParticleLayer* layerOf(const std::string& emitter) {
  auto group = eng::Fx::emitterGroup(emitter);
  if (!group) return nullptr;
  for (const auto& c : group->children())
    if (auto* layer = dynamic_cast<const eng::ParticleLayer*>(c.get())) return layer;
  return nullptr;
}

// The live particles of the emitter that show no picture: no image, a file that is not there, or
// an empty sheet frame. -1 when the emitter has no particles at all.
int withoutPicture(const std::string& emitter) {
  const eng::ParticleLayer* layer = layerOf(emitter);
  if (!layer || layer->particles().empty()) return -1;
  int n = 0;
  for (const eng::Particle& p : layer->particles()) {
    if (p.image < 0 || p.image >= int(layer->images().size())) {
      ++n;
      continue;
    }
    const auto& img = layer->images()[std::size_t(p.image)];
    const bool file = eng::io::exists(img.path) || eng::io::exists(eng::io::pathFor(img.path, eng::io::Dir::Resources));
    if (!file || (img.sheet && (p.frame.width <= 0 || p.frame.height <= 0))) ++n;
  }
  return n;
}

TEST(ParticleSheets, EveryTypeOfTheStartUpWalkEmitsParticlesWithAPicture) {
  EffectsWorld w(true);
  ASSERT_EQ(w.ui.r.particle.size(), 40u);
  for (const std::string& type : w.ui.r.particle) {
    SCOPED_TRACE(type);
    const std::string name = "probe_" + type;
    ASSERT_TRUE(eng::Fx::createEmitter(name, 0, 0, 0, false, false, false));
    ASSERT_TRUE(eng::Fx::attach(name, type, 30, 1000, 0));
    eng::Fx::start(name);
    w.advance(100);
    EXPECT_EQ(withoutPicture(name), 0);
    eng::Fx::deleteEmitter(name);
  }
  for (const char* sheet : {"coin", "ring"}) EXPECT_TRUE(w.ui.r.sheetImg.contains(sheet)) << sheet;
  EXPECT_EQ(std::count_if(w.ui.sb.rt.log.begin(), w.ui.sb.rt.log.end(),
                          [](const std::string& l) { return l.find("[_R] error") != std::string::npos; }),
            0);
}

TEST(ParticleSheets, BankBurstCoinsShowTheCoinSheet) {
  EffectsWorld w(true);
  Bank& bank = BANK();
  bank.wakeup();
  bank.getCoin(150);
  w.advance(300);
  const eng::Emitter* coins = eng::Fx::find("emtBankCoin");
  ASSERT_TRUE(coins);
  EXPECT_GE(coins->particleCount(), 10);
  EXPECT_EQ(withoutPicture("emtBankCoin"), 0);
  EXPECT_EQ(withoutPicture("emtBankFlare"), 0);
  // The coins spin through the sheet's frames.
  std::set<double> frames;
  for (const eng::Particle& p : coins->particles()) frames.insert(p.frame.x);
  EXPECT_GT(frames.size(), 1u);
}

TEST(ParticleSheets, AMissingSheetOrFrameIsALoggedErrorNamingTheType) {
  struct Case {
    const char* name;
    Json sheet;  // the definition of the sheet "s", or null for none
    const char* logged;
  };
  const Json seqBeyond = Json::array({{{"name", "play"}, {"start", 1}, {"count", 12}}});
  const std::vector<Case> cases = {
      {"no such sheet", nullptr, "[_R] error: particle type \"t\": no sheet \"s\""},
      {"its image cannot be loaded",
       {{"sheet", {{"path", "img/sheet/none.png"}, {"width", 64}, {"height", 64}, {"numFrames", 8}}}},
       "[_R] error: particle type \"t\": 無法載入 sheet: s"},
      {"a sequence beyond its frames",
       {{"sheet", {{"path", "img/sheet/coin.png"}, {"width", 64}, {"height", 64}, {"numFrames", 8}}},
        {"seq", seqBeyond}},
       "[_R] error: particle type \"t\": the sheet \"s\" has no frame 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EffectsWorld w;
    if (!c.sheet.is_null()) w.ui.r.sheet["s"] = c.sheet;
    w.ui.sb.rt.log.clear();
    w.ui.r.preloadParticle("t", {{"imageSheet", "s"}, {"life", 5000}});
    EXPECT_EQ(w.ui.sb.rt.log, std::vector<std::string>{c.logged});
    EXPECT_TRUE(w.ui.r.particle.contains("t")) << "registered all the same";
  }
}

// The coin bank 600 ms into a burst of 150 coins, over a stand-in of its home tile.
TEST(ParticleSheets, BankBurstScreenshot) {
  EffectsWorld w(true);
  eng::device().setBackgroundColor(0.12, 0.12, 0.17);
  eng::Renderer renderer;
  renderer.installHooks();
  eng::Group* hud = storyboard().getLayer("hud");
  ROUND_RECT({.corner = 18, .set = {.width = 300, .height = 200, .y = 60, .fillColor = ColorValue("#3a2f5c"), .parent = hud}});
  Bank& bank = BANK();
  bank.setPosition(0, 60);
  bank.wakeup();
  bank.getCoin(150);
  w.advance(600);
  EXPECT_EQ(withoutPicture("emtBankCoin"), 0);
  renderer.render(eng::stage(), true);
  const auto dir = std::filesystem::path(MORVANE_BUILD_DIR) / "screens";
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(renderer.screenshot((dir / "bank-burst.png").string()));
}

}  // namespace
