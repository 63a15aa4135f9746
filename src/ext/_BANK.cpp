/*
 * Plays a short effect at a settable point: a burst with a rising amount, or a rising warning
 * picture. The burst reuses a light, a sprite and two emitters that wakeup builds hidden or idle
 * and sleep takes down, while the label and the warning are made for each getCoin and remove
 * themselves when their motion ends. The position is read when objects are built, so it should be
 * set before wakeup.
 */
#include "src/ext/_BANK.hpp"

#include "engine/core/engine.hpp"
#include "lib/audioEx.hpp"
#include "lib/i18n.hpp"
#include "lib/motion.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

namespace {

constexpr const char* kTag = "_BANK";
constexpr const char* kModulePath = "src.ext._BANK";

std::shared_ptr<EmitterWidget> bankEmitter(const char* name, const char* type, double durationMs, eng::Group* hud,
                                           double x, double y) {
  // The emitter starts idle at rate 0; getCoin sets the real rate through change and then starts
  // it.
  return EMITTER(EmitterOptions{.name = name,
                                .particle = {{"name", type}, {"rate", 0}, {"duration", durationMs}},
                                .loop = false,
                                .autoStart = false,
                                .autoClear = false,
                                .set = {.x = x, .y = y, .id = name, .parent = hud}});
}

// Removes the object and its entry among the layer's parts named by id.
void forget(eng::Group* hud, const char* id, eng::DisplayPtr object) {
  if (object) object->removeSelf();
  if (!hud) return;
  // The layer's table also refers to the object by id, so its entry goes too; the lookup comes
  // first so that only an existing entry is erased.
  if (const ObjectData* d = findObjectData(*hud); d && d->fields.contains(id)) objectData(*hud).fields.erase(id);
}

}  // namespace

double Bank::coinRate(double amount) {
  // Each limit belongs to its own step: 20 gives 20, 20.5 gives 30, 100 gives 40, 101 gives 50,
  // and everything above 200 gives 60.
  if (amount <= 10) return 10;
  if (amount <= 20) return 20;
  if (amount <= 30) return 30;
  if (amount <= 100) return 40;
  if (amount <= 200) return 50;
  return 60;
}

void Bank::setPosition(std::optional<double> nx, std::optional<double> ny) {
  // Only the numbers change here. Objects already built stay put until the next wakeup, but the
  // label and the warning use the new values at the next getCoin.
  if (nx) x = *nx;
  if (ny) y = *ny;
}

void Bank::wakeup() {
  sleep();  // awake already: the objects are made anew, so the emitters' names are free for them
  eng::Group* hud = storyboard().getLayer("hud");
  imgBankLight = IMG(ImgOptions{.image = {.path = "img/ui/light/light_bank.png"},
                                .set = {.width = 400,
                                        .height = 400,
                                        .x = x,
                                        .y = y,
                                        .tint = {1, 0.8, 0.7},
                                        .blendMode = "add",
                                        .alpha = 0,
                                        .isVisible = false,
                                        .id = "imgBankLight",
                                        .parent = hud}});
  spriteBank = SPRITE(SpriteOptions{
      .name = "light", .set = {.x = x, .y = y, .blendMode = "add", .isVisible = false, .id = "spriteBank", .parent = hud}});
  emtBankCoin = bankEmitter("emtBankCoin", "bank_coin", 500, hud, x, y);
  emtBankFlare = bankEmitter("emtBankFlare", "bank_flare", 300, hud, x, y);
}

void Bank::sleep() {
  // Without a storyboard there is no layer to tidy, yet the objects themselves are still removed.
  eng::Group* hud = findStoryboard() ? storyboard().getLayer("hud") : nullptr;
  // The exchange empties the field before the removal, so a second sleep finds null and does
  // nothing, and getCoin can tell that the bank is asleep.
  forget(hud, "imgBankLight", std::exchange(imgBankLight, nullptr));
  forget(hud, "spriteBank", std::exchange(spriteBank, nullptr));
  forget(hud, "emtBankCoin", std::exchange(emtBankCoin, nullptr));
  forget(hud, "emtBankFlare", std::exchange(emtBankFlare, nullptr));
}

