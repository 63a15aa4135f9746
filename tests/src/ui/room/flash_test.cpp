// The speed lines and the wrong-answer flash.
#include <gtest/gtest.h>

#include "engine/services/native.hpp"
#include "lib/dialogs.hpp"
#include "src/ui/room/speedLine.hpp"
#include "src/ui/room/userWrong.hpp"
#include "tests/src/ui/room/room_world.hpp"

namespace {

using namespace morvane;

class SpeedLinesTest : public ::testing::Test {
 protected:
  morvane::testing::RoomWorld w;
  std::shared_ptr<SpeedLines> lines = w.make<SpeedLines>("ui.room.speedLine");
  // Returns -1 when no emitter is registered, which keeps a missing emitter apart from one with no
  // particles left.
  int particles() const {
    const eng::Emitter* e = eng::Fx::find(SpeedLines::kEmitter);
    return e ? e->particleCount() : -1;
  }
};

TEST_F(SpeedLinesTest, ShowStartsTheEmitterAndHideFadesThenClears) {
  EXPECT_FALSE(lines->isVisible());
  lines->show();
  EXPECT_TRUE(lines->isVisible());
  EXPECT_DOUBLE_EQ(lines->alpha(), 1);
  // Gives the emitter time to produce particles; otherwise the later count of 0 would prove
  // nothing.
  w.advance(900);
  ASSERT_GT(particles(), 0);
  lines->hide();
  w.advance(200);
  const double fading = lines->alpha();
  EXPECT_GT(fading, 0);
  EXPECT_LT(fading, 0.5);
  EXPECT_TRUE(lines->isVisible());
  lines->show();  // during the fade: nothing
  // An unchanged alpha shows that this call neither restarted the fade nor cancelled it. The steps
  // below confirm it: 290 ms after the hide the lines are still visible, and at 350 ms they are
  // gone.
  EXPECT_DOUBLE_EQ(lines->alpha(), fading);
  w.advance(90);
  EXPECT_TRUE(lines->isVisible());  // all but faded out; the clear comes 310 ms after the hide
  EXPECT_LT(lines->alpha(), 0.01);
  w.advance(60);
  EXPECT_FALSE(lines->isVisible());
  EXPECT_FALSE(lines->isShown());
  EXPECT_EQ(particles(), 0);
  // A count of 0 right after the clear could also come from an emitter that was emptied but still
  // running; a further second would fill it again.
  w.advance(1000);
  EXPECT_EQ(particles(), 0);  // the emitter stopped too
  // Shown again afterwards, from full opacity.
  lines->show();
  EXPECT_TRUE(lines->isVisible());
  EXPECT_DOUBLE_EQ(lines->alpha(), 1);
}

TEST_F(SpeedLinesTest, AnInstantHideClearsAtOnceEvenDuringAFade) {
  lines->show();
  w.advance(900);
  lines->hide();
  w.advance(100);
  // Unlike show(), an instant hide takes effect in the middle of a fade.
  lines->hide(true);
  EXPECT_FALSE(lines->isVisible());
  EXPECT_EQ(particles(), 0);
  lines->show();  // the fade's pending clear is gone with it
  // The first hide's clear was due 310 ms after it, which is 210 ms after this show. Waiting 700
  // ms passes that point, so a clear left pending would have hidden the lines again.
  w.advance(700);
  EXPECT_TRUE(lines->isVisible());
  EXPECT_DOUBLE_EQ(lines->alpha(), 1);
}

TEST_F(SpeedLinesTest, HideWhileHiddenDoesNothingAndRemovalStopsTheFade) {
  // Both forms of hide are tried on lines that were never shown.
  lines->hide();
  lines->hide(true);
  EXPECT_FALSE(lines->isVisible());
  lines->show();
  lines->hide();
  // Removed straight after the hide, while the fade's task is still waiting; the 1000 ms below
  // outlast it.
  lines->removeSelf();
  w.advance(1000);  // the fade's task ends without touching it
  EXPECT_EQ(eng::Fx::find(SpeedLines::kEmitter), nullptr);
}

class WrongFlashTest : public ::testing::Test {
 protected:
  morvane::testing::RoomWorld w;
  std::shared_ptr<WrongFlash> flash = w.make<WrongFlash>("ui.room.userWrong");
};

TEST_F(WrongFlashTest, FlashesShakesFadesAndVibrates) {
  EXPECT_DOUBLE_EQ(flash->alpha(), 0);
  EXPECT_EQ(flash->blendMode(), eng::BlendMode::Add);
  // Vibrations are compared with this starting count, so earlier ones don't matter.
  const int before = eng::native().vibrations();
  flash->show();
  EXPECT_EQ(eng::native().vibrations(), before + 1);
  // The shake moves one unit to each side twice and must end on 0, or the flash would stay off
  // centre.
  EXPECT_EQ(w.turns([&] { return flash->x(); }, 400), (std::vector<double>{-1, 1, -1, 1, 0}));
  // The first flash has already begun to fade by now, so an alpha of 1 shows that a repeated show
  // starts over.
  flash->show();  // again: from full red
  EXPECT_DOUBLE_EQ(flash->alpha(), 1);
  w.advance(80);
  EXPECT_DOUBLE_EQ(flash->alpha(), 1);  // the fade waits 100 ms
  // 480 ms after the second show the fade is past half but not finished; at 1180 ms it is
  // complete.
  w.advance(400);
  EXPECT_LT(flash->alpha(), 0.5);
  EXPECT_GT(flash->alpha(), 0);
  w.advance(700);
  EXPECT_DOUBLE_EQ(flash->alpha(), 0);
  EXPECT_DOUBLE_EQ(flash->x(), 0);
  EXPECT_EQ(eng::native().vibrations(), before + 2);
}

TEST_F(WrongFlashTest, TheVibrationSwitchOffSilencesItButNotTheFlash) {
  setVibrateEnabled(false);
  const int before = eng::native().vibrations();
  flash->show();
  EXPECT_EQ(eng::native().vibrations(), before);
  EXPECT_DOUBLE_EQ(flash->alpha(), 1);
  // Switched on again so that the last show proves the setting, and not the earlier show, held the
  // vibration back.
  setVibrateEnabled(true);
  flash->show();
  EXPECT_EQ(eng::native().vibrations(), before + 1);
}

}  // namespace
