// The local server's written content: the size and spread of the question bank, no fact asked twice,
// and the recorded opponents' looks.
#include "engine/text/utf8.hpp"
#include "tests/server/http.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <vector>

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

bool isPunctuation(char32_t c) {
  if (c < 0x80) return !std::isalnum(static_cast<int>(c));
  return (c >= 0x2000 && c <= 0x303F) || c == 0x30FB || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF01 && c <= 0xFF0F) ||
         (c >= 0xFF1A && c <= 0xFF20) || (c >= 0xFF3B && c <= 0xFF40) || (c >= 0xFF5B && c <= 0xFF65);
}

std::set<char32_t> charactersOf(const std::string& text) {
  std::set<char32_t> out;
  for (char32_t c : eng::utf8::codepoints(text))
    if (!isPunctuation(c)) out.insert(c);
  return out;
}

// The same fact is not asked twice, in one subject or across subjects: no two questions share their
// answer and most of their wording. Wording is compared on the characters that tell a question
// apart; the frame every question is built from (哪、一、個、是、什、麼 …), any character found in more
// than 3% of the bank, is left out. A pair is a repeat when at least four such characters, and at
// least 60% of the shorter question's, are shared.
TEST(Content, NoFactIsAskedTwice) {
  const server::QuestionBank bank(kContent + "/qdb/zh_tw_2", server::loadCategories(kContent));
  const std::vector<server::Question>& all = bank.all();
  std::vector<std::set<char32_t>> chars;
  std::map<char32_t, std::size_t> questionsWith;
  for (const server::Question& q : all) {
    chars.push_back(charactersOf(q.q));
    for (char32_t c : chars.back()) ++questionsWith[c];
  }
  const std::size_t frame = all.size() * 3 / 100;
  for (auto& set : chars) std::erase_if(set, [&](char32_t c) { return questionsWith[c] > frame; });

  std::map<std::string, std::vector<std::size_t>> byAnswer;
  for (std::size_t i = 0; i < all.size(); ++i) byAnswer[trimmed(all[i].o[0])].push_back(i);
  int pairs = 0;
  for (const auto& [answer, indices] : byAnswer) {
    for (std::size_t x = 0; x < indices.size(); ++x) {
      for (std::size_t y = x + 1; y < indices.size(); ++y) {
        const server::Question &a = all[indices[x]], &b = all[indices[y]];
        const auto &ca = chars[indices[x]], &cb = chars[indices[y]];
        const std::size_t shared = static_cast<std::size_t>(
            std::count_if(ca.begin(), ca.end(), [&](char32_t c) { return cb.contains(c); }));
        const std::size_t shorter = std::min(ca.size(), cb.size());
        ++pairs;
        EXPECT_FALSE(shared >= 4 && shared * 10 >= shorter * 6)
            << a.c2 << " " << a.id << " 「" << a.q << "」 and " << b.c2 << " " << b.id << " 「" << b.q << "」 both answer "
            << answer << " with " << shared << " of " << shorter << " telling characters in common";
      }
    }
  }
  EXPECT_GT(pairs, 50) << "answers shared between questions are compared";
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
