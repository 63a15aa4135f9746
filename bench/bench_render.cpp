// The renderer at 640 x 1136 (scale 2). The benchmarks of frames that draw something are set beside
// a bare cairo drawing of the same objects in the same run (plain cairo and pango calls, every object
// every frame, nothing kept but the decoded images and text layouts), printed as bare_cairo_ms and
// ratio_to_bare; a frame in which nothing changed has no bare counterpart worth a ratio.
//
// The busy screen: about 150 objects over a slanted full-screen gradient (the demo's background):
// a static background (the gradient and 40 gradient tiles) and, loose on the stage, 40 Chinese
// labels, 20 images, 30 objects turned, blended circles, a clipping container and a masked image.
// - BM_BusyScreenFullFrame: one object moves and the whole frame is drawn again (forced; the static
//   subtrees come from their cached layers).
// - BM_BusyScreenAllMoving: every object moves each frame (a pixel to and fro), so no area of the
//   frame can be kept, only each object's own picture; the bare drawing of each frame is timed
//   right after ours.
// - BM_BusyScreenUnchanged: a frame in which nothing changed.
// - BM_OneButtonPulseFrame: a 200 x 60 button pulses each frame ("Time" is the pulse frame alone);
//   also prints the full redraw of the same screen (full_redraw_ms, timed every eighth frame but
//   not counted in "Time") and the share of it the frame costs (ratio_to_full, from the medians).
// - BM_DemoScreenFrame: the demo scenes at rest (the quiz scene with its result dialog, the welcome
//   scene hidden behind it still turning its coin): a frame step and its render.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/device.hpp"
#include "engine/core/engine.hpp"
#include "engine/display/group.hpp"
#include "engine/display/image.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/text.hpp"
#include "engine/render/renderer.hpp"
#include "bench/fixtures/demo_scenes.hpp"
#include "bench/fixtures/pulse_button.hpp"

