/*
 * Shows coins gathering in a bank tile and pays them to the player on a tap. A worker job counts
 * the amount; its events reach update(), which rewrites only the labels that changed and switches
 * between a slow glow while running and a quicker blink when finished. No job at all means a full
 * bank. A tap takes the amount, starts a new job from zero, saves the user and plays the coin
 * burst, unless a gift is showing, which is opened first. Scene events wake the tile and put it to
 * sleep, and the status string ties this together: "sleep" makes it ignore job events. One
 * template serves both tile styles.
 */
#include "src/ui/tile/bank.hpp"

#include <cmath>
#include <cstdio>

#include "lib/audioEx.hpp"
#include "lib/i18n.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/decor.hpp"
#include "lib/ui/highlight.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/ui_core.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/_USER.hpp"
#include "src/ext/_BANK.hpp"
#include "src/ext/_USER/user_server.hpp"
#include "src/ext/_UTIL.hpp"
#include "src/ext/ads/_ADS.hpp"

namespace morvane {

namespace {

// The one id under which the job is added, found and removed, and its listeners registered.
constexpr const char* kJob = "bank";

// Falls back to the default when the user has no bank object, the field is missing or it is not a
// number: a limit stored as the text "40" still gives 30.
double bankField(const char* name, double def) {
  const Json bank = USER().get("bank");
  if (!bank.is_object()) return def;
  const auto it = bank.find(name);
  return it != bank.end() && it->is_number() ? it->get<double>() : def;
}

// Limit and speed are read from the user now, so a later change to them counts from the next job
// on.
JobRef addBankJob() {
  return worker().addJob({.id = kJob, .limit = bankField("limit", 30), .unit = 1, .speed = bankField("speed", 120),
                          .amountStart = 0});
}

// Repeats `cycle` every `everyMs`, the first at once.
eng::TimerHandle pulse(double everyMs, std::function<void()> cycle) {
  return timer::loop(everyMs, [cycle = std::move(cycle)](const eng::TimerEvent&) { cycle(); });
}

// Base is the tile style. Its members are reached through this-> because names from a base that
// depends on a template parameter are not found otherwise.
template <class Base>
class BankTile : public Base, public BankTileParts {
 public:
  BankLook look;
  // Each effect has a timer that starts its cycles and a tween for the cycle in progress. Stopping
  // one means cancelling both, or the tween would play on.
  eng::TimerHandle glowTimer, alertTimer, giftTimer;
  eng::TweenHandle glowTween, alertTween, giftTween;

  // Runs after makeTile(), since the glow and alert go into the tile's container, and needs the
  // tile in a shared pointer for the listeners below.
  void build() {
    const double d = IS_WIDE_SCREEN() ? 20 : 30;
    if (look.v2) {
      glow = IMG(ImgOptions{.image = {.path = look.glowPicture}, .set = {.alpha = 0, .id = "glow", .parent = this->container.get()}});
      // The size is a placeholder; doResize() stretches it over the container.
      alert = RECT({.set = {.width = 10, .height = 10, .anchor = eng::Point{0, 0}, .fillColor = ColorValue{1, 1, 0.9, 1},
                            .alpha = 0, .id = "alert", .parent = this->container.get()}});
    } else {
      glow = IMG(ImgOptions{.image = {.path = look.glowPicture},
                            .set = {.blendMode = "add", .alpha = 0, .id = "glow", .parent = this->container.get()}});
      alert = RECT({.set = {.width = 10, .height = 10, .anchor = eng::Point{0, 0}, .fillColor = ColorValue{1, 1, 1, 1},
                            .blendMode = "add", .alpha = 0, .id = "alert", .parent = this->container.get()}});
    }
    shade = RECT({.set = {.width = 100, .height = 50, .x = 50, .y = 43 + d, .fillColor = ColorValue{0, 0, 0, 0.35},
                           .id = "shade", .parent = this}});
    labelAmount = BITMAP_LABEL({.text = "", .font = "number", .fontSize = 19, .align = "left",
                                .set = {.anchor = eng::Point{0, 0.5}, .x = 7, .y = 28 + d, .id = "labelAmount", .parent = this}});
    progress = PROGRESS({.width = 40, .height = 6, .bg = ColorValue{0, 0, 0, 0.6}, .color = ColorValue{1, 1, 1},
                         .border = BorderOption{.width = 1, .color = ColorValue{1, 1, 1}}, .padding = 3,
                         .set = {.x = 5 + 23, .y = 42 + d, .id = "progress", .parent = this}});  // centred: 40 + 2 x 3 wide
    labelTime = BITMAP_LABEL({.text = "00:00:00", .font = "number", .fontSize = 16, .align = "left", .spacing = 0.5,
                              .set = {.anchor = eng::Point{0, 0.5}, .x = 5, .y = 56 + d, .id = "labelTime", .parent = this}});
    imgCheat = IMG(ImgOptions{.image = {.path = "img/icon/cheat.png"},
                              .set = {.width = 46, .height = 46, .anchor = eng::Point{0, 0.5}, .x = 4, .y = 30 + d,
                                      .alpha = 0.8, .isVisible = false, .id = "imgCheat", .parent = this}});
    imgGift = IMG(ImgOptions{.image = {.path = "img/icon/gift.png"},
                             .set = {.width = 38, .height = 38, .anchor = eng::Point{0, 0.5}, .x = 90, .y = 35 + d,
                                     .isVisible = false, .id = "imgGift", .parent = this}});
    AUDIO().setPath("sound", "rival_wrong", "audio/rival_wrong.mp3");
    AUDIO().setPath("sound", "coin", "audio/coin.mp3");
    // The listeners stay with the worker, so they hold the tile weakly. Events for a sleeping tile
    // are dropped; wake() catches up by reading the job itself.
    std::weak_ptr<BankTile> weak = std::static_pointer_cast<BankTile>(this->shared_from_this());
    for (const char* event : {"running", "finished"})
      worker().addListener(kJob, event, [weak](const JobEvent& e) {
        auto self = weak.lock();
        if (self && self->status != "sleep" && e.job) self->update(*e.job);
      });
  }

