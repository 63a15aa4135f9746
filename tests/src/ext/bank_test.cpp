// The bank's collect effect: the burst with its rates, light and rising amount, the warning at 0,
// and the objects that wakeup builds and sleep removes.
#include <gtest/gtest.h>

#include "lib/display.hpp"
#include "lib/storyboardEx.hpp"
#include "src/ext/_BANK.hpp"
#include "tests/harness/error_text.hpp"
#include "tests/src/ext/effects_fixture.hpp"

namespace {

using namespace morvane;
using morvane::testing::EffectsWorld;
using morvane::testing::errorOf;

// Plays the bank's collect effect and measures it through the engine: emitter rates, objects on
// the HUD layer and the stage, and recorded sounds. The bank is one shared object with a fixed
// order of calls: wakeup builds its objects, getCoin starts a burst on them, and sleep removes
// them. An amount of 0 is the exception and works without wakeup. The two helpers look things up
// from outside, so a test can also tell that something does not exist.
double rateOf(const char* emitter, const char* type) {
  const eng::Emitter* e = eng::Fx::find(emitter);
  if (!e) return -1;
  for (const auto& a : e->attachedTypes())
    if (a.type == type) return a.rate;
  // -1 stands for a missing emitter or type, which keeps it apart from 0, the rate of an attached
  // type that is asleep.
  return -1;
}

std::shared_ptr<eng::Image> stageImage() {
  // Looks only at direct children of the stage and returns the first image, which is enough while
  // a test puts up just one.
  for (const auto& c : eng::stage().children())
    if (auto img = std::dynamic_pointer_cast<eng::Image>(c)) return img;
  return nullptr;
}

TEST(BankBurst, RatesByAmount) {
  EffectsWorld w;
  Bank& bank = BANK();
  // The amounts sit on both sides of a step: 30 gives rate 30 and 31 gives 40, 100 gives 40 and
  // 101 gives 50. Between 11 and 30 the rate also rises, but where is not pinned down.
  const std::vector<std::pair<double, double>> cases = {{10, 10},  {11, 20},  {30, 30},  {31, 40},
                                                        {100, 40}, {101, 50}, {200, 50}, {201, 60}};
  for (const auto& [amount, rate] : cases) {
    bank.wakeup();
    EXPECT_EQ(rateOf("emtBankCoin", "bank_coin"), 0) << "asleep at rate 0 until a burst";
    bank.getCoin(amount);
    EXPECT_EQ(rateOf("emtBankCoin", "bank_coin"), rate) << amount;
    // The flare runs 30 above the coins: amount 10 gives 10 and 40, amount 201 gives 60 and 90.
    EXPECT_EQ(rateOf("emtBankFlare", "bank_flare"), rate + 30) << amount;
    bank.sleep();
    w.advance(1300);  // the label goes
  }
  EXPECT_EQ(w.sounds(), std::vector<std::string>(cases.size(), "coin"));
}

TEST(BankBurst, BurstPlaysLightLabelAndEmitters) {
  EffectsWorld w;
  Bank& bank = BANK();
  // An empty coordinate keeps the earlier one, so the two calls together place the bank at 40,
  // 100.
  bank.setPosition(40, std::nullopt);
  bank.setPosition(std::nullopt, 100);
  bank.wakeup();
  bank.wakeup();  // twice: one set of objects, with working emitters
  eng::Group* hud = storyboard().getLayer("hud");
  EXPECT_EQ(hud->childCount(), 4u);
  EXPECT_TRUE(bank.emtBankCoin->ownsEmitter());
  for (const char* id : {"imgBankLight", "spriteBank", "emtBankCoin", "emtBankFlare"})
    EXPECT_TRUE(field(*hud, id)) << id;
  EXPECT_EQ(bank.imgBankLight->x(), 40);
  EXPECT_EQ(bank.imgBankLight->y(), 100);
  EXPECT_EQ(bank.imgBankLight->width(), 400);
  EXPECT_EQ(bank.imgBankLight->blendMode(), eng::BlendMode::Add);
  EXPECT_FALSE(bank.imgBankLight->isVisible());
  EXPECT_FALSE(bank.spriteBank->isVisible());

  bank.getCoin(25);
  const auto labels = EffectsWorld::stageBitmapLabels();
  ASSERT_EQ(labels.size(), 1u);
  auto label = labels[0];
  EXPECT_EQ(label->text(), "+  @ 25");
  // The label starts 10 above the bank: 100 - 10 = 90.
  EXPECT_EQ(label->y(), 90);
  EXPECT_TRUE(bank.imgBankLight->isVisible());
  EXPECT_TRUE(bank.spriteBank->isPlaying());
  EXPECT_TRUE(eng::Fx::find("emtBankCoin")->running());
  EXPECT_TRUE(eng::Fx::find("emtBankFlare")->running());
  w.advance(100);
  EXPECT_NEAR(bank.imgBankLight->alpha(), 0.8, 0.02);
  w.advance(400);
  EXPECT_NEAR(bank.imgBankLight->rotation(), 1.5, 0.1);
  EXPECT_NEAR(bank.imgBankLight->alpha(), 0.4, 0.03);
  // The label rises 70 in 1100 ms at an even speed; after 500 ms it has gone about 31.8 and stands
  // near 58.2.
  EXPECT_NEAR(label->y(), 90 - 70 * 500 / 1100.0, 1);
  EXPECT_EQ(label->alpha(), 1) << "the fade starts at 900 ms";
  w.advance(550);
  // 1050 ms have passed, 150 ms into the fade, and the label is about half transparent.
  EXPECT_NEAR(label->alpha(), 0.5, 0.06);
  w.advance(200);
  EXPECT_TRUE(label->isRemoved());
  EXPECT_FALSE(bank.imgBankLight->isVisible());
  EXPECT_FALSE(bank.spriteBank->isVisible());
  EXPECT_EQ(w.sounds(), std::vector<std::string>{"coin"});

  bank.sleep();
  for (const char* id : {"imgBankLight", "spriteBank", "emtBankCoin", "emtBankFlare"})
    EXPECT_FALSE(field(*hud, id)) << id;
  EXPECT_EQ(hud->childCount(), 0u);
  // Sleep also clears the bank's own pointers, so a later burst cannot reach removed objects.
  EXPECT_FALSE(bank.imgBankLight);
  EXPECT_EQ(eng::Fx::find("emtBankCoin"), nullptr);
}

TEST(BankBurst, NothingToCollectShowsTheWarning) {
  EffectsWorld w;
  Bank& bank = BANK();
  bank.setPosition(0, 50);
  bank.getCoin(0);  // no wakeup needed
  auto warning = stageImage();
  ASSERT_TRUE(warning);
  EXPECT_DOUBLE_EQ(warning->xScale(), 0.32);
  EXPECT_TRUE(EffectsWorld::stageBitmapLabels().empty()) << "no label";
  EXPECT_EQ(eng::Fx::find("emtBankCoin"), nullptr) << "no coins";
  EXPECT_EQ(w.sounds(), std::vector<std::string>{"rival_wrong"});
  w.advance(600);
  EXPECT_EQ(warning->x(), 0) << "a straight rise";
  // After 600 ms the warning is still on its way up, so its height is checked as a range and not
  // as an exact value.
  EXPECT_LT(warning->y(), 50);
  EXPECT_GT(warning->y(), -20);
  w.advance(550);
  EXPECT_TRUE(warning->isRemoved());
}

TEST(BankBurst, BurstBeforeWakeupRaises) {
  EffectsWorld w;
  Bank& bank = BANK();
  EXPECT_EQ(errorOf([&] { bank.getCoin(5); }), "[_BANK] getCoin: call wakeup first");
  // The error comes before any label or sound, so a refused burst leaves nothing half started.
  EXPECT_TRUE(EffectsWorld::stageBitmapLabels().empty());
  EXPECT_TRUE(w.sounds().empty());
  bank.wakeup();
  bank.sleep();
  EXPECT_EQ(errorOf([&] { bank.getCoin(5); }), "[_BANK] getCoin: call wakeup first") << "asleep again";
}

}  // namespace
