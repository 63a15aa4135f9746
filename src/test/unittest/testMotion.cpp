#include <array>

#include "engine/particles/particles.hpp"
#include "lib/_R.hpp"
#include "lib/fileSystem.hpp"
#include "lib/motion.hpp"
#include "lib/ui/_BITMAP_LABEL.hpp"
#include "lib/ui/_EMITTER.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/ui_core.hpp"
#include "src/ext/_UTIL.hpp"
#include "src/test/unittest/demoScenes.hpp"

namespace morvane::unittest {

namespace {

const char* const kSmoke = "test_motion_smoke";
const eng::Color kBronze{0.8, 0.5, 0.2, 1};
const eng::Color kSilver{0.75, 0.75, 0.75, 1};

// The drifting smoke both emitters give off.
void registerSmoke() {
  if (eng::Fx::typeProps(kSmoke)) return;
  eng::Fx::registerType(kSmoke, eng::ParticleProps::fromJson(Json{{"imagePath", "img/cloud/smoke_3.png"},
                                                                  {"size", 256},
                                                                  {"blend", "screen"},
                                                                  {"alphaStart", 1},
                                                                  {"speed", 0.1},
                                                                  {"fadeInSpeed", 0.5},
                                                                  {"fadeOutSpeed", 0.001},
                                                                  {"scaleStart", 1},
                                                                  {"rotationSpread", 360},
                                                                  {"life", 3000}}));
}

class MotionDemo : public Scene {
 public:
  using Scene::Scene;
  std::shared_ptr<ImgHolder> stage, backdrop, overlay;
  std::shared_ptr<EmitterWidget> e1, e2;
  std::shared_ptr<eng::Group> digits;  // one bitmap label per digit, so that the wave has children to hop
  std::vector<eng::DisplayPtr> sprites;  // played while the scene is shown
  std::string avatar = "img/avatar/t1.png";

  std::shared_ptr<EmitterWidget> emitter(const char* name, double x, double y, double angle, double rate) {
    return EMITTER({.name = std::string("test_motion_") + name,
                    .particle = Json{{"name", kSmoke}, {"rate", rate}, {"duration", 99999}},
                    .autoStart = false,
                    .set = {.x = x, .y = y, .rotation = angle, .parent = this}});
  }

  // The backdrop's look (tint, effect) and the overlay's visibility, opacity and blending.
  void look(SetOptions backdropLook, std::optional<SetOptions> overlayLook) {
    backdrop->setImg({.path = avatar}, std::move(backdropLook));
    overlay->setVisible(overlayLook.has_value());
    if (overlayLook) overlay->setImg({.path = avatar}, std::move(*overlayLook));
  }

  static SetOptions brightness(double intensity) {
    return {.effect = EffectOption{.name = "filter.brightness", .params = {{"intensity", intensity}}}};
  }

  void build() {
    registerSmoke();
    const double w = W(), h = H();
    stage = std::dynamic_pointer_cast<ImgHolder>(
        IMG({.image = {.path = "img/stage/kyoto.jpg"}, .dynamic = true, .set = {.w = w, .h = h, .id = "stage", .parent = this}}));
    e2 = emitter("E2", 0.63 * w, 0.45 * h, -130, 10);
    backdrop = std::dynamic_pointer_cast<ImgHolder>(
        IMG({.image = {.path = avatar}, .dynamic = true, .set = {.scale = 0.6, .id = "backdrop", .parent = this}}));
    overlay = std::dynamic_pointer_cast<ImgHolder>(IMG(
        {.image = {.path = avatar}, .dynamic = true, .set = {.scale = 0.6, .isVisible = false, .id = "overlay", .parent = this}}));
    e1 = emitter("E1", 0.27 * w, 0.35 * h, -90, 5);
    eng::DisplayPtr grid = IMG({.image = {.path = "img/ui/grid.png"}, .set = {.blendMode = "add", .id = "grid", .parent = this}});
    if (grid)
      grid->setMask(eng::Mask{.file = "img/ui/mask/mask_scanline.png", .baseDir = fileLayer().getDir(DirCode()).value_or(""),
                              .offsetY = h / 2});
    digits = std::make_shared<eng::Group>();
    digits->setId("digits");
    digits->setPosition(0, -h / 4);
    insert(digits);
    const std::string text = "1234567890";
    for (std::size_t i = 0; i < text.size(); ++i)
      BITMAP_LABEL({.text = text.substr(i, 1), .font = "number", .fontSize = 50,
                    .set = {.x = (static_cast<double>(i) - 4.5) * 30, .parent = digits.get()}});
    buildButtons();
  }

