#include "src/ui/_STATUSBAR.hpp"

#include <cmath>

#include "lib/storyboardEx.hpp"
#include "lib/timing.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_USER.hpp"

namespace morvane {

namespace {

constexpr const char* kModule = "src.ui._STATUSBAR";
constexpr const char* kGlobal = "_STATUSBAR";

User* findUser() {
  const std::any* v = globals().peek("_USER");
  const auto* p = v ? std::any_cast<std::shared_ptr<User>>(v) : nullptr;
  return p && *p && (*p)->hasRecord() ? p->get() : nullptr;
}

std::shared_ptr<Label> counter(StatusBar& bar, const char* id, double x) {
  return LABEL({.text = "0", .align = "left", .fontSize = 12, .color = "#ffffff",
                .set = {.anchor = eng::Point{0, 0.5}, .x = x, .y = 0, .id = id, .parent = &bar}});
}

}  // namespace

StatusBar::StatusBar() = default;

void StatusBar::onFinalize() { eng::cancelTimer(roll_); }

void StatusBar::show(double coinValue, double gemValue) {
  shownCoin = coinValue;
  shownGem = gemValue;
  coin->setText(numberToText(coinValue));
  gem->setText(numberToText(gemValue));
}

void StatusBar::update(bool atOnce) {
  User* user = findUser();
  if (!user) return;
  const UserRecord& record = user->data();
  const double level = record.lv();
  lv->setText("LV:" + numberToText(level));
  double done = 0, span = 1;
  if (user->has("getUserExpInfo") && level >= 1) {
    try {
      const Json info = user->call("getUserExpInfo", Json::array({level}));
      span = toNumber(info[2]).value_or(1);
      done = record.exp() - toNumber(info[1]).value_or(0);
    } catch (const ProgrammingError&) {
      done = 0;  // a level beyond the table: an empty bar
    }
  }
  exp->setValue(std::max(0.0, done), span > 0 ? span : 1);

  eng::cancelTimer(roll_);
  roll_ = nullptr;
  const double coinTo = record.coin(), gemTo = record.gem();
  if (atOnce) {
    show(coinTo, gemTo);
    return;
  }
  const double coinFrom = shownCoin, gemFrom = shownGem;
  std::weak_ptr<eng::DisplayObject> weak = shared_from_this();
  roll_ = timer::delay(
      kRollMs / kRollSteps,
      [weak, coinFrom, gemFrom, coinTo, gemTo](const eng::TimerEvent& e) {
        auto self = std::static_pointer_cast<StatusBar>(weak.lock());
        if (!self) return;
        const double t = std::min(1.0, static_cast<double>(e.count) / kRollSteps);
        self->show(std::round(coinFrom + (coinTo - coinFrom) * t), std::round(gemFrom + (gemTo - gemFrom) * t));
      },
      kRollSteps);
}

void registerStatusBarModule() {
  registerModule(kModule, [] {
    return std::any(UiConstructor([](UiRecord&) -> eng::DisplayPtr {
      auto bar = std::make_shared<StatusBar>();
      const double left = -SAW() / 2 + 10;
      bar->lv = LABEL({.text = "LV:", .align = "left", .fontSize = 12, .color = "#ffffff",
                       .set = {.anchor = eng::Point{0, 0.5}, .x = left, .y = 0, .id = "lv", .parent = bar.get()}});
      bar->exp = PROGRESS({.width = 60, .height = 6, .set = {.x = left + 85, .y = 0, .id = "exp", .parent = bar.get()}});
      bar->coin = counter(*bar, "coin", 30);
      bar->gem = counter(*bar, "gem", 100);
      bar->setPosition(0, TOP(14, "safe"));
      return bar;
    }));
  });
}

std::shared_ptr<StatusBar> findStatusBar() {
  const std::any* v = globals().peek(kGlobal);
  const auto* p = v ? std::any_cast<eng::DisplayPtr>(v) : nullptr;
  return p ? std::dynamic_pointer_cast<StatusBar>(*p) : nullptr;
}

void loadStatusBar() {
  Globals& g = globals();
  g.global(kGlobal);
  if (!g.peek(kGlobal)) {
    if (!hasModule(kModule)) registerStatusBarModule();
    auto made = UI({.options = {{"path", kModule}, {"id", kGlobal}}, .parent = storyboard().getLayer("hud")});
    if (!made) throw ProgrammingError(kGlobal, "the module made no status bar");
    g.global(kGlobal, made);
  }
  updateStatusBar(true);
}

}  // namespace morvane
