#include <gtest/gtest.h>

#include "engine/display/shapes.hpp"
#include "lib/_R.hpp"
#include "lib/ui/_EMITTER.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "tests/harness/error_text.hpp"
#include "tests/lib/storyboard_support.hpp"
#include "tests/lib/ui_support.hpp"

namespace {

using namespace morvane;
using morvane::testing::errorOf;
using morvane::testing::StoryboardRuntime;

// Widgets are built on the scene manager's root unless a test says otherwise.
struct KitRuntime : morvane::testing::UiRuntime {
  Storyboard& board = sb.board;
  KitRuntime() { board.activeScene = nullptr; }
};

TEST(UiDescriptions, ValuesTable) {
  KitRuntime r;
  VAR("width", 270);
  VAR("tag_x", 12);
  VAR("zero", 0);
  VAR("off", false);
  VAR("text", "NT$30");
  struct Case {
    Json value;
    std::optional<Json> expected;
  };
  const std::vector<Case> cases = {
      {5, Json(5)},
      {"abc", Json("abc")},
      {Json::array({"_W"}), Json(W())},
      {Json::array({"_H"}), Json(H())},
      {Json::array({"_LEFT", 40}), Json(LEFT(40))},
      {Json::array({"_RIGHT", 70}), Json(RIGHT(70))},
      {Json::array({"_TOP", 3}), Json(TOP(3))},
      {Json::array({"_BOTTOM", "3"}), Json(BOTTOM(3))},
      {Json::array({"_VAR", "width"}), Json(270)},
      {Json::array({"_VAR", "text"}), Json("NT$30")},
      {Json::array({"_VAR", "zero"}), Json(0)},  // 0 counts as set
      {Json::array({"_VAR", "tag_x", 0}), Json(12)},
      {Json::array({"_VAR", "tag_x", "3"}), Json(15)},
      {Json::array({"_VAR", "unset", 0}), Json(0)},
      {Json::array({"_VAR", "off", 7}), Json(7)},  // false counts as unset
      {Json::array({"_X", 1}), std::nullopt},
      {Json::array({1, 2}), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(translateVars(c.value), c.expected) << c.value.dump();
  EXPECT_EQ(errorOf([] { translateVars(Json::array({"_VAR", "price"})); }), "missing _VAR: price");
  EXPECT_EQ(errorOf([] { translateVars(Json::array({"_VAR", "off"})); }), "missing _VAR: off");
  CLEAR_VAR();
  EXPECT_EQ(translateVars(Json::array({"_VAR", "width", 1})), Json(1));
}

// A UI module with state of its own that lives as long as the module stays loaded.
void registerGear() {
  registerModule("src.ui.gear", [] {
    auto made = std::make_shared<int>(0);
    return std::any(UiConstructor([made](UiRecord& record) -> eng::DisplayPtr {
      ++*made;
      auto rect = std::make_shared<eng::Rect>(record.options.value("size", 10.0), 10);
      objectData(*rect).value = *made;
      return rect;
    }));
  });
}

TEST(UiDescriptions, ModulesLoadOnceUntilReleased) {
  KitRuntime r;
  registerGear();
  auto count = [](const eng::DisplayPtr& o) { return objectData(*o).value.get<int>(); };
  auto a = UI({.options = {{"path", "ui.gear"}, {"size", 30}, {"x", 5}, {"id", "gear"}}});
  EXPECT_EQ(count(a), 1);
  EXPECT_EQ(a->width(), 30);  // the module read its option ...
  EXPECT_EQ(a->x(), 5);       // ... and `set` applied the whole record
  EXPECT_EQ(a->parent(), r.board.root.get());
  EXPECT_EQ(field(*r.board.root, "gear"), a);
  EXPECT_EQ(count(UI({.options = {{"src", "src.ui.gear"}}})), 2);  // module state survives
  releaseUI("ui.gear");
  EXPECT_EQ(count(UI({.options = {{"path", "ui.gear"}}})), 1);  // afresh
  releaseUI("src.ui.gear");  // a full name releases it too
  EXPECT_EQ(count(UI({.options = {{"path", "ui.gear"}}})), 1);
  EXPECT_EQ(errorOf([] { UI({.options = {{"size", 1}}}); }), "missing parameter:path of _UI call");
}

TEST(UiDescriptions, ModuleBuiltInOnCreateGoesIntoTheScene) {
  KitRuntime r;
  registerGear();
  r.sb.scene("room", [](Scene& s) {
    s.on("onCreate", [](Scene&) { UI({.options = {{"path", "ui.gear"}, {"id", "clock"}}}); });
  });
  r.board.gotoScene("t.room");
  r.sb.settle();
  ScenePtr room = r.board.getScene("t.room");
  ASSERT_TRUE(room);
  auto clock = field(*room, "clock");
  ASSERT_TRUE(clock);
  EXPECT_EQ(clock->parent(), room.get());
}

}  // namespace