  void button(const std::string& text, double x, double y, std::function<void()> fn) {
    ROUND_BUTTON({.onRelease = [fn = std::move(fn)](eng::TouchEvent&) { fn(); }, .width = 50, .height = 30, .text = text,
                  .set = {.x = x, .y = y, .id = "btn" + text, .parent = this}});
  }

  void buildButtons() {
    const double bottom = H() / 2 - 30, step = 55, left = -W() / 2 + 30;
    button("C1", left, bottom, [this] { look({.tint = ColorValue{1, 1, 1, 1}}, std::nullopt); });
    button("C2", left + step, bottom, [this] { look({.tint = "#000000"}, std::nullopt); });
    button("C3", left + 2 * step, bottom, [this] {
      // The colours kept, the opacity cubed.
      SetOptions o{.effect = EffectOption{.name = "filter.colorPolynomial",
                                          .params = {{"coefficient1.a", 0}, {"coefficient3.a", 1}}},
                   .blendMode = "normal",
                   .alpha = 0.9};
      look(brightness(1), o);
    });
    button("C4", left + 3 * step, bottom, [this] { look(brightness(0), std::nullopt); });
    button("C5", left + 4 * step, bottom, [this] {
      SetOptions o{.effect = EffectOption{.name = "filter.blur", .params = {{"radius", 8}}}, .blendMode = "add", .alpha = 0.3};
      look(brightness(0.7), o);
    });
    for (int i = 1; i <= 3; ++i) {
      button("T" + std::to_string(i), left + (i - 1) * step, bottom - 40, [this, i] {
        avatar = "img/avatar/t" + std::to_string(i) + ".png";
        backdrop->setImg({.path = avatar}, {});
        overlay->setImg({.path = avatar}, {});
      });
    }
    const std::array<const char*, 3> stages = {"img/stage/berlin.jpg", "img/stage/kyoto.jpg", "img/stage/la.jpg"};
    for (int i = 1; i <= 3; ++i)
      button("S" + std::to_string(i), left + (i - 1) * step, bottom - 80, [this, path = stages[i - 1]] {
        stage->setImg({.path = path}, {.w = W(), .h = H()});
      });
    ROUND_BUTTON({.onRelease = [this](eng::TouchEvent&) { flyAll(); }, .width = 60, .height = 30, .text = "RUN",
                  .set = {.x = -W() / 2 + 40, .y = bottom - 120, .id = "btnRunFly", .parent = this}});
    ROUND_BUTTON({.onRelease = [this](eng::TouchEvent&) { motion().wave(*digits); }, .width = 60, .height = 30,
                  .text = "RUN", .set = {.x = W() / 2 - 40, .y = bottom - 120, .id = "btnRunWave", .parent = this}});
  }

  // A token, a gold coin and a silver coin (the coin sheet tinted grey) fly to (-100, -200).
  void flyAll() {
    const FlyOptions to{.parent = this, .x2 = -100, .y2 = -200, .easing = eng::easing::outQuad};
    UTIL().fly("token", to);
    UTIL().fly("coin", to);
    auto silver = SPRITE({.name = "coin", .set = {.scale = 0.35, .parent = this}});
    silver->setFillColor(kSilver);
    silver->play();
    UTIL().fly(silver, to);
  }

  void enter() {
    R().preloadSheet("coin");  // built by the loading scene; a developer may come here without it
    R().preloadSheet("token");
    const std::array<std::pair<const char*, std::optional<eng::Color>>, 3> kinds = {
        std::pair{"coin", std::optional(kBronze)}, std::pair{"coin", std::optional<eng::Color>()},
        std::pair{"token", std::optional<eng::Color>()}};
    const std::array<const char*, 3> kIds = {"coinBronze", "coinGold", "token"};
    for (int i = 0; i < 3; ++i) {
      auto sprite = SPRITE({.name = kinds[i].first,
                            .set = {.x = -100.0 + 100 * i, .y = 100, .scale = 0.4, .id = kIds[i], .parent = this}});
      if (kinds[i].second) sprite->setFillColor(*kinds[i].second);
      sprite->play();
      sprites.push_back(sprite);
    }
  }

  void exit() {
    for (auto& s : sprites) s->removeSelf();
    sprites.clear();
  }
};

}  // namespace

ScenePtr makeTestMotionScene() {
  auto scene = storyboard().newScene<MotionDemo>();
  scene->on("onCreate", [](Scene& s) { static_cast<MotionDemo&>(s).build(); });
  scene->on("beforeEnter", [](Scene& s) { static_cast<MotionDemo&>(s).enter(); });
  scene->on("afterExit", [](Scene& s) { static_cast<MotionDemo&>(s).exit(); });
  return scene;
}

}  // namespace morvane::unittest
