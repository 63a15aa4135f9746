// The answer area as a player sees it, written to screens/room-answers.png in the build tree: the
// four buttons after a seeded shuffle with the user's correct tint and the rival's wrong one, the
// clock in tick 4 of 10 with the user's ring stopped, the question with its logo and sponsor line,
// and the banner "最後一題" mid-show (fading, over the question).
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/device.hpp"
#include "engine/core/engine.hpp"
#include "engine/render/renderer.hpp"
#include "lib/cowork.hpp"
#include "lib/fileSystem.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/ui_core.hpp"
#include "tests/src/ui/room/answer_world.hpp"

namespace {

using namespace morvane;
namespace fs = std::filesystem;

TEST(AnswerButtonsScreen, RoomAnswers) {
  morvane::testing::AnswerWorld a;
  eng::device().setBackgroundColor(0.13, 0.16, 0.27);
  eng::Renderer renderer;
  renderer.installHooks();
  GameRecord& g = *a.game;
  g.rule.round = 5;
  g.roundNow = 5;
  g.quiz = Json::array();
  for (int i = 0; i < 4; ++i) g.quiz.push_back({{"q", "?"}});
  g.quiz.push_back({{"q", "台灣最高的山是哪一座？"}, {"c2", "地理"}, {"p", "sponsor_1.png"}, {"v", "莫凡書店"}});
  APP().url.cdn = a.w.server.apiBase() + "quiz/";

  auto clock = a.make<RoundClock>("ui.room.clock");
  clock->setY(TOP(60));
  auto question = a.make<QuestionLabel>("ui.room.labelQuestion");
  auto set = a.buttons();
  auto banner = a.make<RoundBanner>("ui.room.labelRound");

  question->downloadLogo("sponsor_1.png");
  ASSERT_TRUE(a.w.stepUntil([] { return fileLayer().exists("logo/zh_tw_2/sponsor_1.png", "tmp"); }));

  eng::engine().rng().seed(4);
  set->reset();
  set->setAnswer(Json::array({"玉山", "雪山", "合歡山", "阿里山"}), true);
  clock->reset(10);
  clock->show();
  question->show(g.quiz[4]);
  set->show();
  a.ms(600);
  for (int k = 1; k <= 3; ++k) {
    clock->setText(10 - k);
    clock->seGaugeUser(k);
    clock->seGaugeRival(k);
    a.ms(1000);
  }
  clock->setText(6);
  clock->seGaugeUser(4);
  clock->seGaugeRival(4);
  a.ms(300);
  clock->stop("p1", 4);  // the user answered 300 ms into tick 4
  set->tint("p1", 1);
  set->tint("p2", 3);
  a.ms(600);
  SYNC([&] { banner->show(); });
  a.ms(1150);  // mid-show: popped, held, and fading, so the question shows through

  EXPECT_EQ(RoundClock::lit(clock->p1), 13);
  EXPECT_EQ(banner->title->label->text(), "最後一題");
  EXPECT_EQ(set->button(1)->imgCover->fill().color, AnswerButtons::kGreen);
  EXPECT_EQ(set->button(3)->imgCover->fill().color, AnswerButtons::kRed);
  ASSERT_TRUE(question->imgVendor->img());

  renderer.render(eng::stage(), true);
  const fs::path dir = fs::path(MORVANE_BUILD_DIR) / "screens";
  fs::create_directories(dir);
  ASSERT_TRUE(renderer.screenshot((dir / "room-answers.png").string()));
}

}  // namespace
