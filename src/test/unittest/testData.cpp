// "src.test.unittest.testData": the game's data tables load under their names and globals, with
// their first rows and codes where they are.
#include "lib/_DS.hpp"
#include "lib/vantleEx.hpp"
#include "src/test/unittest/modules.hpp"

namespace morvane::unittest {

namespace {

DS& ds() { return *findGlobal<DS>("_DS"); }

// Loads the set afresh and checks its global and its first row; the set is dropped again.
void setUp(const std::string& name, const std::string& global, int times = 1) {
  for (int i = 0; i < times; ++i) {
    ds().remove(name);
    DataSource& set = ds().load(name);
    assert_(!set.data.empty() && set.data.front()->id == 1, name + ": the first row has id 1");
    if (!global.empty()) assert_(ds().published(global) != nullptr, name + ": " + global + " published");
    ds().remove(name);
    if (!global.empty()) assert_(ds().published(global) == nullptr, name + ": " + global + " unset");
  }
}

void codes(const std::string& name, const std::vector<const char*>& inOrder) {
  ds().load(name);
  for (std::size_t i = 0; i < inOrder.size(); ++i) {
    const RowPtr row = ds().find(name, inOrder[i]);
    assert_(row && row->id == static_cast<int>(i) + 1, name + ": " + inOrder[i] + " at " + std::to_string(i + 1));
  }
}

void test_c1(SelfTestModule&) {
  setUp("c1", "_C1");
  codes("c1", {"science", "social science", "arts", "trends", "entertainment", "lifestyle"});
  TEST_SUCCESS();
}

// The second category level is the skill set, published as `_C2`.
void test_c2(SelfTestModule&) {
  setUp("skill", "_C2");
  codes("skill", {"math", "physics", "chemistry", "astronomy", "biology", "science"});
  TEST_SUCCESS();
}

void test_avatar(SelfTestModule&) {
  setUp("avatar", "_AVATAR", 2);
  assert_(ds().load("avatar").data.front()->code == "giveup", "the first avatar");
  TEST_SUCCESS();
}

void test_safe(SelfTestModule&) {
  setUp("safe", "_SAFE");
  TEST_SUCCESS();
}

void test_article(SelfTestModule&) {
  ds().load("article");
  assert_(!ds().getAll("article").empty(), "article read through getAll");
  TEST_SUCCESS();
}

void test_stage(SelfTestModule&) {
  setUp("stage", "_STAGE", 2);
  assert_(ds().load("stage").data.front()->code == "taipei", "the first stage");
  TEST_SUCCESS();
}

}  // namespace

std::shared_ptr<SelfTestModule> makeTestData() {
  auto m = std::make_shared<SelfTestModule>("src.test.unittest.testData");
  m->check("test_c1", test_c1);
  m->check("test_c2", test_c2);
  m->check("test_avatar", test_avatar);
  m->check("test_safe", test_safe);
  m->check("test_article", test_article);
  m->check("test_stage", test_stage);
  return m;
}

}  // namespace morvane::unittest