  // The null checks cover a resize that comes before build(). In the v2 look the glow copies the
  // picture's place and scale to lie exactly on it; otherwise it is fitted to the container.
  void doResize(const TileRect& r) override {
    Base::doResize(r);
    const eng::Size box{this->container->width(), this->container->height()};
    if (alert) alert->setSize(box.width, box.height);
    if (glow) {
      if (look.v2) {
        if (eng::DisplayPtr pic = this->picture()) {
          glow->setPosition(pic->x(), pic->y());
          glow->setScale(pic->xScale(), pic->yScale());
        }
      } else {
        scaleToFit(glow.get(), *this->container, 0.01);
      }
    }
  }

  // Scene events from the grid.
  void beforeEnter(Scene&) override { wake(); }
  void onWakeup(Scene&) override { wake(); }
  void beforeExit(Scene&) override { sleepNow(); }
  void onSleep(Scene&) override { sleepNow(); }
  // The gift is hidden only after the scene has left. Before that, beforeExit() merely stops its
  // movement, so it does not vanish in view.
  void afterExit(Scene&) override { hideGift(); }
  // Cancelling the timers matters here, because their callbacks use this directly.
  void onDestroy(Scene&) override {
    worker().removeListener(kJob);
    sleepNow();
  }

  void wake() override {
    Ads* ads = findADS();
    if (ads && ads->isShowGift())
      showGift();
    else
      hideGift();
    JobRef job = worker().getJob(kJob);
    if (!job) {
      showFull();
      return;
    }
    // After a sleep the stored status is "sleep", which differs from the job's, so this update
    // starts the glow or the blink again.
    update(*job);
  }

  void sleepNow() override {
    status = "sleep";
    hideAlert();
    hideGlow();
    stopGiftAnimation();
  }

  void update(const TimedJob& job) override {
    // Written this way round, the test also turns away a limit that is not a number. Nothing is
    // drawn without a positive limit.
    if (!(job.limit > 0)) return;
    imgCheat->setVisible(job.isCheat);
    // Job events can repeat the same values, so each label is compared with what it shows and
    // written only on a change.
    if (job.amount != valueAmount) {
      writeAmount(job.amount, job.limit);
      valueAmount = job.amount;
    }
    const std::string time = bankClock(job.countdown);
    if (time != textTime) {
      labelTime->setText(time);
      labelTime->setVisible(true);
      textTime = time;
      ++labelWrites;
    }
    // The lights change only with the status; restarting them on every event would keep setting
    // their cycles back to the start.
    if (job.status != status) {
      status = job.status;
      if (status == "running") {
        hideAlert();
        showGlow();
      } else if (status == "finished") {
        hideGlow();
        showAlert();
      }
    }
  }

