/*
 * Fills in the lower parts of the results from the game record and animates them. The constructors
 * registered at the end make each part with its children empty or invisible; `show` or `play`
 * later reads `GAME()`, sets texts and pictures and starts the transitions, pausing its task with
 * `WAIT` between steps. The rows and the scoreboard both look up their sibling "groupCombo", since
 * the streak line decides how high they sit. The coin spray shares `isWaiting` between `play`, its
 * own task, `reset` and `finalize`, so that a caller can hold until the spray is over.
 */
#include "src/ui/fin/reward.hpp"

#include <cmath>

#include "engine/particles/particles.hpp"
#include "lib/audioEx.hpp"
#include "lib/fileSystem.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/_SHADOW_LABEL.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_USER.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/ext/_UTIL.hpp"
#include "src/ui/fin/parts.hpp"

namespace morvane {

namespace {

// A missing sibling, or one of another type, makes the cast null and counts as no streak line.
bool streakShown(const eng::DisplayObject& part) {
  auto line = std::dynamic_pointer_cast<StreakLine>(finSibling(part, "groupCombo"));
  return line && line->shown();
}

// The display records of the drops, or nothing without `_USER`.
Json rsInfo(const Json& drops) {
  // The pointer form of `any_cast` gives null on another type instead of throwing, so `p`, the
  // pointer it holds and the method are tested in turn before the call.
  const std::any* v = globals().peek("_USER");
  const auto* p = v ? std::any_cast<std::shared_ptr<User>>(v) : nullptr;
  if (!p || !*p || !(*p)->has("getRsInfo")) return Json::array();
  // The outer array is the argument list: the whole list of drops goes in as one argument.
  const Json info = (*p)->call("getRsInfo", Json::array({drops}));
  return info.is_array() ? info : Json::array();
}

std::shared_ptr<eng::Group> row(eng::Group& parent, const std::string& id, double y) {
  auto g = std::make_shared<eng::Group>();
  g->setId(id);
  g->setPosition(W(), y);  // off the right edge until `show`
  parent.insert(g);
  return g;
}

// A row's title, right-aligned before the icons.
void rowTitle(eng::Group& r, const std::string& text) {
  // x is the middle of the label, so half its width is taken off: a title 60 wide sits at -52 and
  // ends at -22, whatever its length.
  auto t = SHADOW_LABEL({.text = text, .set = {.id = "title", .parent = &r}});
  t->setX(-22 - t->width() / 2);
}

// The label, icon and number of a row; the icon sits at x 0 so that the rows line up on it.
void fillRow(eng::Group& r, const std::string& title, const char* icon, double iconWh, const std::string& number) {
  rowTitle(r, title);
  IMG(ImgOptions{.image = {.texture = ImgTexture(icon)}, .set = {.wh = iconWh, .id = "icon", .parent = &r}});
  BITMAP_LABEL({.text = number, .font = "number", .fontSize = getFontSize() + 5, .align = "left",
                .set = {.anchor = eng::Point{0, 0.5}, .x = 20, .id = "number", .parent = &r}});
}

// Child indexes start at 1 and the rest move down after each removal, so taking index 1 again and
// again empties the row.
void clearRow(eng::Group& r) {
  while (r.childCount() > 0) r.remove(1);
}

// Anything that isn't a number counts as 0 and gives "+" before the formatted 0. Only the plus is
// added here; a negative value goes to `formatMoney` as it is.
std::string signedText(const Json& n) {
  const double v = toNumber(n).value_or(0);
  return (v >= 0 ? "+" : "") + formatMoney(v);
}

}  // namespace

// ---------------------------------------------------------------- reward rows

RewardRows::Placement RewardRows::placement(bool streak, bool hasPrize, bool wide) {
  // On a normal screen y is 120 with a streak, 120 - 15 - 15 = 90 with a prize only, and 120 - 15
  // + 20 = 125 with neither, where the rows move down to make room for the face. The wide screen
  // gives 105, 85 and 120 for the same cases.
  Placement p{.y = wide ? 115.0 : 120.0};
  if (!streak) {
    p.y -= 15;
    if (hasPrize) p.y -= 15;
    else {
      p.face = true;
      p.y += 20;
    }
  } else if (wide) {
    p.y -= 10;
  }
  return p;
}

void RewardRows::show(double time) {
  // The rows are filled anew on each call, so the record must be complete before this runs. A
  // missing or empty "prize" leaves out the third row.
  const GameRecord& g = GAME();
  const Json drops = g.reward.value("prize", Json());
  const bool hasPrize = drops.is_array() && !drops.empty();
  const Placement at = placement(streakShown(*this), hasPrize, IS_WIDE_SCREEN());
  setY(at.y);
  // The face of an earlier call goes first, or a second one would be laid over it.
  if (face) face->removeSelf();
  face = nullptr;
  if (at.face) {
    // The test for an empty winner keeps a game without one from counting as won when the uid is
    // empty too; it shows the sad face.
    const bool won = g.p1 && !g.winner.empty() && g.winner == g.p1->uid;
    face = IMG(ImgOptions{.image = {.texture = ImgTexture(won ? "img/head/winning.png" : "img/head/sad.png")},
                          .set = {.wh = 36, .y = -60, .alpha = 0.7, .id = "face", .parent = this}});
  }
  // With `time` 500 a step is 175 ms while a slide lasts 500, so the rows overlap. The call
  // returns after 350 ms, or 525 with a prize, and the last row is then still moving for 325 ms.
  const double step = 0.35 * time;
  clearRow(*coin);
  fillRow(*coin, _("金幣:"), "img/icon/coin.png", 30, signedText(g.reward.value("coin", Json(0))));
  clearRow(*exp);
  fillRow(*exp, _("經驗:"), "img/icon/exp.png", 23, signedText(g.reward.value("exp", Json(0))));
  clearRow(*prize);
  if (hasPrize) {
    rowTitle(*prize, _("獎品:"));
    const Json info = rsInfo(drops);
    // `x` is the left edge of the current drop. The first picture is centred at 2 and its amount
    // starts at 16; if that text is 10 wide, the next drop starts at -10 + 34 + 10 = 34.
    double x = -10;
    // Drops and display records are paired by index, so the loop ends with the shorter list and a
    // drop without a record isn't drawn.
    for (std::size_t i = 0; i < drops.size() && i < info.size(); ++i) {
      const Json pic = info[i].value("pic", Json::object());
      const double scale = pic.is_object() ? toNumber(pic.value("scale", Json(1))).value_or(1) : 1;
      // When no picture can be made, the amount and the spacing stay.
      if (auto img = makeImage(imgSourceFromJson(pic.is_object() ? pic : Json::object()))) {
        img->setScale(scale * 0.45, scale * 0.45);
        img->setX(x + 12);
        prize->insert(img);
      }
      // A drop that isn't an object, or has no amount, shows as "x1".
      const Json amount = drops[i].is_object() ? drops[i].value("amount", Json(1)) : Json(1);
      auto n = LABEL({.text = "x" + numberToText(toNumber(amount).value_or(1)), .fontSize = "-2",
                      .set = {.anchor = eng::Point{0, 0.5}, .x = x + 26, .parent = prize.get()}});
      x += 34 + n->width();
    }
  }
  // The row is put back at x = W() before its transition, so a repeated `show` slides it in again.
  // `outBack` runs a little past 0 and settles back.
  const auto slide = [this](const std::shared_ptr<eng::Group>& r, double y, double t) {
    r->setPosition(W(), y);
    transition::play(r, TransitionParams{.x = 0, .time = t, .easing = eng::easing::outBack});
  };
  slide(coin, 0, time);
  WAIT(step);
  slide(exp, 26, time);
  WAIT(step);
  // Set on every call, because a previous result may have left the row in the other state.
  prize->setVisible(hasPrize);
  if (hasPrize) {
    slide(prize, 52, time);
    WAIT(step);
  }
}

void RewardRows::hide() {
  // The target is relative to the present y, so the rows sink by one screen height from wherever
  // `show` placed them. Nothing waits here; the caller goes on at once.
  transition::play(shared_from_this(),
                   TransitionParams{.y = y() + H(), .alpha = 0, .time = 500, .easing = eng::easing::inQuad});
}

// ---------------------------------------------------------------- coin spray

double CoinSpray::rateFor(double amount) {
  // The first limit above the amount decides, and a limit itself belongs to the next step: 499
  // gives 7, 500 gives 8, -700 gives 8, and 50000000000 or more gives 21.
  const double a = std::fabs(amount);
  static const std::pair<double, double> table[] = {{500, 7},       {5000, 8},       {50000, 9},       {500000, 11},
                                                    {5000000, 13},  {50000000, 15},  {500000000, 17},  {5000000000, 19},
                                                    {50000000000, 20}};
  for (const auto& [below, rate] : table)
    if (a < below) return rate;
  return 21;
}

void CoinSpray::play() {
  const GameRecord& g = GAME();
  const double amount = toNumber(g.reward.value("coin", Json(0))).value_or(0);
  // Leaves before `isWaiting` is set, so nobody waits for a spray that doesn't start.
  if (amount == 0) return;
  // Set before the task is made, so a caller that looks right after `play` already sees the wait.
  isWaiting = true;
  // Both emitters are kept between plays (`autoClear` is off) and made again only when missing or
  // when the widget no longer owns its emitter.
  if (!coin || !coin->ownsEmitter())
    coin = EMITTER(EmitterOptions{.name = kCoin,
                                  .particle = Json{{"name", "report_reward_coin"}, {"rate", 10}, {"duration", 1000}},
                                  .loop = false,
                                  .autoStart = false,
                                  .autoClear = false,
                                  .set = {.id = "coin", .parent = this}});
  if (!flare || !flare->ownsEmitter())
    flare = EMITTER(EmitterOptions{.name = kFlare,
                                   .particle = Json{{"name", "report_reward_flare"}, {"rate", 7}, {"duration", 1000}, {"delay", 100}},
                                   .loop = false,
                                   .autoStart = false,
                                   .autoClear = false,
                                   .set = {.id = "flare", .parent = this}});
  std::weak_ptr<eng::DisplayObject> weak = shared_from_this();
  task_ = SYNC(
      [weak, amount] {
        // A spray freed before its task gets to run ends the task here.
        auto self = std::static_pointer_cast<CoinSpray>(weak.lock());
        if (!self) return;
        const std::string side = finWinnerSide();
        // Without a winner the spray ends here, and so does the wait on it.
        if (side.empty()) {
          self->isWaiting = false;
          return;
        }
        // The emitters stand on the side away from the winner and lean the other way: if p2 wins
        // they are at -90, the side where the scoreboard has p1, turned by 65.
        for (const auto& e : {self->coin, self->flare}) {
          e->setX(side == "p2" ? -90 : 90);
          e->setRotation(side == "p2" ? 65 : -65);
        }
        // Replaces the rate 10 from construction, and must come before `start` to count for this
        // burst; 3000 coins give a rate of 8.
        self->coin->change("report_reward_coin", rateFor(amount), 0);
        self->coin->start(1000);
        self->flare->start(1000);
        // Eight sounds 200 ms apart take 1600 ms, and the pause after them 500, so `isWaiting`
        // falls about 2.1 s after the start although the emitters run for 1000 ms.
        for (int i = 0; i < 8; ++i) {
          AUDIO().play("sound", "coin");
          WAIT(200);
          if (weak.expired()) return;
        }
        WAIT(500);
        if (auto s = std::static_pointer_cast<CoinSpray>(weak.lock())) s->isWaiting = false;
      },
      "fin:coinSpray");
}

void CoinSpray::reset() {
  // Ends the wait and hides the part; cancelling the task and deleting the emitters is left to
  // `finalize`.
  setVisible(false);
  isWaiting = false;
}

void CoinSpray::finalize() {
  // The task is cancelled before its emitters are deleted. It can then no longer clear
  // `isWaiting`, so that is done here. The emitters are deleted by the same names `play` gave
  // them.
  if (task_) CANCEL(task_);
  task_.reset();
  isWaiting = false;
  Util::deleteEmitter(kCoin);
  Util::deleteEmitter(kFlare);
}

// ---------------------------------------------------------------- scoreboard

void Scoreboard::show(double time) {
  const GameRecord& g = GAME();
  // With a streak line y is 110, without one 85; on a wide screen 95 and 70.
  setY((IS_WIDE_SCREEN() ? 95 : 110) - (finSibling(*this, "groupCombo") &&
                                                 std::dynamic_pointer_cast<StreakLine>(finSibling(*this, "groupCombo"))->shown()
                                             ? 0
                                             : 25));
  const Json series = finSeries();
  // The series maps each uid to its wins and has the games played under "total". An empty seat, or
  // a player without an entry, shows 0.
  const auto wins = [&](const std::shared_ptr<PlayerRecord>& seat) {
    return seat ? numberToText(toNumber(series.value(seat->uid, Json(0))).value_or(0)) : std::string("0");
  };
  // The `Ref` labels lie exactly over the plain ones, so both must get the same text or the shine
  // would show other digits.
  for (const auto& l : {leftStrike, leftStrikeRef}) l->setText(wins(g.p1));
  for (const auto& l : {rightStrike, rightStrikeRef}) l->setText(wins(g.p2));
  const double played = toNumber(series.value("total", Json(0))).value_or(0);
  total->setText(numberToText(played));
  for (const auto& l : {leftStrike, rightStrike})
    transition::play(l, TransitionParams{.alpha = 0.8, .yScale = 1, .time = time, .easing = eng::easing::outQuad});
  vs->setAlpha(0.5);
  // The number of games appears only from the second game of a series on.
  total->setAlpha(played > 1 ? 0.5 : 0);
  // The shine has to wait until the numbers have unfolded, as its labels are set to full height at
  // once.
  WAIT(time);
  const std::string dir = fileLayer().getDir(DirCode()).value_or("");
  for (const auto& l : {leftStrikeRef, rightStrikeRef}) {
    l->setYScale(1);
    // The mask lets only a slanted band of the overlay show; moving it from -24 to 80 in 800 ms
    // sweeps that band across the digits.
    l->setMask(eng::Mask{.file = "img/ui/mask/mask_scanline.png", .baseDir = dir, .offsetX = -24, .scaleY = 0.5, .rotation = -55});
    l->setAlpha(1);
    transition::play(l, TransitionParams{.maskX = 80, .time = 800, .easing = eng::easing::outSine});
  }
}

void Scoreboard::hide() {
  transition::play(shared_from_this(), TransitionParams{.y = y() + H(), .time = 500, .easing = eng::easing::inQuad});
}

// ---------------------------------------------------------------- modules

void registerFinRewardModules() {
  registerModule("src.ui.fin.reward", [] {
    return std::any(UiConstructor([](UiRecord&) -> eng::DisplayPtr {
      auto r = std::make_shared<RewardRows>();
      r->setId("reward");
      // The y values 0, 26 and 52 are the ones `show` slides the rows to.
      r->coin = row(*r, "coin", 0);
      r->exp = row(*r, "exp", 26);
      r->prize = row(*r, "prize", 52);
      return r;
    }));
  });
  registerModule("src.ui.fin.rewardAnimation", [] {
    return std::any(UiConstructor([](UiRecord&) -> eng::DisplayPtr {
      auto s = std::make_shared<CoinSpray>();
      s->setId("betAnima");
      return s;
    }));
  });
  registerModule("src.ui.fin.declaration", [] {
    return std::any(UiConstructor([](UiRecord&) -> eng::DisplayPtr {
      auto d = std::make_shared<Scoreboard>();
      d->setId("declaration");
      const auto strike = [&](const char* id, double x, bool ref) {
        // The numbers start invisible and almost flat, and `show` opens them by raising the y
        // scale to 1.
        auto l = BITMAP_LABEL({.text = "0", .font = "title", .fontSize = 88, .set = {.x = x, .yScale = 0.01, .alpha = 0, .id = id, .parent = d.get()}});
        // Additive blending makes the overlay brighten the digits below it instead of covering
        // them.
        if (ref) l->setBlendMode(eng::BlendMode::Add);
        return l;
      };
      d->leftStrike = strike("leftStrike", -80, false);
      d->rightStrike = strike("rightStrike", 80, false);
      // Made after the plain numbers so that they are drawn above them.
      d->leftStrikeRef = strike("leftStrikeRef", -80, true);
      d->rightStrikeRef = strike("rightStrikeRef", 80, true);
      d->vs = BITMAP_LABEL({.text = "VS", .font = "title", .fontSize = 25, .set = {.y = -5, .alpha = 0, .id = "vs", .parent = d.get()}});
      d->total = BITMAP_LABEL({.text = "", .font = "title", .fontSize = 15, .set = {.y = 15, .alpha = 0, .id = "total", .parent = d.get()}});
      IMG(ImgOptions{.image = {.texture = ImgTexture("img/head/winning.png")},
                     .set = {.wh = 28, .alpha = 0, .id = "winning", .parent = d.get()}});
      return d;
    }));
  });
}

}  // namespace morvane
