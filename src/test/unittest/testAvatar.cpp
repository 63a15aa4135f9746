// "src.test.unittest.testAvatar": the boss screen and the versus intro of every quest of every
// stage, at double speed.
#include "lib/_APP.hpp"
#include "lib/_DS.hpp"
#include "lib/cowork.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/_USER.hpp"
#include "src/data/avatar.hpp"
#include "src/data/stage.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/test/unittest/dialog/fixtures.hpp"
#include "src/test/unittest/modules.hpp"
#include "src/ui/vs.hpp"

namespace morvane::unittest {

namespace {

void showBossAndVs(const data::StageRecord& stage, const data::QuestRecord& quest) {
  ps("[testAvatar] quest:", quest.code);
  auto avatar = rowAs<data::AvatarRecord>(USER().ds().find("avatar", quest.code));
  assert_(avatar != nullptr, "no avatar for the quest " + quest.code);

  ScenePtr boss = storyboard().showOverlay("dialog.showBoss", {.data = Json{{"stage", stage.code}, {"quest", quest.id}}});
  boss->wait("shown");
  WAIT(300);
  boss->hide();
  boss->wait("dead");

  auto fixture = std::dynamic_pointer_cast<WidgetFixture>(storyboard().showOverlay("test.unittest.dialog.testVs"));
  assert_(fixture != nullptr, "the versus fixture opens");
  fixture->wait("shown");
  assert_(fixture->vs != nullptr, "the fixture holds the versus intro");
  const VsPlayer player{.name = avatar->name, .fbid = "", .avatar = quest.code};
  fixture->vs->show({.user = player, .rival = player});
  fixture->vs->hide();
  WAIT(1000);
  fixture->hide();
  fixture->wait("dead");
}

void test_showBoss2(SelfTestModule&) {
  APP().speed = 2;
  // The versus intro reads the mode of the current match record.
  assert_(findGame() != nullptr, "a match record exists");
  for (const auto& stage : data::stages(USER().ds()))
    for (const auto& quest : stage->quest) showBossAndVs(*stage, *quest);
  APP().speed = 1;
  TEST_SUCCESS();
}

}  // namespace

std::shared_ptr<SelfTestModule> makeTestAvatar() {
  auto m = std::make_shared<SelfTestModule>("src.test.unittest.testAvatar");
  m->isTextBoxVisible = false;
  m->init = [](SelfTestModule&) { prepareScreenChecks("droid", true); };
  // A check that ends early leaves the speed factor where it set it; every later wait would run
  // twice as fast.
  m->cleanup = [](SelfTestModule&) { APP().speed = 1; };
  m->check("test_showBoss2", test_showBoss2);
  return m;
}

}  // namespace morvane::unittest
