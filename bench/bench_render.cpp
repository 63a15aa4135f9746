// The renderer on a busy screen: about 150 objects (40 Chinese labels, 20 images, 30 objects turned,
// gradients, a clipping container, a masked image) at scale 2 (640 x 1136). Prints the median
// milliseconds of a full frame (one object moved, so everything is drawn again) and of a frame in
// which nothing changed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/core/device.hpp"
#include "engine/core/engine.hpp"
#include "engine/display/group.hpp"
#include "engine/display/image.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/text.hpp"
#include "engine/render/renderer.hpp"

namespace {

const char* const kTexts[] = {"每日任務", "金幣", "排行榜", "好友對戰", "問答挑戰", "歡迎來到 Morvane",
                              "第 3 回合", "答對了！", "寶箱", "設定"};
const char* const kIcons[] = {"img/icon/coin.png", "img/icon/gem.png", "img/icon/exp.png",
                              "img/icon/safe.png"};

struct BusyScreen {
  eng::Engine engine;
  eng::Renderer renderer;
  std::shared_ptr<eng::Rect> mover;
  int objects = 0;

  BusyScreen() {
    eng::device().setPixelSize(640, 1136);
    renderer.installHooks();
    eng::Group& root = eng::stage();
    auto add = [&](eng::Group& parent, eng::DisplayPtr o, double x, double y, double turn) {
      o->setPosition(x, y);
      o->setRotation(turn);
      parent.insert(o);
      ++objects;
    };
    auto bg = std::make_shared<eng::Rect>(320, 568);
    bg->setFill(eng::Paint::linear({.color1 = {0.17, 0.35, 0.46, 1}, .color2 = {0.31, 0.26, 0.46, 1}}));
    add(root, bg, 0, 0, 0);
    int turned = 0;
    auto turn = [&turned](int i) { return i % 3 == 0 && turned++ < 30 ? (i * 17 % 90) - 45.0 : 0.0; };
    for (int i = 0; i < 40; ++i) {  // tiles and buttons with gradients
      auto r = std::make_shared<eng::RoundedRect>(70, 30, 6);
      r->setFill(eng::Paint::linear({.color1 = {1, 0.6, 0.3, 1}, .color2 = {0.9, 0.3, 0.2, 1}}));
      r->setStroke(eng::Color{1, 1, 1, 0.6}, 1);
      add(root, r, -120 + (i % 4) * 80, -250 + (i / 4) * 50, turn(i));
    }
    for (int i = 0; i < 20; ++i) {
      add(root, std::make_shared<eng::Image>(kIcons[i % 4], MORVANE_RES_DIR), -130 + (i % 5) * 65,
          -200 + (i / 5) * 110, turn(i + 1));
    }
    for (int i = 0; i < 40; ++i) {
      auto t = std::make_shared<eng::Text>(eng::TextStyle{.text = kTexts[i % 10], .font = "Droid Sans Fallback",
                                                          .size = 12.0 + i % 5 * 2, .wrapWidth = 0,
                                                          .align = eng::TextAlign::Center});
      t->setColor({1, 1, 1, 1});
      add(root, t, -110 + (i % 4) * 75, -260 + (i / 4) * 52, turn(i + 2));
    }
    for (int i = 0; i < 25; ++i) {
      auto c = std::make_shared<eng::Circle>(8 + i % 4 * 3);
      c->setFillColor({0.4, 0.7, 1, 0.5});
      c->setBlendMode(i % 2 ? eng::BlendMode::Add : eng::BlendMode::Normal);
      add(root, c, -140 + (i % 5) * 70, 150 + (i / 5) * 22, 0);
    }
    auto box = std::make_shared<eng::Container>(280, 90);
    add(root, box, 0, 240, 0);
    for (int i = 0; i < 20; ++i) {
      auto r = std::make_shared<eng::Rect>(60, 20);
      r->setFill(eng::Paint::linear({.color1 = {0.2, 0.8, 0.5, 1}, .color2 = {0.1, 0.4, 0.6, 1}}));
      add(*box, r, -150 + (i % 5) * 75, -40 + (i / 5) * 25, turn(i + 3));
    }
    auto masked = std::make_shared<eng::Image>("img/launch.jpg", MORVANE_RES_DIR);
    masked->setScale(0.15, 0.15);
    masked->setMask(eng::Mask{.file = "img/mask/generic_mask_circle.png", .baseDir = MORVANE_RES_DIR});
    add(root, masked, 100, 100, 0);
    mover = std::make_shared<eng::Rect>(10, 10);
    add(root, mover, 0, 0, 0);
    renderer.render(root);  // decode images, lay out texts
  }
};

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

template <class Fn>
void timeFrames(benchmark::State& state, BusyScreen& screen, Fn frame) {
  std::vector<double> ms;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    frame();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["objects"] = screen.objects;
  state.counters["median_ms"] = median(ms);
}

void BM_BusyScreenFullFrame(benchmark::State& state) {
  BusyScreen screen;
  double x = 0;
  timeFrames(state, screen, [&] {
    screen.mover->setX(x = x > 100 ? 0 : x + 1);
    benchmark::DoNotOptimize(screen.renderer.render(eng::stage()));
  });
}
BENCHMARK(BM_BusyScreenFullFrame)->Unit(benchmark::kMillisecond);

void BM_BusyScreenUnchanged(benchmark::State& state) {
  BusyScreen screen;
  timeFrames(state, screen, [&] { benchmark::DoNotOptimize(screen.renderer.render(eng::stage())); });
}
BENCHMARK(BM_BusyScreenUnchanged)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