  bool tap() override {
    const double now = std::floor(eng::engine().wall().now());
    morvane::hideHighlight(this->shared_from_this());
    // The clock is rounded down, so taps within the same whole unit count once: after 10.2, one at
    // 10.9 is ignored, but after 10.9, one at 11.0 goes through. A negative lastTap means there
    // was no tap yet.
    if (lastTap >= 0 && now - lastTap < 1) {
      lastTap = now;
      return true;
    }
    lastTap = now;
    Ads* ads = findADS();
    // The gift comes before the coins: this tap leaves the bank untouched. The bobbing is
    // cancelled first, so that only the fade moves the picture.
    if (imgGift->isVisible() && ads && ads->isShowGift()) {
      ads->openGift();
      transition::cancel(giftTween);
      timer::cancel(std::exchange(giftTimer, nullptr));
      std::weak_ptr<eng::DisplayObject> gift = imgGift;
      transition::play(imgGift, {.alpha = 0, .time = 300, .onComplete = [gift] {
                                   if (auto g = gift.lock()) g->setVisible(false);
                                 }});
      return true;
    }
    // Three cases. A job with 12 coins pays 12 and is replaced by one starting at 0; the amount is
    // read before the job is removed. A job still at 0 pays nothing and runs on. Without a job the
    // bank is full and pays its whole limit, and counting starts.
    double amount = 0;
    Worker& jobs = worker();
    if (JobRef job = jobs.getJob(kJob)) {
      if (job->amount > 0) {
        amount = job->amount;
        jobs.removeJob(kJob);
        addBankJob();
      }
    } else {
      amount = bankField("limit", 30);
      addBankJob();
    }
    if (amount > 0) {
      UserRecord& record = USER().data();
      // The new balance is set before the save and the upload, so both carry it, and the resource
      // display is refreshed last.
      record.setCoin(record.coin() + amount);
      USER().save();
      uploadUser(USER(), true);
      UTIL().updateAllResourceInfo();
    }
    getCoin(amount);
    return true;
  }

  void getCoin(double amount, const std::string& layer = "hud") override {
    (void)layer;  // the burst stands in the hud layer
    // The burst starts from the middle of the tile's width, a quarter down its height: for 100 by
    // 120 that is the local point (50, 30), converted to the stage.
    const eng::Point at = this->localToStage({this->width() / 2, this->height() / 4});
    Bank& bank = BANK();
    bank.setPosition(at.x, at.y);
    // An empty tap also comes through here: it gets the other sound and passes 0 on.
    if (amount > 0) {
      bank.wakeup();
      AUDIO().play("sound", "coin");
    } else {
      AUDIO().play("sound", "rival_wrong");
    }
    bank.getCoin(amount);
  }

  // Dropping the job makes the bank full at the limit the user has now, so the next tap pays that
  // whole limit.
  void levelup() override {
    worker().removeJob(kJob);
    showFull();
  }

  void showGift() {
    stopGiftAnimation();
    // A tapped gift was faded to 0, so its opacity has to be restored as well as its visibility.
    imgGift->setAlpha(1);
    imgGift->setVisible(true);
    giftBobbing = true;
    const double y = imgGift->y();
    std::weak_ptr<eng::DisplayObject> gift = imgGift;
    // Up 3 units and back in 400 ms, then still for the rest of the second. Each cycle starts from
    // the same y, so small errors do not add up.
    giftTimer = pulse(1000, [this, gift, y] {
      auto g = gift.lock();
      if (!g) return;
      g->setY(y);
      giftTween = transition::play(g, TransitionChain{.steps = {{.y = y - 3, .time = 200, .easing = eng::easing::outQuad},
                                                                {.y = y, .time = 200, .easing = eng::easing::inQuad}}});
    });
  }
  void hideGift() {
    stopGiftAnimation();
    imgGift->setVisible(false);
  }
  // The exchange empties each handle as it is cancelled, so stopping again does not cancel the
  // same one twice.
  void stopGiftAnimation() {
    giftBobbing = false;
    timer::cancel(std::exchange(giftTimer, nullptr));
    transition::cancel(std::exchange(giftTween, nullptr));
  }

