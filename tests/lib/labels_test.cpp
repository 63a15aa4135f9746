#include <gtest/gtest.h>

#include "lib/ui/_LABEL.hpp"
#include "lib/ui_core.hpp"
#include "tests/lib/ui_support.hpp"

namespace {

using namespace morvane;

struct Labels : ::testing::Test {
  morvane::testing::UiRuntime ui;
  double base = getFontSize();
  static eng::Color fill(const eng::DisplayObject& o) { return o.fill().color; }
};

TEST_F(Labels, PlainLabelSizesAndOptions) {
  auto l = LABEL({.text = "題目", .width = 120, .align = "left", .color = "#ffc", .set = {.height = 99, .x = 3, .id = "q"}});
  EXPECT_EQ(l->fontSize(), base + 1);
  EXPECT_EQ(l->wrapWidth(), 120);
  EXPECT_EQ(l->align(), eng::TextAlign::Left);
  EXPECT_EQ(fill(*l), (eng::Color{1, 1, 0.8, 1}));
  EXPECT_EQ(l->x(), 3);
  EXPECT_EQ(field(*ui.scene, "q"), l);
  l->setFontSize("-2");
  EXPECT_EQ(l->fontSize(), base - 2);
  l->setFontSize(30);
  EXPECT_EQ(l->fontSize(), 30);
  l->setColor({0, 0, 255});
  EXPECT_EQ(fill(*l), (eng::Color{0, 0, 1, 1}));
  l->setText("新");
  EXPECT_EQ(l->text(), "新");
  auto data = std::dynamic_pointer_cast<Label>(makeWidget("_LABEL", Json{{"text", 5}, {"fontSize", "12"}, {"w", "80"}}));
  ASSERT_TRUE(data);
  EXPECT_EQ(data->text(), "5");
  EXPECT_EQ(data->fontSize(), 12);
  EXPECT_EQ(data->wrapWidth(), 80);
}

TEST_F(Labels, GlowColoursByName) {
  struct Case {
    std::optional<std::string> name;
    int index;
    eng::Color text;
  };
  const Case cases[] = {{"red", 1, {1, 0.96, 0.95, 1}},    {"green", 2, {0.97, 1, 0.97, 1}},
                        {"blue", 3, {0.9, 0.97, 0.95, 1}}, {"purple", 4, {1, 0.98, 1, 1}},
                        {"yellow", 5, {1, 1, 0.95, 1}},    {"orange", 1, {1, 1, 1, 1}},
                        {std::nullopt, 1, {1, 1, 1, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.value_or("(none)"));
    auto l = GLOW_LABEL({.text = "Glow", .glowColor = c.name});
    ASSERT_TRUE(l->snapshot());
    EXPECT_EQ(l->opt().color, c.text);
    EXPECT_EQ(l->opt().fontSize, base + 4);
    const auto& fx = l->snapshot()->fill().effect;
    ASSERT_TRUE(fx);
    EXPECT_EQ(fx->name, "glow_text");
    EXPECT_EQ(fx->param("glowColor"), c.index);
    EXPECT_EQ(fx->param("size"), base + 4);
    EXPECT_EQ(fx->param("width"), l->snapshot()->width());
    EXPECT_EQ(fx->param("height"), l->snapshot()->height());
  }
}

TEST_F(Labels, EffectLabelSnapshotFollowsTheText) {
  auto l = GLOW_LABEL({.text = "", .glowColor = "green", .set = {.anchor = eng::Point{0, 0.5}}});
  EXPECT_FALSE(l->snapshot());
  l->repaint();  // nothing to repaint
  EXPECT_EQ(l->childCount(), 0);
  l->setText("ABC");
  auto snap = l->snapshot();
  ASSERT_TRUE(snap);
  ASSERT_EQ(snap->group()->childCount(), 1);
  const auto& text = *snap->group()->child(1);
  EXPECT_EQ(snap->width(), text.width());  // exactly the text's box
  EXPECT_EQ(snap->height(), text.height());
  EXPECT_EQ(snap->anchorX(), 0);
  EXPECT_EQ(text.fill().color, (eng::Color{0.97, 1, 0.97, 1}));
  l->setGlowColor("purple");
  EXPECT_EQ(l->snapshot(), snap);  // repainted, not rebuilt
  EXPECT_EQ(snap->fill().effect->param("glowColor"), 4);
  l->setGlowColor(std::nullopt);
  EXPECT_EQ(snap->fill().effect->param("glowColor"), 4);
  l->setColor(ColorValue{});
  EXPECT_EQ(l->snapshot(), snap);
  l->setColor("#f00");
  EXPECT_NE(l->snapshot(), snap);
  EXPECT_TRUE(snap->isRemoved());
  EXPECT_EQ(l->childCount(), 1);

  auto o = OUTLINE_LABEL({.text = "Out"});
  EXPECT_EQ(o->snapshot()->fill().effect->name, "outline_text");
  EXPECT_EQ(o->opt().color, (eng::Color{1, 1, 1, 1}));
  EXPECT_FALSE(o->snapshot()->fill().effect->params.contains("glowColor"));
}

// Built inside a scene's handler the label repaints on every resume; built where no scene is found
// it says so and is left alone by resumes.
TEST_F(Labels, ResumeRepaintsAndNoSceneFound) {
  std::shared_ptr<EffectLabel> inScene, empty;
  ui.sb.scene("lab", [&](Scene& s) {
    s.on("onCreate", [&](Scene&) {
      inScene = GLOW_LABEL({.text = "Hi"});
      empty = GLOW_LABEL({});
    });
  });
  ui.sb.board.gotoScene("t.lab");
  ui.sb.settle();
  ASSERT_TRUE(inScene);
  ui.sb.rt.log.clear();
  auto loose = GLOW_LABEL({.text = "Loose"});
  EXPECT_EQ(ui.sb.rt.log, std::vector<std::string>{"[_GLOW_LABEL]\tno scene found: not repainted on resume"});
  const auto before = inScene->snapshot()->invalidations();
  const auto looseBefore = loose->snapshot()->invalidations();
  ui.sb.driver.suspend();
  ui.sb.driver.resume();
  ui.sb.rt.engine.step();
  EXPECT_GT(inScene->snapshot()->invalidations(), before);
  EXPECT_EQ(loose->snapshot()->invalidations(), looseBefore);
  EXPECT_FALSE(empty->snapshot());  // survives a resume without text
  empty->setText("Now");
  EXPECT_TRUE(empty->snapshot());

  // Removed, the label drops its subscription.
  ScenePtr lab = ui.sb.board.getScene("t.lab");
  ASSERT_TRUE(lab->autoTrigger);
  EXPECT_EQ((*lab->autoTrigger)["onResume"].size(), 2u);
  inScene->removeSelf();
  EXPECT_EQ((*lab->autoTrigger)["onResume"].size(), 1u);
}

TEST_F(Labels, ShadowSpacingBitmapAndMoney) {
  auto s = SHADOW_LABEL({.text = "影", .set = {.x = 10}});
  ASSERT_EQ(s->childCount(), 2);
  EXPECT_EQ(s->child(1), s->shadow);
  EXPECT_EQ(s->shadow->y(), 1);
  EXPECT_EQ(s->label->fontSize(), base + 1);
  EXPECT_EQ(fill(*s->shadow), (eng::Color{0, 0, 0, 50.0 / 255}));
  EXPECT_EQ(fill(*s->label), (eng::Color{1, 1, 1, 1}));
  s->setText("新");
  EXPECT_EQ(s->shadow->text(), "新");
  s->setFontSize(20);
  EXPECT_EQ(s->shadow->fontSize(), 20);
  s->setColor("#000");
  EXPECT_EQ(fill(*s->shadow), (eng::Color{0, 0, 0, 50.0 / 255}));

  auto sp = SPACING_LABEL({.text = "一二三四五", .fontSize = 16, .spacing = 4, .col = 2});
  ASSERT_EQ(sp->childCount(), 5);
  const double xs[] = {-10, 10, -10, 10, -10}, ys[] = {0, 0, 20, 20, 40};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(sp->child(i + 1)->x(), xs[i]) << i;
    EXPECT_EQ(sp->child(i + 1)->y(), ys[i]) << i;
  }
  sp->setText("ab");
  sp->setText("xyz");
  EXPECT_EQ(sp->childCount(), 3);
  EXPECT_EQ(std::dynamic_pointer_cast<eng::Text>(sp->child(1))->text(), "x");
  auto shaded = SPACING_LABEL({.text = "ab", .shadow = true});
  EXPECT_EQ(shaded->childCount(), 4);

  auto b = BITMAP_LABEL({.text = "@123", .font = "number", .color = "#f00", .set = {.xy = eng::Point{5, 6}}});
  EXPECT_EQ(b->x(), 5);
  EXPECT_EQ(b->y(), 6);
  EXPECT_EQ(b->size(), 16);
  EXPECT_EQ(fill(*b), (eng::Color{1, 0, 0, 1}));

  auto m = MONEY_LABEL({.text = "1,990"});
  ASSERT_EQ(m->childCount(), 2);
  EXPECT_EQ(m->prefix->text(), "NT");
  const double S = base + 5;
  EXPECT_EQ(m->prefix->fontSize(), S - 3);
  EXPECT_EQ(m->amount->fontSize(), S);
  const double pw = m->prefix->width(), aw = m->amount->width(), total = pw + aw + 3;
  EXPECT_DOUBLE_EQ(m->amount->x(), (total - aw) / 2);
  EXPECT_DOUBLE_EQ(m->prefix->x(), (pw - total) / 2);
  EXPECT_DOUBLE_EQ(m->prefix->y(), (m->amount->height() - m->prefix->height()) / 4);
  EXPECT_LT(m->prefix->x(), m->amount->x());
}

}  // namespace
