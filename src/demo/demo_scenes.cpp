/*
 * Registers three small scenes with the scene manager and starts the first. The welcome scene
 * moves to the question scene on a timer, and the question scene opens the result overlay, handing
 * it one flag, `correct`, in the scene parameters. The helpers at the top build the text,
 * background and buttons these scenes share. start must load the runtime before it registers the
 * scenes, and goes to the first one last.
 */
#include "src/demo/demo_scenes.hpp"

#include <memory>

#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/text.hpp"
#include "engine/render/demo_scene.hpp"
#include "lib/_APP.hpp"
#include "lib/cowork.hpp"
#include "lib/display.hpp"
#include "lib/i18n.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"

namespace morvane::demo {

namespace {

// The text goes through the translation lookup, so callers pass the source text. x is left alone;
// `y` is relative to the parent.
std::shared_ptr<eng::Text> label(eng::Group& parent, const std::string& text, double size, double y,
                                 eng::Color color = {1, 1, 1, 1}) {
  auto t = std::make_shared<eng::Text>(eng::TextStyle{.text = morvane::_(text), .font = morvane::getFont(),
                                                      .size = size, .align = eng::TextAlign::Center});
  t->setColor(color);
  t->setY(y);
  parent.insert(t);
  return t;
}

std::shared_ptr<eng::Rect> backdrop(eng::Group& parent, eng::Color top, eng::Color bottom) {
  auto bg = std::make_shared<eng::Rect>(morvane::W(), morvane::H());
  bg->setFill(eng::Paint::linear({.color1 = top, .color2 = bottom, .p1 = {0, 0}, .p2 = {0.2, 1}}));
  parent.insert(bg);
  return bg;
}

// Moving the group places the whole button, so face and text both sit at 0 inside it. The touch
// handler is attached to the face, not to the group or the text.
std::shared_ptr<eng::Group> button(eng::Group& parent, const std::string& text, double y, eng::Color color,
                                   morvane::TouchHandler onRelease) {
  auto group = std::make_shared<eng::Group>();
  group->setY(y);
  parent.insert(group);
  auto face = std::make_shared<eng::RoundedRect>(220, 44, 12);
  face->setFillColor(color);
  face->setStroke(eng::Color{1, 1, 1, 0.7}, 2);
  group->insert(face);
  label(*group, text, 18, 0);
  morvane::set(eng::DisplayPtr(face), {.onRelease = std::move(onRelease)});
  return group;
}

void registerDemoScenes(const std::string& resourceDir) {
  using morvane::storyboard;
  // The directory is captured by value because the scene factory outlives this call's reference.
  morvane::registerSceneModule("src.demo.welcome", [resourceDir] {
    auto scene = storyboard().newScene();
    scene->on("onCreate", [resourceDir](Scene& me) { eng::buildDemoScene(me, resourceDir); });
    scene->on("afterEnter", [](Scene& me) {
      me.delay(1200, [](const eng::TimerEvent&) {
        storyboard().gotoScene("demo.quiz", {.effect = "slideLeft", .time = 600});
      });
    });
    return scene;
  });

  morvane::registerSceneModule("src.demo.quiz", [] {
    auto scene = storyboard().newScene();
    scene->on("onCreate", [](Scene& me) {
      backdrop(me, {0.10, 0.32, 0.52, 1}, {0.05, 0.12, 0.25, 1});
      label(me, "今日挑戰", 30, -190, {1, 0.85, 0.35, 1});
      label(me, "台灣最高的山是哪一座？", 20, -120);
      const char* answers[] = {"玉山", "雪山", "合歡山", "阿里山"};
      for (int i = 0; i < 4; ++i) {
        const std::string answer = answers[i];
        // The handler runs long after the loop, so it owns a copy of the answer. It compares the
        // source text, not the translated label, so the language does not affect the result. The
        // buttons stand at y -40, 20, 80 and 140; being 44 high, they leave gaps of 16.
        button(me, answer, -40 + i * 60, {0.20, 0.50, 0.78, 1}, [answer](eng::TouchEvent&) {
          storyboard().showOverlay("demo.result", {.data = {{"correct", answer == "玉山"}}});
        });
      }
    });
    scene->on("afterEnter", [](Scene& me) {
      // Without a tap, the result overlay still opens one second after the scene has entered, as a
      // correct answer.
      me.delay(1000, [](const eng::TimerEvent&) {
        storyboard().showOverlay("demo.result", {.data = {{"correct", true}}});
      });
    });
    scene->on("beforeExit", [](Scene& me) { me.cleanupAllHandle(); });
    scene->on("onAndroidBack", [](Scene&) {
      storyboard().gotoScene("demo.welcome", {.effect = "slideRight", .time = 500});
      return true;
    });
    return scene;
  });

  morvane::registerSceneModule("src.demo.result", [] {
    auto scene = storyboard().newScene();
    scene->isAutoRemove = true;
    // The content is built here and not in onCreate because it depends on the parameters passed
    // when the overlay is shown.
    scene->on("beforeEnter", [](Scene& me, const SceneParams& p) {
      auto shade = morvane::set(std::make_shared<eng::Rect>(morvane::W(), morvane::H()),
                                {.fillColor = {0, 0, 0, 0.55}, .noTouch = true, .parent = &me});
      (void)shade;
      // onEnter finds the panel again by this id, so the two must match.
      auto panel = morvane::set(std::make_shared<eng::Group>(), {.id = "panel", .parent = &me});
      auto card = std::make_shared<eng::RoundedRect>(260, 200, 16);
      card->setFillColor(eng::Color{0.98, 0.96, 0.90, 1});
      panel->insert(card);
      // Parameters without the flag count as a wrong answer.
      const bool correct = p.data.value("correct", false);
      label(*panel, correct ? "答對了！" : "再想想看", 28, -50,
            correct ? eng::Color{0.15, 0.55, 0.25, 1} : eng::Color{0.75, 0.25, 0.20, 1});
      label(*panel, "玉山海拔 3952 公尺", 16, -5, {0.25, 0.25, 0.30, 1});
      button(*panel, "關閉", 55, {0.93, 0.45, 0.25, 1}, [&me](eng::TouchEvent&) { me.hide(); });
    });
    scene->on("onEnter", [](Scene& me) {
      eng::DisplayPtr panel = morvane::field(me, "panel");
      if (!panel) return;
      // The start values must be set before the transition, which runs from the current scale and
      // alpha up to 1.
      panel->setScale(0.6, 0.6);
      panel->setAlpha(0);
      me.transition(panel, {.alpha = 1, .xScale = 1, .yScale = 1, .time = 250, .easing = eng::easing::outBack});
      // Matches the transition's 250 ms, so onEnter lasts until the panel has finished growing;
      // onExit pairs its fade with a wait in the same way.
      morvane::WAIT(250);
    });
    scene->on("onExit", [](Scene& me) {
      me.transition(me.self(), {.alpha = 0, .time = 200});
      morvane::WAIT(200);
    });
    scene->on("onAndroidBack", [](Scene& me) {
      me.hide();
      return true;
    });
    return scene;
  });
}

}  // namespace

void start(const std::string& resourceDir) {
  morvane::loadApp();
  morvane::loadHelperLayer();
  morvane::Storyboard& board = morvane::loadStoryboard();
  morvane::createScreenBlocker();
  board.onAndroidBack = [](const eng::KeyEvent&) { return true; };  // the back key never closes the app
  registerDemoScenes(resourceDir);
  // Must follow the registration. The module name's "src." prefix is left off when a scene is
  // opened.
  board.gotoScene("demo.welcome", {.effect = "fadeIn", .time = 400});
}

}  // namespace morvane::demo
