// The question label (sizes, centring, logo and sponsor line, the logo's background download) and
// the round banner (the round's title, the last question, the hold).
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "lib/_APP.hpp"
#include "lib/_HTTP.hpp"
#include "lib/cowork.hpp"
#include "lib/fileSystem.hpp"
#include "lib/ui_core.hpp"
#include "tests/harness/error_text.hpp"
#include "tests/src/ui/room/answer_world.hpp"

namespace {

using namespace morvane;
using morvane::testing::AnswerWorld;

// Repeats whole strings, not characters: "題" takes 3 bytes in UTF-8, so six copies make 18 bytes.
// A count of zero or less gives an empty string.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

class QuestionLabelTest : public ::testing::Test {
 protected:
  AnswerWorld a;
  std::shared_ptr<QuestionLabel> label = a.make<QuestionLabel>("ui.room.labelQuestion");
  // Sends logo downloads to the test server. The label already exists by now, so the address has
  // to be read when a download starts.
  void SetUp() override { APP().url.cdn = a.w.server.apiBase() + "quiz/"; }
};

TEST_F(QuestionLabelTest, SizesByBytesAndAShortQuestionIsCentred) {
  const double base = getFontSize();
  // The cases sit on both sides of each limit: up to 19 bytes gets base + 9, 20 to 119 gets base +
  // 3, and 120 or more gets base + 2. Counting characters would put 40 of them in the wrong group.
  const std::vector<std::pair<std::string, double>> cases = {
      {repeat("題", 6), base + 9},           // 18 bytes
      {repeat("題", 6) + "a", base + 9},     // 19
      {repeat("題", 6) + "ab", base + 3},    // 20
      {repeat("題", 39) + "ab", base + 3},   // 119
      {repeat("題", 40), base + 2},          // 120
  };
  for (const auto& [text, size] : cases) {
    label->show(Json{{"q", text}});
    EXPECT_DOUBLE_EQ(label->question->label->fontSize(), size) << text.size();
    // The tester must have the question's font size, because its width decides where the question
    // is placed.
    EXPECT_DOUBLE_EQ(label->questionSizeTester->fontSize(), size) << text.size();
  }
  const double left = -(W() - 100) / 2;
  label->show(Json{{"q", "短題"}});
  const double width = label->questionSizeTester->width();
  // Centring applies only to text narrower than the line; a wider one would make the expected
  // offset negative.
  ASSERT_LT(width, label->realWidth);
  // Half of the unused width goes on the left: with a line of 600 and a text of 100, the text
  // starts 250 from the line's left end.
  EXPECT_NEAR(label->questionSizeTester->x(), left + (label->realWidth - width) / 2, 1e-9);
  EXPECT_NEAR(label->question->x(), label->questionSizeTester->x() + 5, 1e-9);
  label->show(Json{{"q", repeat("很長的題目", 12)}});
  EXPECT_NEAR(label->questionSizeTester->x(), left, 1e-9) << "a long question starts at the line's left";
  EXPECT_NEAR(label->question->x(), left + 5, 1e-9);
  a.ms(520);
  EXPECT_DOUBLE_EQ(label->question->alpha(), 1);
}

TEST_F(QuestionLabelTest, LogoAndSponsorLineShowWhenTheQuestionHasThem) {
  fileLayer().mkdir("logo/zh_tw_2/", "tmp");
  // An existing picture is copied to where the label looks for a logo, in the question bank's
  // folder under tmp, so no download is needed.
  ASSERT_TRUE(fileLayer().copy("img/ui/room/clock.png", "res", "logo/zh_tw_2/sp.png", "tmp", true));
  label->show(Json{{"q", "題目"}, {"p", "sp.png"}, {"v", "好公司"}});
  a.ms(520);
  ASSERT_TRUE(label->imgVendor->img());
  EXPECT_DOUBLE_EQ(label->imgVendor->alpha(), 1);
  EXPECT_DOUBLE_EQ(label->imgVendor->xScale(), 0.4);
  EXPECT_EQ(label->labelVendor->text(), "本題由「好公司」提供");
  // The background leaves 20 on each side of the text.
  EXPECT_NEAR(label->rectVendor->width(), label->labelVendor->width() + 40, 1e-9);
  EXPECT_DOUBLE_EQ(label->rectVendor->alpha(), 1);
  EXPECT_DOUBLE_EQ(label->labelVendor->alpha(), 1);

  // Empty values must also clear what the previous question showed, since the same label is used
  // again.
  label->show(Json{{"q", "沒有贊助"}, {"p", ""}, {"v", ""}});
  a.ms(520);
  EXPECT_DOUBLE_EQ(label->imgVendor->alpha(), 0);
  EXPECT_DOUBLE_EQ(label->labelVendor->alpha(), 0);
  EXPECT_DOUBLE_EQ(label->rectVendor->alpha(), 0);
  label->show(Json{{"q", "檔案不在"}, {"p", "absent.png"}});
  a.ms(520);
  EXPECT_FALSE(label->imgVendor->img()) << "an absent file shows no logo";
  label->hide();
  a.ms(520);
  EXPECT_DOUBLE_EQ(label->alpha(), 0);
}

TEST_F(QuestionLabelTest, DownloadLogoFetchesInTheBackgroundWhileTheSlotWaits) {
  // Keeps the shared HTTP slot busy. The assertion below matters: with a free slot, the test would
  // not show that the logo travels by another way.
  HTTP().request({.url = a.w.server.apiBase() + "quiz/db/zh_tw_2/logo/sponsor_2.png"});
  ASSERT_TRUE(HTTP().isWaiting);
  label->downloadLogo("sponsor_1.png");  // the slot is never asked: that would be a programming error
  EXPECT_TRUE(a.w.stepUntil([] { return fileLayer().exists("logo/zh_tw_2/sponsor_1.png", "tmp"); }));
  EXPECT_GE(a.w.requestsFor("zh_tw_2/logo/sponsor_1.png"), 1);
  // Lets the slot's own request finish before the test ends; its result does not matter here.
  a.w.stepUntil([] { return !HTTP().isWaiting; });
}

TEST_F(QuestionLabelTest, NamesAndBanksThatAreNotBareDownloadNothing) {
  label->downloadLogo("../a.png");
  label->downloadLogo("");
  // From here the file name is a good one, so only the bank's name can stop the download.
  a.game->rule.qdb = "../x";
  label->downloadLogo("sponsor_1.png");
  // Gives a request sent by mistake time to reach the server before the count is checked.
  for (int i = 0; i < 30; ++i) a.w.step();
  EXPECT_EQ(a.w.requestsFor("logo"), 0);
  EXPECT_FALSE(fileLayer().exists("logo/../x/sponsor_1.png", "tmp"));
  EXPECT_FALSE(fileLayer().exists("a.png", "tmp"));
}

class RoundBannerTest : public ::testing::Test {
 protected:
  AnswerWorld a;
  std::shared_ptr<RoundBanner> banner = a.make<RoundBanner>("ui.room.labelRound");
  // -1 means show() has not returned yet.
  double heldMs = -1;
  // Shows the banner in a task and notes how long it held.
  void show() {
    heldMs = -1;
    // show() holds its caller, so it runs in a task of its own while the test goes on moving time
    // forward.
    SYNC([this] {
      const double start = eng::engine().nowMs();
      banner->show();
      heldMs = eng::engine().nowMs() - start;
    });
  }
};

TEST_F(RoundBannerTest, TheRoundsTitleWithItsSubjectChip) {
  a.game->rule.round = 5;
  // Rounds count from 1, so round 3 takes its subject from quiz[2].
  a.game->roundNow = 3;
  a.game->quiz = Json::array({{{"q", "1"}}, {{"q", "2"}}, {{"q", "3"}, {"c2", "自然科學與生物學"}}});
  show();
  a.ms(600);
  EXPECT_EQ(banner->title->label->text(), "第  3  題");
  EXPECT_DOUBLE_EQ(banner->title->alpha(), 1);
  EXPECT_DOUBLE_EQ(banner->subtitle->alpha(), 0);
  EXPECT_EQ(banner->categoryLabel->text(), "自然科學與生物學");
  EXPECT_NEAR(banner->categoryBg->width(), banner->categoryLabel->width() + 20, 1e-9);
  EXPECT_DOUBLE_EQ(banner->category->alpha(), 1);

  a.game->quiz[2]["c2"] = "史";
  // Together with the 600 ms above this makes 1700 ms, past the 1600 ms hold, so the first show
  // has returned before the next one starts.
  a.ms(1100);
  show();
  a.ms(300);
  EXPECT_DOUBLE_EQ(banner->categoryBg->width(), 80) << "at least 80 wide";
}

TEST_F(RoundBannerTest, AOneRoundMatchsFirstQuestionIsTheLastWithDoubleScore) {
  // With a single round, the first question is also the last, and the last-question title takes
  // the place of the numbered one.
  a.game->rule.round = 1;
  a.game->roundNow = 1;
  show();
  a.ms(250);
  EXPECT_EQ(banner->title->label->text(), "最後一題");
  EXPECT_DOUBLE_EQ(banner->subtitle->alpha(), 0) << "the subtitle waits 300 ms";
  a.ms(600);
  EXPECT_EQ(banner->subtitle->label->text(), "分數 2 倍");
  EXPECT_DOUBLE_EQ(banner->subtitle->alpha(), 1);
  EXPECT_NEAR(banner->subtitle->xScale(), 1, 1e-9);
}

TEST_F(RoundBannerTest, ShowHoldsItsCallerSixteenHundredMs) {
  show();
  a.ms(1590);
  EXPECT_EQ(heldMs, -1);
  EXPECT_GT(banner->alpha(), 0);
  a.ms(20);
  // The caller goes on at 1600 ms while the fade runs from 1000 to 1800 ms, so the banner is still
  // faintly visible for the last 200 ms.
  EXPECT_NEAR(heldMs, 1600, 3);
  a.ms(300);
  EXPECT_DOUBLE_EQ(banner->alpha(), 0) << "faded over 800 ms after the 1000 ms";
}

TEST_F(RoundBannerTest, WidgetsPlacedFromAMissingGaugeAreProgrammingErrors) {
  // The fixture's banner was built while the gauge existed, so only the widgets made below are
  // affected.
  a.gauge->removeSelf();
  for (const char* path : {"ui.room.labelRound", "ui.room.labelQuestion"}) {
    const std::string error = morvane::testing::errorOf([&] { a.make<eng::Group>(path); });
    // substr(3) drops the leading "ui.", so the message has to contain "room.labelRound" or
    // "room.labelQuestion". An empty message, meaning no error, fails as well.
    EXPECT_NE(error.find(std::string(path).substr(3)), std::string::npos) << error;
  }
}

}  // namespace
