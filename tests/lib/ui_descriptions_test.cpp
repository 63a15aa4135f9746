#include <gtest/gtest.h>

#include "engine/display/shapes.hpp"
#include "engine/display/text.hpp"
#include "engine/particles/particles.hpp"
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

TEST(UiDescriptions, OneDescriptionOrAListOfOneBuildTheSame) {
  KitRuntime r;
  eng::Group& root = *r.board.root;
  const int before = root.childCount();
  const Json one = {{"t", "_ROUND_RECT"}, {"w", 40}, {"h", 20}, {"x", 3}};
  auto a = toui(&root, one);
  auto b = toui(&root, Json::array({one}));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(root.childCount(), before + 2);
  for (const auto& o : {a, b}) {
    EXPECT_EQ(o->kind(), eng::DisplayKind::RoundedRect);
    EXPECT_EQ(o->width(), 40);
    EXPECT_EQ(o->height(), 20);
    EXPECT_EQ(o->x(), 3);
    EXPECT_EQ(o->parent(), &root);
  }
  // `wh` gives both sizes; a list that is no keyword leaves the constructor's own size
  EXPECT_EQ(toui(&root, {{"type", "_RECT"}, {"wh", 12}})->height(), 12);
  EXPECT_EQ(toui(&root, {{"t", "_CIRCLE"}, {"w", {"_NOPE"}}, {"radius", 7}})->width(), 14);
  // a JSON text is decoded first; one that does not parse builds nothing
  auto fromText = toui(&root, R"([{"t": "_RECT", "w": 9, "h": 4}])");
  ASSERT_TRUE(fromText);
  EXPECT_EQ(fromText->width(), 9);
  const int now = root.childCount();
  EXPECT_EQ(toui(&root, "[{\"t\": \"_RECT\""), nullptr);
  EXPECT_EQ(toui(&root, Json()), nullptr);
  EXPECT_EQ(toui(&root, {{"w", 3}}), nullptr);  // no type: skipped
  EXPECT_EQ(root.childCount(), now);
  EXPECT_EQ(errorOf([&] { toui(&root, {{"t", "_SPACING_LABEL"}}); }), "[toui] not a description type: _SPACING_LABEL");
  // a display object is moved into the parent and returned as it is
  auto moved = std::make_shared<eng::Rect>(1, 1);
  auto other = std::make_shared<eng::Group>();
  other->insert(moved);
  EXPECT_EQ(toui(&root, moved), moved);
  EXPECT_EQ(moved->parent(), &root);
}

TEST(UiDescriptions, GroupsBuildTheirChildrenAndGiveBackTheLast) {
  KitRuntime r;
  eng::Group& root = *r.board.root;
  const Json group = {{"t", "_GROUP"}, {"x", 10}, {"id", "tag"},
                      {"1", Json::array({{{"t", "_RECT"}, {"w", 5}}, {{"t", "_LABEL"}, {"text", "推薦！"}}})}};
  const int before = root.childCount();
  EXPECT_EQ(toui(&root, group), nullptr);  // alone it is read as its own list, and builds nothing
  EXPECT_EQ(root.childCount(), before);

  auto last = toui(&root, Json::array({group}));
  ASSERT_TRUE(last);
  EXPECT_EQ(last->kind(), eng::DisplayKind::Text);  // what its children returned, not the group
  auto* built = last->parent();
  ASSERT_TRUE(built);
  EXPECT_EQ(built->parent(), &root);
  EXPECT_EQ(built->x(), 10);
  EXPECT_EQ(built->childCount(), 2);
  EXPECT_EQ(field(root, "tag").get(), built);
  EXPECT_EQ(toui(&root, Json::array({{{"t", "_GROUP"}}})), nullptr);  // no children: nothing
  // containers take their children the same way, clipped to their box
  auto inBox = toui(&root, Json::array({{{"t", "_CONTAINER"}, {"w", 30}, {"h", 10},
                                          {"1", Json::array({{{"t", "_RECT"}, {"w", 100}}})}}}));
  ASSERT_TRUE(inBox);
  EXPECT_EQ(inBox->parent()->kind(), eng::DisplayKind::Container);
}

TEST(UiDescriptions, StylesVariablesAndExtension) {
  KitRuntime r;
  eng::Group& root = *r.board.root;
  const Json styles = {{"name", {{"t", "_LABEL"}, {"x", {"_LEFT", 40}}, {"text", {"_VAR", "name"}}, {"fontSize", "+2"}}},
                       {"bg", {{"t", "_ROUND_RECT"}, {"w", {"_VAR", "width"}}, {"h", 50}, {"corner", 3}}},
                       {"tag", {{"t", "_RECT"}, {"x", {"_VAR", "tag_x", 0}}, {"y", -18}}}};
  EXPECT_EQ(errorOf([&] { toui(&root, {{"s", "name"}}, nullptr, styles); }), "missing _VAR: name");
  VAR("name", "一袋金幣");
  VAR("width", 270);
  auto label = std::dynamic_pointer_cast<eng::Text>(toui(&root, {{"s", "name"}, {"x", 7}}));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->x(), 7);  // its own x; every other key from the style
  EXPECT_EQ(label->text(), "一袋金幣");
  EXPECT_EQ(label->fontSize(), getFontSize("+2"));
  EXPECT_EQ(toui(&root, {{"s", "name"}})->x(), LEFT(40));
  EXPECT_EQ(toui(&root, {{"s", "bg"}})->width(), 270);
  EXPECT_EQ(toui(&root, {{"style", "tag"}})->x(), 0);  // tag_x unset: the default
  VAR("tag_x", 80);
  EXPECT_EQ(toui(&root, {{"s", "tag"}})->x(), 80);
  EXPECT_EQ(toui(&root, {{"s", "nope"}, {"t", "_RECT"}, {"w", 4}})->width(), 4);  // an unknown style is ignored
  // the extension is merged over every top-level description, and wins
  auto rows = Json::array({{{"s", "tag"}}, {{"s", "bg"}}});
  auto lastRow = toui(&root, rows, {{"y", 33}});
  EXPECT_EQ(lastRow->y(), 33);
  EXPECT_EQ(STYLE().size(), 3u);
  CLEAR_STYLE();
  CLEAR_VAR();
  EXPECT_TRUE(STYLE().empty());
  EXPECT_EQ(toui(&root, {{"s", "bg"}}), nullptr);  // no style, no type
}

TEST(UiDescriptions, EmitterDescriptionsAttachTheirParticle) {
  KitRuntime r;
  const std::vector<std::string> names = widgetKit().names();
  const auto glow = std::find(names.begin(), names.end(), "_GLOW_LABEL");
  ASSERT_NE(glow, names.end());
  EXPECT_EQ(*(glow + 1), "_EMITTER");  // in the kit's order, after the effect labels
  eng::Fx::registerType("shop_sparkle", {.life = 1e6});
  auto made = std::dynamic_pointer_cast<EmitterWidget>(
      toui(r.board.root.get(), {{"t", "_EMITTER"}, {"x", 5}, {"particle", {{"name", "shop_sparkle"}, {"rate", "2"}, {"delay", 50}}}}));
  ASSERT_TRUE(made);
  EXPECT_EQ(made->x(), 5);
  ASSERT_EQ(made->typeRecords.size(), 1u);
  EXPECT_EQ(made->typeRecords[0]["rate"], 2);
  EXPECT_EQ(made->parent(), r.board.root.get());
}

}  // namespace
