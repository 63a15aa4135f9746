// The dialog tab bar: its tabs by tutorial flag, the switch to another dialog (the owner removed
// 350 ms later, the shop never remembered), the active tab doing nothing, and the badges.
#include <gtest/gtest.h>

#include "lib/display.hpp"
#include "lib/ui/_LABEL.hpp"
#include "src/_USER.hpp"
#include "src/ext/_BADGE.hpp"
#include "src/ui/dialogNavigator.hpp"
#include "tests/src/ui/widget_world.hpp"

namespace {

using namespace morvane;

// The world is declared before the user because the user is loaded from its dataset, and members
// are built in that order. The constructor then resets the user, so that no flags carry over from
// an earlier test.
class DialogNavigatorTest : public ::testing::Test {
 protected:
  morvane::testing::WidgetWorld w;
  User& user = loadUser(*w.ds);
  std::vector<std::string> opened;  // dialogs shown, with their isQuickShow
  int beforeQuick = 0;
  std::map<std::string, std::shared_ptr<DialogNavigator>> navs;

  DialogNavigatorTest() {
    user.reset();
    // The four dialogs (tests-only scenes under the real names): each holds a tab bar with its own
    // name as the value.
    for (const char* name : {"shop", "skillList", "itemList", "safeList"}) {
      // The id is captured by value because the scene is built and its handlers run long after
      // this loop turn has ended.
      const std::string id = std::string("dialog.") + name;
      registerSceneModule("src." + id, [this, id, name] {
        ScenePtr s = w.sb.board.newScene();
        s->isAutoRemove = true;
        s->on("beforeEnter", [this, id](Scene&, const SceneParams& p) {
          // A dialog opened without data may have no JSON object here, and value() throws on
          // anything else, so the type is tested first. The suffix " quick" lets one string show
          // both which dialog opened and how.
          opened.push_back(id + (p.data.is_object() && p.data.value("isQuickShow", false) ? " quick" : ""));
        });
        // One counter serves all four dialogs, so it tells how often a switch was announced but
        // not by which dialog.
        s->on("beforeQuickNavigate", [this](Scene&) { ++beforeQuick; });
        auto box = std::make_shared<eng::Group>();
        s->insert(box);
        navs[name] = w.make<DialogNavigator>("ui.dialogNavigator", Json{{"value", name}}, box.get());
        return s;
      });
    }
  }
  // All three flags are set to 0 first, so each call describes the complete state and nothing
  // remains from the case before.
  void flags(std::initializer_list<const char*> done) {
    for (const char* f : {"tutorSkill", "tutorItem", "tutorSafe"}) user.data().flag[f] = 0;
    for (const char* f : done) user.data().flag[f] = 1;
  }
  // The values come in the order of the tabs, so comparing them checks the order as well as the
  // selection.
  static std::vector<std::string> values(const DialogNavigator& n) {
    std::vector<std::string> out;
    for (const auto& t : n.tab->tabs) out.push_back(t->tabValue.get<std::string>());
    return out;
  }
  bool loaded(const std::string& id) const { return w.sb.board.getScene(id) != nullptr; }
};

// The shop needs no flag, and a bar with the shop alone stays hidden. The third case names its
// flags in reverse, safe before skill, to show that the tab order does not depend on them.
TEST_F(DialogNavigatorTest, TabsFollowTheTutorialFlags) {
  const struct {
    std::initializer_list<const char*> done;
    std::vector<std::string> tabs;
    bool visible;
  } cases[] = {
      {{}, {"shop"}, false},
      {{"tutorItem"}, {"shop", "itemList"}, true},
      {{"tutorSafe", "tutorSkill"}, {"shop", "skillList", "safeList"}, true},
      {{"tutorSkill", "tutorItem", "tutorSafe"}, {"shop", "skillList", "itemList", "safeList"}, true},
  };
  for (const auto& c : cases) {
    flags(c.done);
    auto nav = w.make<DialogNavigator>("ui.dialogNavigator", Json{{"value", "shop"}});
    EXPECT_EQ(values(*nav), c.tabs);
    EXPECT_EQ(nav->isVisible(), c.visible);
    EXPECT_DOUBLE_EQ(nav->y(), 146);
    EXPECT_EQ(nav->tab->activeValue, "shop");
    nav->removeSelf();
  }
}

TEST_F(DialogNavigatorTest, ATabOpensItsDialogInPlaceAndTheShopIsNeverRemembered) {
  flags({"tutorSkill", "tutorItem", "tutorSafe"});
  w.sb.board.showOverlay("dialog.shop");
  w.sb.settle();
  // Opening the shop has already added an entry, and only what the tabs open should be counted.
  opened.clear();

  // The active tab does nothing.
  EXPECT_TRUE(w.sb.driver.tap("'src.dialog.shop'.shop"));
  // Gives a delayed click action time to run, so the empty list really means that the active tab
  // does nothing.
  w.sb.settle();
  EXPECT_TRUE(opened.empty());
  EXPECT_FALSE(TMP().contains("activeDialogNavigatorValue"));

  EXPECT_TRUE(w.sb.driver.tap("'src.dialog.shop'.skillList"));
  EXPECT_TRUE(w.played("click_3"));
  // The value is stored only when the button's action runs, so the times below count from this
  // moment.
  ASSERT_TRUE(w.sb.stepUntil([] { return TMP().contains("activeDialogNavigatorValue"); }, 30));  // the button's click delay
  EXPECT_EQ(TMP().value("activeDialogNavigatorValue", ""), "skillList");
  EXPECT_EQ(beforeQuick, 1);
  w.sb.driver.advance(300);
  EXPECT_TRUE(loaded("dialog.shop")) << "the two overlap briefly";
  // Together 400 ms since the switch: the check at 300 lies before the removal at 350, and this
  // one after it.
  w.sb.driver.advance(100);
  EXPECT_FALSE(loaded("dialog.shop"));
  EXPECT_EQ(opened, std::vector<std::string>{"dialog.skillList quick"});

  // Back to the shop: the remembered dialog stays the knowledge one.
  w.sb.settle();
  EXPECT_TRUE(w.sb.driver.tap("'src.dialog.skillList'.shop"));
  w.sb.settle();
  // The shop has been opened again, yet the stored value is still the one from the earlier switch.
  EXPECT_EQ(TMP().value("activeDialogNavigatorValue", ""), "skillList");
  EXPECT_TRUE(loaded("dialog.shop"));
  EXPECT_FALSE(loaded("dialog.skillList"));
}

TEST_F(DialogNavigatorTest, BadgesShowTheNewItemAndSkillCounts) {
  flags({"tutorSkill", "tutorItem"});
  // Added before the bar is made, so the first badges come from its construction. The later
  // changes to the counts are followed by updateBadge().
  for (int id : {1, 2, 3}) BADGE().add("item", id);
  auto nav = w.make<DialogNavigator>("ui.dialogNavigator", Json{{"value", "shop"}});
  // Reads the last child of the badge group as its label. A tab without a badge gives "", the same
  // as a tab that does not exist.
  auto badgeText = [&](const char* tab) -> std::string {
    for (const auto& t : nav->tab->tabs)
      if (t->tabValue == tab)
        if (eng::DisplayPtr b = field(*t, "badge"))
          if (auto* g = dynamic_cast<eng::Group*>(b.get()))
            if (auto* label = dynamic_cast<BitmapLabel*>(g->child(g->childCount()).get())) return label->text();
    return "";
  };
  EXPECT_EQ(badgeText("itemList"), "3");
  EXPECT_EQ(badgeText("skillList"), "");
  BADGE().add("skill", 7);
  // A count of zero must take the badge away, not show a 0.
  BADGE().reset("item");
  nav->updateBadge();
  EXPECT_EQ(badgeText("itemList"), "");
  EXPECT_EQ(badgeText("skillList"), "1");
  // Run again with unchanged counts: if the old badge were not removed, the skill tab would now
  // hold two. The children are counted by id because the badge field gives only a single object.
  nav->updateBadge();
  int badges = 0;
  for (const auto& t : nav->tab->tabs)
    for (int i = 1; i <= t->childCount(); ++i) badges += t->child(i)->id() == "badge";
  EXPECT_EQ(badges, 1) << "a badge replaces the one before";
}

}  // namespace
