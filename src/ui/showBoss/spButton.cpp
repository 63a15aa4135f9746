/*
 * Builds the toggle, shows its state and turns touches into choices. makeBoosterToggle constructs
 * it, calls build for the parts, wires the touch square and ends with update, which needs those
 * parts. From then on a release leads either to the purchase overlay or back into update with the
 * opposite wish. update settles isChecked from the wish and the count held, then brings the
 * pictures, the booster's entry in the current match and the screen's strip in line with it.
 */
#include "src/ui/showBoss/spButton.hpp"

#include "lib/display.hpp"
#include "lib/helpers.hpp"
#include "lib/ui/_BITMAP_LABEL.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/highlight.hpp"
#include "lib/ui/kit.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/timing.hpp"
#include "src/_USER.hpp"
#include "src/dialog/panel.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/ext/_USER/user_resource.hpp"

namespace morvane {

namespace {

eng::DisplayPtr image(const std::string& path, SetOptions set) {
  return IMG(ImgOptions{.image = {.path = path}, .set = std::move(set)});
}

// Asks the user object a yes/no question about one code. Anything but a JSON boolean true, such as
// null or the number 1, counts as no.
bool userSays(const char* op, const std::string& code) {
  const Json r = USER().call(op, Json::array({code}));
  return r.is_boolean() && r.get<bool>();
}

// The result points into g itself, so a write through it changes the match record. A name other
// than these three gives null, and update then writes nothing.
int* boosterEntry(GameRecord& g, const std::string& booster) {
  if (booster == "ans") return &g.booster.ans;
  if (booster == "score") return &g.booster.score;
  if (booster == "time") return &g.booster.time;
  return nullptr;
}

void show(const eng::DisplayPtr& o, bool on) {
  if (o) o->setVisible(on);
}

}  // namespace

BoosterToggle::BoosterToggle(BoosterToggleOptions options) : opt(std::move(options)) {
  code = opt.code.value_or("booster_" + opt.booster);
  isChecked = opt.isChecked;
  setId(opt.id.value_or("spButton_" + opt.booster));
  setPosition(opt.x, opt.y);
}

void BoosterToggle::build() {
  touch = std::make_shared<eng::Rect>(kTouchSize, kTouchSize);
  touch->setId("touch");
  touch->setFillColor({0, 0, 0, 0});
  touch->setHitTestable(true);
  insert(touch);
  auto p = ROUND_RECT({.corner = 5, .set = {.width = kPlateSize, .height = kPlateSize, .parent = this}});
  p->setId("plate");
  p->setFillColor({0, 0, 0, 0.2});
  p->setStroke({1, 1, 1, 1}, 1);
  plate = p;
  imgQuestion = image("img/icon/question.png", {.scale = 0.45, .alpha = 0.2, .id = "imgQuestion", .parent = this});
  // With no item record for the code, imgbooster stays null; that is why update tests it and goes
  // through show, which skips null objects.
  const auto item = data::findItem(USER().ds(), code);
  if (item) {
    SetOptions look{.scale = item->pic.scale * 0.7, .id = "imgbooster", .parent = this};
    if (item->pic.offset) look.offset = eng::Point{(*item->pic.offset)[0], (*item->pic.offset)[1]};
    imgbooster = image(item->pic.path, std::move(look));
  }
  lblAmount = BITMAP_LABEL({.text = "0", .font = "title", .fontSize = 18, .set = {.x = 15, .y = 12, .alpha = 0.7, .id = "lblAmount", .parent = this}});
  imgGlow = image("img/ui/_glow.png", {.scale = 0.4, .blendMode = "add", .alpha = 0, .id = "imgGlow", .parent = this});
  imgCheck = image("img/icon/check_2.png", {.x = 10, .y = 10, .scale = 0.6, .id = "imgCheck", .parent = this});
}

bool BoosterToggle::unlocked() const { return userSays("isFunctionUnlocked", code); }

double BoosterToggle::held() const { return toNumber(USER().call("get", Json::array({"item", code}))).value_or(0); }

// A locked booster returns early, leaving isChecked, the match entry and the strip as they were.
// Otherwise the wish, or the current isChecked when there is none, holds only with a count above
// 0: a wish of true with 0 held ends unchecked, and a checked toggle whose count has dropped to 0
// unchecks itself on a plain update().
void BoosterToggle::update(std::optional<bool> wish, bool instant) {
  // 1. Locked and not due for its tutorial: only the question mark.
  if (!unlocked() && !userSays("isFunctionNeedsUnlockAnimation", code)) {
    show(imgQuestion, true);
    for (const eng::DisplayPtr& o : {imgbooster, lblAmount, imgGlow, imgCheck}) show(o, false);
    return;
  }
  // 2.
  show(imgQuestion, false);
  show(imgbooster, true);
  show(lblAmount, true);
  const double amount = held();
  if (auto* t = dynamic_cast<HasText*>(lblAmount.get())) t->setText(numberToText(amount));
  // 3.
  isChecked = (wish ? *wish : isChecked) && amount > 0;
  GameRecord* game = currentGame();
  int* entry = game ? boosterEntry(*game, opt.booster) : nullptr;
  // Null when there is no scene or the scene is not a BoosterTagHost; the strip is then left out.
  auto* host = dynamic_cast<BoosterTagHost*>(opt.scene);
  if (isChecked) {
    // 4.
    if (imgbooster) {
      set(imgbooster, SetOptions{.effect = EffectOption{}});
      imgbooster->setAlpha(1);
    }
    show(imgGlow, true);
    if (imgGlow) transition::play(imgGlow, TransitionParams{.alpha = 0.2, .time = 200, .easing = eng::easing::outQuad});
    show(imgCheck, true);
    show(lblAmount, false);
    if (entry) *entry = 1;
    if (host) host->showBoosterTag(opt.booster, instant);
  } else {
    // 5.
    if (imgbooster) {
      set(imgbooster, SetOptions{.effect = EffectOption{.name = opt.grayEffect}});
      imgbooster->setAlpha(0.5);
    }
    show(imgGlow, false);
    show(imgCheck, false);
    show(lblAmount, true);
    if (entry) *entry = 0;
    if (host) host->hideBoosterTag(opt.booster, instant);
  }
}

void BoosterToggle::hideHighlight() {
  // Qualified, because inside the class the plain name finds this member, which takes no
  // arguments.
  if (opt.scene) morvane::hideHighlight(opt.scene->self(), true);
}

void BoosterToggle::onPressTouch() {
  if (!unlocked() || !opt.scene) return;
  opt.scene->showHighlight(*this, HighlightOptions{.sizeRefObject = touch, .corner = 5});
}

void BoosterToggle::onCancelTouch() {
  if (!unlocked()) return;
  hideHighlight();
}

void BoosterToggle::onReleaseTouch() {
  if (!unlocked()) return;
  if (held() <= 0) {
    storyboard().showOverlay("dialog.buyBooster", SceneParams{.data = Json{{"booster", opt.booster}}});
  } else {
    // The sound goes by the state before the flip, so it has to come ahead of update: unchecking
    // plays click_2, checking plays blip.
    dialog::playSound(isChecked ? "click_2" : "blip");
    update(!isChecked);
  }
  hideHighlight();
}

std::shared_ptr<BoosterToggle> makeBoosterToggle(BoosterToggleOptions options) {
  dialog::declareSound("blip");
  auto t = std::make_shared<BoosterToggle>(std::move(options));
  t->build();
  // The handlers sit on touch, which the toggle owns. A strong pointer in them would make a cycle
  // that keeps both alive, so they hold weak ones and do nothing once the toggle is gone.
  std::weak_ptr<BoosterToggle> weak = t;
  set(eng::DisplayPtr(t->touch), SetOptions{.onPress = [weak](eng::TouchEvent&) {
                                               if (auto s = weak.lock()) s->onPressTouch();
                                             },
                                             .onRelease = [weak](eng::TouchEvent&) {
                                               if (auto s = weak.lock()) s->onReleaseTouch();
                                             },
                                             .onCancel = [weak](eng::TouchEvent&) {
                                               if (auto s = weak.lock()) s->onCancelTouch();
                                             }});
  t->update(t->isChecked);
  return t;
}

}  // namespace morvane
