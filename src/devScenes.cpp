// The boss-win shortcut "fakeFin", the green screen "greenScreen", the gradient swatches
// "test.color", the update scratch scene "test", the image benchmark "test2" and the template
// "ext.example" with its mixin; the race prototype "race" is registered here too.
#include "src/devScenes.hpp"
#include "src/fakeFin.hpp"

#include <chrono>

#include "engine/display/image.hpp"
#include "engine/display/shapes.hpp"
#include "engine/io/files.hpp"
#include "lib/_R.hpp"
#include "lib/color.hpp"
#include "lib/cowork.hpp"
#include "lib/dialogs.hpp"
#include "lib/display.hpp"
#include "lib/i18n.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_USER.hpp"
#include "src/dialog/devPanel.hpp"
#include "src/dialog/showBoss.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/ext/_USER/user_game.hpp"
#include "src/ext/_UTIL.hpp"
#include "src/ext/updateMonitor.hpp"
#include "src/race.hpp"
#include "src/simulator.hpp"

namespace morvane {

namespace {

using dialog::devButton;
using dialog::DevPanel;

// A scene holding its parts in one group, with buttons laid on it.
class DevScene : public Scene {
 public:
  using Scene::Scene;
  // `card` is null until start() has run.
  DevPanel panel;
  // The scene's running task, or null; stopTask cancels and clears it.
  TaskRef task;
  // Set by the update scratch scene, so the monitor lives on with the scene after the task has
  // ended.
  std::shared_ptr<UpdateMonitor> monitor;
};

std::shared_ptr<eng::Rect> backdrop(eng::Group& parent, eng::Color color) {
  auto bg = std::make_shared<eng::Rect>(W(), H());
  bg->setId("bg");
  bg->setFillColor(color);
  bg->addListener("touch", [](eng::Event&) { return true; });  // takes every touch
  parent.insert(bg);
  return bg;
}

// Creates the root group the scene's parts are laid on. It must run before backdrop or devButton,
// which use the card.
void start(DevScene& s) {
  s.panel.card = std::make_shared<eng::Group>();
  s.panel.card->setId("root");
  s.insert(s.panel.card);
}

// The static cast holds only for scenes created as DevScene or a type derived from it. Tasks
// capture the weak pointer so that a running task does not by itself keep the scene alive.
std::weak_ptr<DevScene> weakOf(Scene& s) {
  return std::static_pointer_cast<DevScene>(std::static_pointer_cast<Scene>(s.shared_from_this()));
}

// Clearing the reference makes a second call do nothing, which matters because scenes here attach
// this to both onExit and onDestroy.
void stopTask(Scene& base) {
  auto& s = static_cast<DevScene&>(base);
  if (s.task) CANCEL(s.task);
  s.task = nullptr;
}

// ---------------------------------------------------------------- boss-win shortcut

ScenePtr makeFakeFin() {
  auto scene = storyboard().newScene<DevScene>();
  scene->isAutoRemove = true;
  scene->on("beforeEnter", [](Scene& base) {
    auto& s = static_cast<DevScene&>(base);
    start(s);
    backdrop(*s.panel.card, {0, 0, 0, 0.8});
    devButton(s, s.panel, "btnBack", _("關主已擊敗"), 0, 0, [](Scene&) {
      storyboard().gotoScene("stageList", {.effect = "waitBack", .time = 700});
    }, 120);
  });
  scene->on("afterEnter", [](Scene& base) {
    auto weak = weakOf(base);
    static_cast<DevScene&>(base).task = SYNC(
        [weak] {
          // Declared first in the task, so the lock object lives until the animation call has
          // returned.
          ScreenLock held = holdScreenLock();
          // `s` is a strong reference for the whole call, so the scene cannot be freed halfway
          // through the animation. If it is already gone, nothing plays.
          if (auto s = weak.lock()) showFinAnimation(USER(), *s);
        },
        "fakeFin");
  });
  scene->on("onExit", [](Scene& base) {
    // The task is stopped before the fade, so the win animation does not go on working on a scene
    // that is leaving.
    stopTask(base);
    transition::play(std::static_pointer_cast<Scene>(base.shared_from_this()), {.alpha = 0, .time = 500});
    // As long as the fade above, so the scene stays until it is fully transparent.
    WAIT(500);
  });
  scene->on("onDestroy", stopTask);
  return scene;
}

// ---------------------------------------------------------------- green screen

std::shared_ptr<eng::Image> picture(eng::Group& parent, const std::string& id, const std::string& path, double scale,
                                    double x, double y, double alpha = 1) {
  auto image = std::make_shared<eng::Image>(path, eng::io::root(eng::io::Dir::Resources));
  image->setId(id);
  image->setScale(scale, scale);
  image->setPosition(x, y);
  image->setAlpha(alpha);
  parent.insert(image);
  return image;
}

// Shows the launch picture for a second, then shrinks it to half its size while the logo slides
// in. The logo starts out of view above the top edge: with a height of 480 it moves from y -290 to
// -140. `n` keeps the ids of the two shots apart. It returns while the transitions still run, so
// the caller has to wait.
void launchShot(eng::Group& root, const std::string& n) {
  auto launch = picture(root, "launch" + n, "img/launch.jpg", 0.5, 0, 0);
  auto logo = picture(root, "logo" + n, "language/zh_tw/logo.png", 0.5, 0, -H() / 2 - 50, 0);
  WAIT(1000);
  transition::play(launch, {.xScale = 0.25, .yScale = 0.25, .time = 500, .easing = eng::easing::outQuad});
  transition::play(logo, {.y = -H() / 2 + 100, .alpha = 1, .time = 500, .easing = eng::easing::outQuad});
}

// Plays the whole recording as one timed sequence. It waits between steps, so it has to run inside
// a task.
void playGreenScreen(eng::Group& root) {
  WAIT(1000);
  for (const char* n : {"1", "3", "2"}) {
    auto head = picture(root, std::string("head") + n, std::string("img/ui/dialog/shop/head_") + n + ".png", 0.8, -50,
                        H() / 2 + 100, 0);
    head->setRotation(-10);
    // The title starts one screen width to the right, slides to the centre and later leaves one
    // width to the left.
    auto title = picture(root, std::string("title") + n, std::string("img/movie/title_") + n + ".png", 0.5, W(), -100);
    UTIL().bounceUp(head, H() / 2 - 150, 1, 0);
    transition::play(title, {.x = 0, .time = 200, .delay = 100, .easing = eng::easing::outQuad});
    WAIT(1500);
    // Adding the picture's own height moves it wholly below the bottom edge.
    transition::play(head, {.y = H() / 2 + head->height(), .time = 300, .easing = eng::easing::outQuad});
    transition::play(title, {.x = -W(), .time = 300, .easing = eng::easing::outQuad});
    WAIT(1000);
  }
  launchShot(root, "1");
  WAIT(5000);
  WAIT(1000);
  launchShot(root, "2");
  WAIT(500);
  // The loop does not wait, so both badges fade in together, 80 to the right and 80 to the left of
  // the centre.
  for (const auto& [id, x] : {std::pair{"gPlay", 80.0}, std::pair{"appStore", -80.0}}) {
    auto badge = picture(root, id, std::string("img/movie/") + id + ".png", 0.2, x, H() / 2 - 50, 0);
    transition::play(badge, {.alpha = 1, .time = 1000, .easing = eng::easing::outQuad});
  }
  WAIT(5000);
}

ScenePtr makeGreenScreen() {
  auto scene = storyboard().newScene<DevScene>();
  scene->isAutoRemove = true;
  scene->on("beforeEnter", [](Scene& base) {
    auto& s = static_cast<DevScene&>(base);
    start(s);
    const Color green = COLOR("#05D800").value_or(Color{});
    backdrop(*s.panel.card, {green.r, green.g, green.b, 1});
  });
  scene->on("onEnter", [](Scene& base) {
    auto weak = weakOf(base);
    static_cast<DevScene&>(base).task = SYNC(
        [weak] {
          std::shared_ptr<eng::Group> root;
          // Only the group is kept for the length of the sequence; the strong reference to the
          // scene ends with this statement. Leaving the scene cancels the task through stopTask.
          if (auto s = weak.lock()) root = s->panel.card;
          if (root) playGreenScreen(*root);
        },
        "greenScreen");
  });
  scene->on("onExit", stopTask);
  scene->on("onDestroy", stopTask);
  return scene;
}

// ---------------------------------------------------------------- gradient swatches

ScenePtr makeColorSwatches() {
  auto scene = storyboard().newScene<DevScene>();
  scene->on("onCreate", [](Scene& base) {
    auto& s = static_cast<DevScene&>(base);
    start(s);
    backdrop(*s.panel.card, {0, 0, 0, 1});
    for (std::size_t i = 0; i < colorSwatchNames().size(); ++i) {
      const std::string name = colorSwatchNames()[i];
      // Five columns and as many rows as needed. The division by 5 must stay an integer division,
      // since it gives the row. Swatch 7 is in column 2 of row 1, so x is 0 and y is (1 - 2) * 70
      // - 20 = -90.
      const double x = (static_cast<double>(i % 5) - 2) * 60, y = (static_cast<double>(i / 5) - 2) * 70 - 20;
      auto square = std::make_shared<eng::Rect>(50, 50);
      square->setId(name);
      square->setPosition(x, y);
      // A name the gradient table lacks shows as a grey square, so the other swatches still show.
      if (getGradientColor(name)) UTIL().fillBackgroundColor(*square, name, "tb_lr");
      else square->setFillColor({0.5, 0.5, 0.5, 1});
      s.panel.card->insert(square);
      auto label = LABEL({.text = name, .fontSize = 8.0, .color = "#ffffff", .set = {.parent = nullptr}});
      // The square reaches 25 below its centre, so the text's centre lies 7 under its edge.
      label->setPosition(x, y + 32);
      s.panel.card->insert(label);
    }
  });
  return scene;
}

// ---------------------------------------------------------------- update scratch scene

ScenePtr makeUpdateScratch() {
  auto scene = storyboard().newScene<DevScene>();
  scene->isAutoRemove = true;
  // This scene does not call start(), so its `panel.card` stays null.
  scene->on("onEnter", [](Scene& base) {
    auto weak = weakOf(base);
    static_cast<DevScene&>(base).task = SYNC(
        [weak] {
          auto monitor = std::make_shared<UpdateMonitor>();
          if (auto s = weak.lock()) s->monitor = monitor;
          // The monitor runs only code whose signature verifies, in its sandbox.
          monitor->init();
          monitor->download();
          // `shouldUpdate` is read after this wait, not straight after the download call. The
          // condition holds its own reference to the monitor.
          WAIT([monitor] { return monitor->isDownloading; });
          if (monitor->shouldUpdate) monitor->update();
          // The shop opens whether or not an update was applied.
          storyboard().showOverlay("dialog.shop");
        },
        "test");
  });
  scene->on("onExit", stopTask);
  scene->on("onDestroy", stopTask);
  return scene;
}

// ---------------------------------------------------------------- image benchmark

double elapsedMs(std::chrono::steady_clock::time_point since) {
  // The steady clock is unaffected by changes to the system time, so the difference cannot go
  // negative.
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

constexpr int kBenchCount = 10000;
constexpr const char* kGlow = "img/ui/_glow.png";

// Times one batch of objects, either rectangles filled with the image or plain image objects.
// Creation, sizing and insertion all count towards the result.
void measure(DevScene& s, bool rects) {
  // Preloading comes before the clock starts, so the first batch is not charged for loading the
  // texture; reserving the vector likewise keeps its regrowth out of the figure.
  R().preloadTexture(kGlow);
  std::vector<eng::DisplayPtr> made;
  made.reserve(kBenchCount);
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kBenchCount; ++i) {
    eng::DisplayPtr o;
    if (rects) {
      auto r = std::make_shared<eng::Rect>(50, 50);
      r->setFill(eng::Paint::fromImage({.file = kGlow, .baseDir = eng::io::root(eng::io::Dir::Resources)}));
      r->setPosition(-100, 0);
      o = r;
    } else {
      o = std::make_shared<eng::Image>(kGlow, eng::io::root(eng::io::Dir::Resources));
      o->setPosition(100, 0);
    }
    // Three size calls per object make 30000 in a batch, so resizing weighs in the result too.
    for (int k = 0; k < 3; ++k) o->setSize(50, 50);
    // Insertion must come before the move below, which leaves `o` empty.
    s.panel.card->insert(o);
    made.push_back(std::move(o));
  }
  const double ms = elapsedMs(t0);
  ps(rects ? "new_rect:" : "new_image:", ms);
  // The batch goes once measured, outside the measured time, so it does not outlive the scene.
  for (const auto& o : made) o->removeSelf();
}

ScenePtr makeImageBenchmark() {
  auto scene = storyboard().newScene<DevScene>();
  scene->isAutoRemove = true;
  scene->on("beforeEnter", [](Scene& base) {
    auto& s = static_cast<DevScene&>(base);
    start(s);
    devButton(s, s.panel, "btnRun", "run", 0, H() / 2 - 60, [](Scene& live) {
      auto& d = static_cast<DevScene&>(live);
      ps("--------------------------------");
      // Two rounds of both kinds give four figures, so a first-run effect shows up as a difference
      // between the rounds.
      for (int round = 0; round < 2; ++round) {
        measure(d, false);
        measure(d, true);
      }
    });
  });
  return scene;
}

// ---------------------------------------------------------------- template

class ExampleScene : public DevScene {
 public:
  using DevScene::DevScene;
  // Empty if no mixin has set it, which is why the button checks it before calling.
  std::function<void()> test;  // from the mixin
};

ScenePtr makeExample() {
  auto scene = storyboard().newScene<ExampleScene>();
  mixin<ExampleScene>(*scene, "src.ext.exampleEx");
  scene->on("onCreate", [](Scene& base) {
    auto& s = static_cast<ExampleScene&>(base);
    start(s);
    backdrop(*s.panel.card, {0.5, 0.5, 0.5, 1});
    devButton(s, s.panel, "btnTest", "test", 0, 0, [](Scene& live) {
      auto& e = static_cast<ExampleScene&>(live);
      if (e.test) e.test();
    });
  });
  return scene;
}

}  // namespace

// Records the win and saves it before anything is animated, so the result is kept even if the
// animation is cut short.
void bossWinShortcut(Scene& bossScreen) {
  User& user = USER();
  applyOutcome(user, "win");
  user.save();
  // On this path the "fakeFin" scene plays the animation in its own task and takes the screen lock
  // there, so this function returns without locking. Otherwise the animation plays on the boss
  // screen itself, under the lock taken below.
  if (GAME().isBossLose) {
    storyboard().gotoScene("fakeFin");
    bossScreen.hide();
    return;
  }
  ScreenLock held = holdScreenLock();
  showFinAnimation(user, bossScreen);
}

// The names serve as both gradient keys and swatch ids, and their order sets the place in the
// grid: 21 names fill four rows of five and leave one in the fifth.
const std::vector<std::string>& colorSwatchNames() {
  static const std::vector<std::string> names = {  // a constant table, not state
      "blue",      "blue_2",     "blue_3",        "skies",         "ash",       "red",     "red_2",
      "orange",    "orange_2",   "yellow",        "green",         "white",     "stellar", "gray",
      "sylvia",    "servquick",  "midnight_city", "endless_river", "influenza", "mirage",  "night_hawk"};
  return names;
}

// Has to run before one of these scenes is opened by name. The factories are handed over uncalled,
// so the example scene may be registered ahead of the mixin it asks for.
void registerDeveloperScenes() {
  registerSimulatorScene();
  registerSceneModule("src.fakeFin", makeFakeFin);
  registerSceneModule("src.greenScreen", makeGreenScreen);
  registerSceneModule("src.test.color", makeColorSwatches);
  registerSceneModule("src.test", makeUpdateScratch);
  registerSceneModule("src.test2", makeImageBenchmark);
  registerSceneModule("src.ext.example", makeExample);
  registerRaceScene();
  // The boss screen's key W: the shortcut in a task of its own, on the boss screen still open then.
  registerModule(dialog::kBossWinShortcutModule, [] {
    // The wrapper type is spelled out because std::any gives a value back only as the exact type
    // stored, and a bare lambda has a type of its own. The screen passed in is ignored; the task
    // looks the scene up again when it runs and holds it while the shortcut plays.
    return std::any(dialog::BossWinShortcut([](dialog::BossScreen&) {
      SYNC([] {
        if (ScenePtr boss = storyboard().getScene("dialog.showBoss")) bossWinShortcut(*boss);
      }, "showBoss:win");
    }));
  });
  registerModule("src.ext.exampleEx", [] {
    // The parameter type has to agree with the one makeExample names in its mixin call. The mixin
    // just fills `test`, which the scene's button then calls.
    return std::any(std::function<void(ExampleScene&)>([](ExampleScene& s) { s.test = [] { alert(Json("OK")); }; }));
  });
}

}  // namespace morvane