namespace {

const char* const kTexts[] = {"每日任務", "金幣", "排行榜", "好友對戰", "問答挑戰", "歡迎來到 Morvane",
                              "第 3 回合", "答對了！", "寶箱", "設定"};
const char* const kIcons[] = {"img/icon/coin.png", "img/icon/gem.png", "img/icon/exp.png",
                              "img/icon/safe.png"};

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

template <class Fn>
double msOf(Fn&& fn) {
  const auto t0 = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// ---------------------------------------------------------------- bare cairo

// Draws the tree the way a program on cairo alone would: every visible object, every frame, its
// paint set up in its own space.
class BareCairo {
 public:
  explicit BareCairo(eng::Renderer& assets) : assets_(assets) {}

  double frameMs(const eng::DisplayObject& root) {
    const eng::Device& dev = eng::device();
    if (!frame_) frame_ = eng::makeSurface(dev.pixelWidth(), dev.pixelHeight());
    return msOf([&] {
      eng::Cairo cr(cairo_create(frame_.get()));
      cairo_set_source_rgb(cr.get(), 0, 0, 0);
      cairo_paint(cr.get());
      cairo_scale(cr.get(), dev.content().scale, dev.content().scale);
      draw(cr.get(), root, 1.0);
      cr.reset();
      cairo_surface_flush(frame_.get());
    });
  }

 private:
  void draw(cairo_t* cr, const eng::DisplayObject& o, double parentAlpha) {
    const double alpha = parentAlpha * o.alpha();
    if (!o.isVisible() || alpha <= 0) return;
    const eng::Affine m = o.localTransform();
    cairo_save(cr);
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
    cairo_transform(cr, &cm);
    cairo_set_operator(cr, o.blendMode() == eng::BlendMode::Add ? CAIRO_OPERATOR_ADD : CAIRO_OPERATOR_OVER);
    if (o.mask() && !o.mask()->file.empty()) {
      cairo_push_group(cr);
      content(cr, o, alpha);
      cairo_pop_group_to_source(cr);
      const auto& mk = *o.mask();
      const eng::DecodedImage& img = assets_.images().get(eng::joinPath(mk.baseDir, mk.file));
      cairo_scale(cr, mk.scaleX, mk.scaleY);
      cairo_mask_surface(cr, img.surface.get(), -img.width / 2.0, -img.height / 2.0);
    } else {
      content(cr, o, alpha);
    }
    cairo_restore(cr);
  }

  void children(cairo_t* cr, const eng::Group& g, double alpha) {
    const eng::Affine c = g.childTransform();
    cairo_translate(cr, c.tx, c.ty);
    for (const auto& child : g.children()) draw(cr, *child, alpha);
  }

  bool paint(cairo_t* cr, const eng::Paint& p, const eng::Bounds& box, double alpha) {
    if (p.kind == eng::Paint::Kind::None) return false;
    if (p.kind == eng::Paint::Kind::Solid) {
      cairo_set_source_rgba(cr, p.color.r, p.color.g, p.color.b, p.color.a * alpha);
      return true;
    }
    const auto& g = p.gradient;
    cairo_pattern_t* pat = cairo_pattern_create_linear(
        box.xMin + g.p1.x * box.width(), box.yMin + g.p1.y * box.height(), box.xMin + g.p2.x * box.width(),
        box.yMin + g.p2.y * box.height());
    if (g.stops.empty()) {
      cairo_pattern_add_color_stop_rgba(pat, 0, g.color1.r, g.color1.g, g.color1.b, g.color1.a * alpha);
      cairo_pattern_add_color_stop_rgba(pat, 1, g.color2.r, g.color2.g, g.color2.b, g.color2.a * alpha);
    }
    for (const auto& st : g.stops)
      cairo_pattern_add_color_stop_rgba(pat, st.position, st.color.r, st.color.g, st.color.b, st.color.a * alpha);
    cairo_set_source(cr, pat);
    cairo_pattern_destroy(pat);
    return true;
  }

  void content(cairo_t* cr, const eng::DisplayObject& o, double alpha) {
    const eng::Bounds b = o.localBox();
    switch (o.kind()) {
      case eng::DisplayKind::Group:
      case eng::DisplayKind::Stage:
        return children(cr, static_cast<const eng::Group&>(o), alpha);
      case eng::DisplayKind::Container:
        cairo_rectangle(cr, b.xMin, b.yMin, b.width(), b.height());
        cairo_clip(cr);
        return children(cr, static_cast<const eng::Group&>(o), alpha);
      case eng::DisplayKind::Image: {
        const auto& img = static_cast<const eng::Image&>(o);
        const eng::DecodedImage& d = assets_.images().get(img.path());
        cairo_translate(cr, b.xMin, b.yMin);
        cairo_scale(cr, b.width() / d.width, b.height() / d.height);
        cairo_set_source_surface(cr, d.surface.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);  // cairo's default filter is slower
        cairo_paint_with_alpha(cr, alpha);
        return;
      }
      case eng::DisplayKind::Text: {
        const auto& t = static_cast<const eng::Text&>(o);
        if (!paint(cr, t.fill(), b, alpha)) return;
        cairo_translate(cr, b.xMin, b.yMin);
        assets_.texts().get(t.style())->draw(cr);
        return;
      }
      case eng::DisplayKind::Rect:
        cairo_rectangle(cr, b.xMin, b.yMin, b.width(), b.height());
        break;
      case eng::DisplayKind::RoundedRect:
        eng::roundedRectPath(cr, b, static_cast<const eng::RoundedRect&>(o).radius());
        break;
      case eng::DisplayKind::Circle:
        cairo_new_sub_path(cr);
        cairo_arc(cr, b.centre().x, b.centre().y, static_cast<const eng::Circle&>(o).radius(), 0, 2 * M_PI);
        break;
      default:
        return;
    }
    if (paint(cr, o.fill(), b, alpha)) cairo_fill_preserve(cr);
    const eng::Stroke& s = o.stroke();
    if (s.width > 0) {
      cairo_set_source_rgba(cr, s.color.r, s.color.g, s.color.b, s.color.a * alpha);
      cairo_set_line_width(cr, s.width);
      cairo_stroke(cr);
    }
    cairo_new_path(cr);
  }

  eng::Renderer& assets_;
  eng::Surface frame_;
};

// ---------------------------------------------------------------- the screens

struct BusyScreen {
  eng::Engine engine;
  eng::Renderer renderer;
  std::shared_ptr<eng::Rect> mover;
  std::vector<eng::DisplayPtr> all;  // every object placed, in drawing order
  int objects = 0;

  BusyScreen() {
    eng::device().setPixelSize(640, 1136);
    renderer.installHooks();
    eng::Group& root = eng::stage();
    auto add = [&](eng::Group& parent, eng::DisplayPtr o, double x, double y, double turn) {
      o->setPosition(x, y);
      o->setRotation(turn);
      parent.insert(o);
      all.push_back(o);
      ++objects;
    };
    auto background = std::make_shared<eng::Group>();
    root.insert(background);
    auto bg = std::make_shared<eng::Rect>(320, 568);
    eng::LinearGradient slanted;
    slanted.p2 = {0.3, 1};
    slanted.stops = {{0, {0.17, 0.35, 0.46, 1}}, {0.6, {0.31, 0.26, 0.46, 1}}, {1, {0.12, 0.10, 0.20, 1}}};
    bg->setFill(eng::Paint::linear(slanted));
    add(*background, bg, 0, 0, 0);
    int turned = 0;
    auto turn = [&turned](int i) { return i % 3 == 0 && turned++ < 30 ? (i * 17 % 90) - 45.0 : 0.0; };
    for (int i = 0; i < 40; ++i) {  // tiles with gradients
      auto r = std::make_shared<eng::RoundedRect>(70, 30, 6);
      r->setFill(eng::Paint::linear({.color1 = {1, 0.6, 0.3, 1}, .color2 = {0.9, 0.3, 0.2, 1}}));
      r->setStroke(eng::Color{1, 1, 1, 0.6}, 1);
      add(*background, r, -120 + (i % 4) * 80, -250 + (i / 4) * 50, turn(i));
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
    renderer.render(root);  // the first settled frame keeps its pictures
  }
};

// Reports the frame times `ms` beside the bare cairo drawing of `root`.
void report(benchmark::State& state, eng::Renderer& renderer, const eng::DisplayObject& root,
            const std::vector<double>& ms) {
  BareCairo bare(renderer);
  std::vector<double> bareMs;
  for (int i = 0; i < 20; ++i) bareMs.push_back(bare.frameMs(root));
  state.counters["median_ms"] = median(ms);
  state.counters["bare_cairo_ms"] = median(bareMs);
  state.counters["ratio_to_bare"] = median(ms) / median(bareMs);
}

// Times `frame` per iteration and reports it beside the bare cairo drawing of `root`.
template <class Fn>
void timeFrames(benchmark::State& state, eng::Renderer& renderer, const eng::DisplayObject& root, Fn frame) {
  std::vector<double> ms;
  for (auto _ : state) ms.push_back(msOf(frame));
  report(state, renderer, root, ms);
}

// Times `frame` per iteration alone (a frame that draws nothing has no bare counterpart).
template <class Fn>
void timeQuietFrames(benchmark::State& state, Fn frame) {
  std::vector<double> ms;
  for (auto _ : state) ms.push_back(msOf(frame));
  state.counters["median_ms"] = median(ms);
}

void BM_BusyScreenFullFrame(benchmark::State& state) {
  BusyScreen screen;
  double x = 0;
  timeFrames(state, screen.renderer, eng::stage(), [&] {
    screen.mover->setX(x = x > 100 ? 0 : x + 1);
    benchmark::DoNotOptimize(screen.renderer.render(eng::stage(), true));
  });
  state.counters["objects"] = screen.objects;
}
BENCHMARK(BM_BusyScreenFullFrame)->Unit(benchmark::kMillisecond);

void BM_BusyScreenAllMoving(benchmark::State& state) {
  BusyScreen screen;
  BareCairo bare(screen.renderer);
  std::vector<double> ms, bareMs;
  int n = 0;
  for (auto _ : state) {
    // Each object sways a pixel to and fro about where it was placed, so every one moves each frame.
    const double dx = ++n % 2 ? 1 : -1;
    for (const auto& o : screen.all) o->setX(o->x() + dx);
    ms.push_back(msOf([&] { benchmark::DoNotOptimize(screen.renderer.render(eng::stage())); }));
    bareMs.push_back(bare.frameMs(eng::stage()));
    state.SetIterationTime(ms.back() / 1e3);
  }
  if (screen.renderer.framesDrawn() < static_cast<std::uint64_t>(state.iterations()))
    state.SkipWithError("a frame was not drawn");
  state.counters["median_ms"] = median(ms);
  state.counters["bare_cairo_ms"] = median(bareMs);
  state.counters["ratio_to_bare"] = median(ms) / median(bareMs);
  state.counters["objects"] = screen.objects;
}
BENCHMARK(BM_BusyScreenAllMoving)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BusyScreenUnchanged(benchmark::State& state) {
  BusyScreen screen;
  timeQuietFrames(state, [&] { benchmark::DoNotOptimize(screen.renderer.render(eng::stage())); });
}
BENCHMARK(BM_BusyScreenUnchanged)->Unit(benchmark::kMillisecond);

void BM_OneButtonPulseFrame(benchmark::State& state) {
  BusyScreen screen;
  const auto button = bench::addPulseButton(0, -20);
  screen.renderer.render(eng::stage());
  int n = 0;
  auto pulse = [&] {
    const double s = 1 + 0.04 * std::sin(++n * 0.3);
    button->setScale(s, s);
  };
  // Every eighth frame is also drawn in full, so that both figures see the same machine load.
  std::vector<double> ms, full;
  for (auto _ : state) {
    pulse();
    ms.push_back(msOf([&] { benchmark::DoNotOptimize(screen.renderer.render(eng::stage())); }));
    state.SetIterationTime(ms.back() / 1e3);
    if (ms.size() % 8 == 0) {
      pulse();
      full.push_back(msOf([&] { screen.renderer.render(eng::stage(), true); }));
    }
  }
  report(state, screen.renderer, eng::stage(), ms);
  state.counters["full_redraw_ms"] = median(full);
  state.counters["ratio_to_full"] = state.counters["median_ms"] / median(full);
}
BENCHMARK(BM_OneButtonPulseFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DemoScreenFrame(benchmark::State& state) {
  eng::Engine engine;
  eng::device().setPixelSize(640, 1136);
  eng::Renderer renderer;
  renderer.installHooks();
  morvane::demo::start(MORVANE_RES_DIR);
  for (int i = 0; i < 300; ++i) {  // the slide, the dialog's entrance, and rest
    engine.step();
    renderer.render(eng::stage());
  }
  const auto drawn = renderer.framesDrawn();
  timeQuietFrames(state, [&] {
    engine.step();
    benchmark::DoNotOptimize(renderer.render(eng::stage()));
  });
  state.counters["frames_drawn"] = double(renderer.framesDrawn() - drawn);
}
BENCHMARK(BM_DemoScreenFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