  void showGlow() {
    hideGlow();
    glowOn = true;
    const double up = look.v2 ? 0.7 : 0.3;
    const double pause = look.v2 ? 1000 : 0;
    std::weak_ptr<eng::DisplayObject> g = glow;
    // The period equals the length of the chain, so cycles do not overlap: 1000 + 2000 + 2000 =
    // 5000 ms in the v2 look, 4000 ms without the pause.
    glowTimer = pulse(pause + 4000, [this, g, up, pause] {
      if (auto o = g.lock())
        glowTween = transition::play(o, TransitionChain{.steps = {{.alpha = up, .time = 2000, .delay = pause},
                                                                  {.alpha = 0, .time = 2000}}});
    });
  }
  void hideGlow() {
    glowOn = false;
    timer::cancel(std::exchange(glowTimer, nullptr));
    transition::cancel(std::exchange(glowTween, nullptr));
    // A cancelled tween stops at whatever opacity it had reached, so the picture is cleared by
    // hand.
    if (glow) glow->setAlpha(0);
  }
  void showAlert() {
    hideAlert();
    alertOn = true;
    const double up = look.v2 ? 0.4 : 0.2;
    std::weak_ptr<eng::DisplayObject> a = alert;
    alertTimer = pulse(1000, [this, a, up] {
      if (auto o = a.lock())
        alertTween = transition::play(o, TransitionChain{.steps = {{.alpha = up, .time = 500}, {.alpha = 0, .time = 500}}});
    });
  }
  void hideAlert() {
    alertOn = false;
    timer::cancel(std::exchange(alertTimer, nullptr));
    transition::cancel(std::exchange(alertTween, nullptr));
    if (alert) alert->setAlpha(0);
  }

 private:
  void writeAmount(double amount, double limit) {
    labelAmount->setText("@ " + numberToText(amount) + "/" + numberToText(limit));
    progress->setValue(amount, limit);
    ++labelWrites;
  }
  // No job: the bank shows full at its limit.
  void showFull() {
    const double limit = bankField("limit", 30);
    imgCheat->setVisible(false);
    writeAmount(limit, limit);
    // The stored amount, time and status must match what is shown, as update() compares against
    // them. With 30 shown and a new job at 0, the difference makes it write again.
    valueAmount = limit;
    labelTime->setText("00:00:00");
    textTime = "00:00:00";
    status = "finished";
    hideGlow();
    showAlert();
  }
};

// The look is set before makeTile(), because doResize() reads it, and build() comes after, because
// it needs the container. The release handler belongs to the tile and so holds it weakly; if the
// tile is gone, the touch still counts as handled.
template <class Base>
eng::DisplayPtr makeBankTile(BankLook look) {
  auto tile = std::make_shared<BankTile<Base>>();
  tile->look = look;
  std::weak_ptr<BankTile<Base>> weak = tile;
  makeTile(tile, TileOptions{.title = _("銀行"), .subtitle = std::string("BANK"),
                             .img = Json{{"t", "_IMG"}, {"texture", look.picture}},
                             .onRelease = [weak](eng::TouchEvent&) {
                               if (auto t = weak.lock()) return t->tap();
                               return true;
                             }});
  tile->build();
  return tile;
}

}  // namespace

// Fractions are cut off and whole days dropped: 3725.9 gives "01:02:05" and 90000 gives
// "01:00:00". Negative, infinite and not-a-number input gives zeros, checked before the cast,
// which would be undefined for the last two.
std::string bankClock(double seconds) {
  long long s = seconds > 0 && std::isfinite(seconds) ? static_cast<long long>(seconds) % 86400 : 0;
  char text[16];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  return text;
}

// Registers one constructor per style under its module name; a tile is built only when that
// constructor is called. Each is wrapped as a UiConstructor explicitly, since std::any gives back
// only the exact type put in.
void registerBankTileModules() {
  registerModule("src.ui.tile.bank", [] {
    return std::any(UiConstructor([](UiRecord&) -> eng::DisplayPtr {
      return makeBankTile<Tile>({.v2 = false, .picture = "img/tile/bank_2.jpg", .glowPicture = "img/tile/bank_2_glow.jpg"});
    }));
  });
  registerModule("src.ui.tile.v2.bank", [] {
    return std::any(UiConstructor([](UiRecord&) -> eng::DisplayPtr {
      return makeBankTile<TileV2>({.v2 = true, .picture = "img/tile/v2/bank.jpg", .glowPicture = "img/tile/v2/bank_glow.jpg"});
    }));
  });
}

}  // namespace morvane
