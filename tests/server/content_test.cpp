// The local server's written content: the size and spread of the question bank, and the recorded
// opponents' looks.
#include "tests/server/http.hpp"

#include <fstream>
#include <map>
#include <set>

namespace morvane::test {
namespace {

const std::string kContent = server::defaultContentDir();

// Thirty questions a subject, at least six at each of the four levels, so a player goes through
// a whole city without meeting a question twice.
TEST(Content, EverySubjectHoldsThirtyQuestionsWithSixAtEachLevel) {
  const auto categories = server::loadCategories(kContent);
  const server::QuestionBank bank(kContent + "/qdb/zh_tw_2", categories);
  std::map<std::string, std::array<int, 4>> perSubject;
  for (const server::Question& q : bank.all()) perSubject[q.c1 + "/" + q.c2][q.lv - 1] += 1;
  EXPECT_GE(bank.all().size(), 1080u);
  std::size_t filled = 0;
  for (const auto& category : categories) {
    for (const std::string& subject : category.subjects) {
      const std::array<int, 4> levels = perSubject[category.name + "/" + subject];
      EXPECT_GE(levels[0] + levels[1] + levels[2] + levels[3], 30) << category.name << "/" << subject;
      for (int lv = 0; lv < 4; ++lv) EXPECT_GE(levels[lv], 6) << category.name << "/" << subject << " level " << lv + 1;
      ++filled;
    }
  }
  EXPECT_EQ(filled, 36u) << "six categories of six subjects";
}

std::string trimmed(const std::string& text) {
  const std::size_t from = text.find_first_not_of(' '), to = text.find_last_not_of(' ');
  return from == std::string::npos ? "" : text.substr(from, to - from + 1);
}

// No question is asked twice, and each offers four different, non-empty options as the player
// sees them (trimmed).
TEST(Content, NoQuestionRepeatsAndEveryOptionDiffers) {
  const server::QuestionBank bank(kContent + "/qdb/zh_tw_2", server::loadCategories(kContent));
  std::map<std::string, int> seen;
  for (const server::Question& q : bank.all()) {
    const auto [at, added] = seen.emplace(trimmed(q.q), q.id);
    EXPECT_TRUE(added) << q.id << " repeats " << at->second << ": " << q.q;
    std::set<std::string> options;
    for (const std::string& o : q.o) {
      EXPECT_FALSE(trimmed(o).empty()) << q.id;
      options.insert(trimmed(o));
    }
    EXPECT_EQ(options.size(), 4u) << q.id << ": " << q.q;
  }
}

// Recorded opponents wear avatars of the sellable bosses (rows 11 to 91 without the deities, which
// no player can wear), of their own gender: 1 a male row, 2 a row without gender.
TEST(Content, RecordedOpponentsWearSellableBossAvatarsOfTheirGender) {
  std::ifstream avatarFile(std::string(MORVANE_RES_DIR) + "/src/data/avatar.json");
  const Json avatars = Json::parse(avatarFile);
  std::map<std::string, int> bossGender;
  for (std::size_t i = 10; i < avatars.size() && i < 91; ++i)
    if (avatars[i].contains("price")) bossGender[avatars[i].value("code", "")] = avatars[i].value("gender", 0);
  ASSERT_EQ(bossGender.size(), 64u);

  std::ifstream seedFile(kContent + "/seed.json");
  const Json opponents = Json::parse(seedFile).at("opponents");
  std::set<std::string> worn;
  for (const Json& o : opponents) {
    const std::string avatar = o.value("avatar", "");
    ASSERT_TRUE(bossGender.count(avatar)) << o.value("uid", "") << ": " << avatar;
    EXPECT_EQ(bossGender[avatar], o.value("gender", 0) == 1 ? 1 : 0) << avatar;
    worn.insert(avatar);
  }
  EXPECT_GE(opponents.size(), 10u);
  EXPECT_EQ(worn.size(), opponents.size());
}

}  // namespace
}  // namespace morvane::test