void Bank::getCoin(double amount) {
  // Written as a negation so that NaN also takes the warning path, as 0 and negative amounts do.
  // This path uses none of the wakeup objects and so works while asleep.
  if (!(amount > 0)) {
    auto warning = IMG(ImgOptions{.image = {.path = _("language/zh_tw/bank_warning.png")},
                                  .set = {.x = x, .y = y, .scale = ScaleValue(0.32), .alpha = 0.2, .parent = &eng::stage()}});
    if (warning) {
      // The callback holds a weak pointer, so it does not keep the picture alive and does nothing
      // if the picture is already gone.
      std::weak_ptr<eng::DisplayObject> weak = warning;
      motion().play(warning, MotionOptions{.x1 = x,
                                           .y1 = y,
                                           .x2 = x,
                                           .y2 = y - 70,
                                           .cx1 = x,
                                           .cy1 = y,
                                           .cx2 = x,
                                           .cy2 = y - 70,
                                           .path = "bezier",
                                           .easing = eng::easing::outCubic,
                                           .time = 1100,
                                           .timeFadein = 200,
                                           .timeFadeout = 400,
                                           .onComplete =
                                               [weak] {
                                                 if (auto o = weak.lock()) o->removeSelf();
                                               },
                                           .showPath = false});
    }
    AUDIO().play("sound", "rival_wrong");
    return;
  }
  if (!imgBankLight || !spriteBank || !emtBankCoin || !emtBankFlare)
    throw ProgrammingError(kTag, "getCoin: call wakeup first");

  // For an amount of 25 the coins get rate 30 and the sparkles 60.
  const double rate = coinRate(amount);
  auto label = BITMAP_LABEL(BitmapLabelOptions{.text = "+  @ " + numberToText(amount),
                                               .font = "number",
                                               .fontSize = 28,
                                               .set = {.x = x, .y = y - 10, .parent = &eng::stage()}});
  emtBankCoin->change("bank_coin", rate, 0);
  emtBankFlare->change("bank_flare", rate + 30, 0);

  // The light starts from transparent at each burst, since the first transition raises it to 0.8.
  imgBankLight->setAlpha(0);
  imgBankLight->setVisible(true);
  spriteBank->setVisible(true);
  emtBankCoin->start();
  emtBankFlare->start();
  spriteBank->play();

  transition::play(imgBankLight, TransitionParams{.alpha = 0.8, .time = 100});
  // The delay equals the length of the fade-in, so the light dims from 100 to 900 without
  // overlapping it.
  transition::play(imgBankLight, TransitionParams{.alpha = 0, .rotation = 3, .time = 800, .delay = 100});
  transition::play(label, TransitionParams{.y = y - 80, .time = 1100});
  std::weak_ptr<eng::DisplayObject> weakLabel = label, weakLight = imgBankLight, weakSprite = spriteBank;
  // The fade runs from 900 to 1200, past the end of the rise at 1100, so its completion is the
  // last step and can clean up. The label is removed, but the light and sprite are only hidden
  // because the next burst needs them.
  transition::play(label, TransitionParams{.alpha = 0,
                                           .time = 300,
                                           .delay = 900,
                                           .onComplete = [weakLabel, weakLight, weakSprite] {
                                             if (auto o = weakLabel.lock()) o->removeSelf();
                                             if (auto o = weakLight.lock()) o->setVisible(false);
                                             if (auto o = weakSprite.lock()) o->setVisible(false);
                                           }});
  AUDIO().play("sound", "coin");
}

Bank& BANK() {
  // The registered type must match the cast below exactly: a shared pointer to Bank.
  if (!hasModule(kModulePath)) registerModule(kModulePath, [] { return std::any(std::make_shared<Bank>()); });
  return *std::any_cast<std::shared_ptr<Bank>>(requireModule(kModulePath));
}

}  // namespace morvane
