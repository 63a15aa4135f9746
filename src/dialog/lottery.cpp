// The prize reveal on screen: building its parts, the reveal sequence in one coroutine that the
// scene owns, hurrying, the description panel, the series announcements and closing.
#include "src/dialog/lottery.hpp"

#include <algorithm>
#include <cmath>

#include "lib/_APP.hpp"
#include "lib/_DS.hpp"
#include "lib/cowork.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_EMITTER.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "lib/ui/kit.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_GS.hpp"
#include "src/_USER.hpp"
#include "src/dialog/lottery_scene.hpp"
#include "src/dialog/panel.hpp"
#include "src/dialog/unlock.hpp"
#include "src/ext/_UTIL.hpp"
#include "src/home.hpp"

namespace morvane::dialog {

namespace {

// Plans the drops on entry, builds hidden views for them, and then plays them in from one main
// task that starts a further task per drop. The scene holds the shared state: the pace, the
// running tasks and tweens, and the flags that tell what a tap means at the moment. A tap before
// the reveal is ready lowers the pace, and a later one opens the drop's description. Tweens are
// recorded on the scene so that closing can stop them all at once. Views, glows and planned drops
// share one index and must stay in step.
constexpr double kHurryPace = 0.3;
constexpr double kTitleY = -200, kPanelY = 175, kButtonY = 250, kDropSize = 64;

// Times of the sequence scaled by the pace in force when the step starts.
double paced(const LotteryScene& s, double ms) { return ms * s.pace; }

// Null handles are dropped here, so cancelAll works on real ones; the list grows until cancelAll
// empties it.
void track(LotteryScene& s, eng::TweenHandle h) {
  if (h) s.tweens.push_back(std::move(h));
}

void play(LotteryScene& s, const eng::DisplayPtr& o, TransitionParams p) { track(s, transition::play(o, std::move(p))); }

// Also appends the glow to the scene's list, so it must be called once per drop in ascending
// order, or the glows would no longer match the views.
std::shared_ptr<eng::Group> buildDrop(LotteryScene& s, int index) {
  const LotteryDrop& d = s.plan.drops[static_cast<std::size_t>(index)];
  auto g = std::make_shared<eng::Group>();
  g->setId("drop" + std::to_string(index + 1));
  auto glow = IMG(ImgOptions{.image = {.path = "img/ui/dialog/lottery/glow.png"},
                             .set = {.tint = rarityColor(d.rarity()), .scale = 2.0, .blendMode = "add", .alpha = 0.9, .id = "glow", .parent = g.get()}});
  const Json pic = d.info.value("pic", Json::object());
  // A drop without a usable picture path still gets its glow, caption and tap target.
  if (pic.value("path", Json()).is_string())
    IMG(ImgOptions{.image = {.path = pic["path"].get<std::string>()}, .set = {.wh = kDropSize, .id = "pic", .parent = g.get()}});
  auto caption = LABEL({.text = d.caption, .fontSize = 13.0, .set = {.y = kDropSize / 2 + 14, .id = "caption", .parent = g.get()}});
  fitWidth(*caption, kLotteryColumn - 6);
  if (!d.badge.empty())
    LABEL({.text = d.badge, .fontSize = 11.0, .color = rarityColor(d.badgeRarity),
           .set = {.x = 22, .y = -kDropSize / 2 - 2, .rotation = 20.0, .id = "badge", .parent = g.get()}});
  if (d.consolation)
    LABEL({.text = _("安慰獎"), .fontSize = 11.0, .color = ColorValue{1, 0.25, 0.25},
           .set = {.x = -22, .y = -kDropSize / 2 - 2, .rotation = -20.0, .id = "consolation", .parent = g.get()}});
  if (d.isNew())
    IMG(ImgOptions{.image = {.path = "img/ui/dialog/lottery/new.png"},
                   .set = {.wh = 22, .x = kDropSize / 2, .y = kDropSize / 2 + 4, .id = "new", .parent = g.get()}});
  // A wide target so a tap anywhere on the drop counts.
  auto hit = std::make_shared<eng::Rect>(kLotteryColumn - 8, kLotteryRow - 20);
  hit->setFillColor({1, 1, 1, 0});
  // The fill is fully transparent, so the rectangle is marked as hit-testable explicitly. It goes
  // in last and thus lies over the pictures.
  hit->setHitTestable(true);
  hit->setId("hit");
  g->insert(hit);
  std::weak_ptr<Scene> weak = s.self();
  hit->addListener("tap", [weak, index](eng::Event&) {
    if (auto live = std::static_pointer_cast<LotteryScene>(weak.lock())) live->tapDrop(index);
    return true;
  });
  s.glows.push_back(glow);
  return g;
}

// One drop's way into the field; each step takes the pace in force when it starts.
void dropIn(LotteryScene& s, int index) {
  const LotteryDrop& d = s.plan.drops[static_cast<std::size_t>(index)];
  const auto& g = s.dropViews[static_cast<std::size_t>(index)];
  // The rotation passes through quarters of this value: a turn of 1 gives 90, 180, 270 and 360
  // degrees, and -1 gives the same the other way round.
  const double b = d.bounce, turn = d.turn * 360.0;  // a full turn in four steps
  g->setVisible(true);
  // The field is scaled, so the screen height is divided by its scale: with H() at 480 and a scale
  // of 0.5, the drop starts at -960 in the field, which is 480 above the field's origin on screen.
  g->setPosition(0, -H() / s.plan.fieldScale);
  g->setScale(0.3, 0.3);
  play(s, g, {.y = d.y, .xScale = 1, .yScale = 1, .time = paced(s, 200), .easing = eng::easing::outQuad});
  if (const auto& glow = s.glows[static_cast<std::size_t>(index)]) play(s, glow, {.xScale = 1, .yScale = 1, .time = paced(s, 250)});
  WAIT(paced(s, 200));
  play(s, g, {.y = d.y - 5 * b, .rotation = turn * 0.25, .time = paced(s, 120)});
  WAIT(paced(s, 120));
  std::weak_ptr<Scene> weak = s.self();
  // The sideways slide takes 450 ms and runs beside three bounce steps of 125 ms. It therefore
  // ends last, about 75 ms after the bounce at an unchanged pace, and landed finds the drop at its
  // final place.
  play(s, g, {.x = d.x, .time = paced(s, 450), .onComplete = [weak, index] {
                if (auto live = std::static_pointer_cast<LotteryScene>(weak.lock())) live->landed(index);
              }});
  play(s, g, {.y = d.y, .rotation = turn * 0.5, .time = paced(s, 125)});
  WAIT(paced(s, 125));
  play(s, g, {.y = d.y - 2.5 * b, .rotation = turn * 0.75, .time = paced(s, 125)});
  WAIT(paced(s, 125));
  play(s, g, {.y = d.y, .rotation = turn, .time = paced(s, 125)});
}

void fadeInClose(LotteryScene& s, double ms) {
  // Both hurry and the end of the sequence call this; the flag lets the first one win, so the fade
  // isn't started twice.
  if (s.closeShown) return;
  s.closeShown = true;
  s.btnClose->setVisible(true);
  play(s, s.btnClose, {.alpha = 1, .time = ms});
}

// Blocks the main task: it shows one splash after another and waits for each to be hidden. First
// come the completed series, then the gem reward if there is one.
void announceSeries(LotteryScene& s) {
  User* found = findUserRecord();
  if (!found) return;
  User& user = *found;
  std::vector<Json> seen;
  for (const LotteryDrop& d : s.plan.drops) {
    if (d.type() != "collection") continue;
    const Json series = user.call("checkCollectionSeriesCompleted", Json::array({d.info}));
    if (!series.is_object() || !series.contains("id")) continue;
    // Two pieces of the same series in one draw would otherwise announce it twice.
    if (std::find(seen.begin(), seen.end(), series["id"]) != seen.end()) continue;
    seen.push_back(series["id"]);
  }
  DS& ds = user.ds();
  for (std::size_t i = 0; i < seen.size(); ++i) {
    // A pause of 800 ms separates two splashes, with the screen locked so that a tap meant for the
    // last one doesn't land on the reveal. The first splash comes without it.
    if (i > 0) {
      lockScreen();
      WAIT(800);
      unlockScreen();
    }
    const RowPtr row = ds.find("series", seen[i]);
    std::vector<std::string> pictures;
    // A series that isn't found in the data is still announced, just without pictures.
    if (row) {
      const Json rec = row->toJson();
      for (const Json& id : rec.value("children", Json::array()))
        if (const RowPtr piece = ds.find("collection", id)) {
          const Json pic = piece->toJson().value("pic", Json::object());
          pictures.push_back(pic.value("path", Json("")).is_string() ? pic.value("path", "") : "");
        }
    }
    s.splash = storyboard().showOverlay(
        "dialog.unlock",
        {.options = UnlockOptions{.title = "系列收集完成", .ytitle = -130, .alphaBg = 0.85, .fadeInTime = 500, .fadeOutTime = 500, .sound = "levelup",
                                  .beforeEnter = [pictures](Scene& splash) {
                                    // At most four pieces are shown, two to a row: the first two
                                    // at x -45 and 45 on y -30, the next two on y 60. The integer
                                    // division k / 2 gives the row.
                                    for (std::size_t k = 0; k < pictures.size() && k < 4; ++k)
                                      IMG(ImgOptions{.image = {.path = pictures[k]},
                                                     .set = {.wh = 80, .x = (k % 2 ? 45.0 : -45.0), .y = -30.0 + 90.0 * static_cast<double>(k / 2),
                                                             .id = "piece" + std::to_string(k + 1), .parent = &splash}});
                                    IMG(ImgOptions{.image = {.path = "img/item/pearl.png"}, .set = {.wh = 40, .x = -70, .y = 150, .id = "pearl", .parent = &splash}});
                                    LABEL({.text = _("獎勵：珍珠 x10"), .fontSize = 18.0, .set = {.x = 20, .y = 150, .id = "reward", .parent = &splash}});
                                  }}});
    if (s.splash) s.splash->wait(SceneDef::hidden);
  }
  const Json count = user.call("getCompleteSeriesCount");
  const double gems = count.is_number() ? count.get<double>() : 0;
  // Written as a negation so that NaN ends here too, along with zero and negative counts.
  if (!(gems > 0)) return;
  lockScreen();
  WAIT(800);
  unlockScreen();
  s.splash = storyboard().showOverlay(
      "dialog.unlock",
      {.options = UnlockOptions{.title = "獲得秘密獎勵", .ytitle = -130, .colorTitle = "yellow", .alphaBg = 0.85, .fadeInTime = 500, .fadeOutTime = 500, .sound = "levelup",
                                .beforeEnter = [gems](Scene& splash) {
                                  LABEL({.text = _("每完成 5 組收集系列") + "\n" + _("可獲得寶石x1"), .fontSize = 16.0,
                                         .set = {.y = -50, .id = "rule", .parent = &splash}});
                                  IMG(ImgOptions{.image = {.path = "img/icon/gem.png"}, .set = {.wh = 64, .y = 40, .id = "gem", .parent = &splash}});
                                  prepareParticle("gemFlare");
                                  EMITTER(EmitterOptions{.particle = {{"name", "gemFlare"}}, .set = {.y = 40, .id = "sparkle", .parent = &splash}});
                                  LABEL({.text = _("寶石 x") + numberToText(gems), .fontSize = 18.0, .set = {.y = 110, .id = "gems", .parent = &splash}});
                                }}});
  if (s.splash) s.splash->wait(SceneDef::hidden);
}

void sequence(LotteryScene& s) {
  playSound("gift");
  play(s, s.bg, {.alpha = 0.8, .time = 300});
  WAIT(paced(s, 200));
  s.titleTween = transition::play(s.title, TransitionParams{.x = 0, .time = paced(s, 500), .easing = eng::easing::outQuad});
  track(s, s.titleTween);
  std::weak_ptr<Scene> weak = s.self();
  const int n = static_cast<int>(s.plan.drops.size());
  for (int i = 0; i < n; ++i) {
    // A task per drop lets the next one start after 200 ms while the earlier ones are still
    // moving; at normal pace a drop needs about 770 ms to land.
    s.dropTasks.push_back(SYNC(
        [weak, i] {
          if (auto live = std::static_pointer_cast<LotteryScene>(weak.lock())) dropIn(*live, i);
        },
        "dialog.lottery:drop"));
    s.lastDropStart = eng::engine().nowMs();
    if (i + 1 < n) WAIT(paced(s, 200));
  }
  // Counted from the start of the last drop, 800 ms outlasts its 770 ms way in. Both sides scale
  // with the pace, so it also holds when hurried: 240 against 231. Shortening it could describe a
  // drop still on the move.
  WAIT(paced(s, 800));
  fadeInClose(s, 300);
  WAIT(paced(s, 100));
  // Without a best drop the first one is described. With no drops at all the panel stays hidden
  // and just the button appears.
  if (n > 0) s.describe(s.plan.best >= 0 ? s.plan.best : 0);
  // Set before the announcements, so taps and the back key already work in their final meaning
  // while those are still to come.
  s.ready = true;
  announceSeries(s);
  s.finished = true;
}

}  // namespace

// The same tap has two meanings: before the reveal is ready it hurries, afterwards it selects.
// Tapping the drop already described does nothing, so its panel isn't animated again.
void LotteryScene::tapDrop(int index) {
  if (!ready) {
    hurry();
    return;
  }
  if (index != described) describe(index);
}

// Works once per reveal: the pace is compared with the constant it was set from, so a second tap
// changes nothing. It also brings in the close button early.
void LotteryScene::hurry() {
  if (ready || lifecycle != SceneDef::shown) return;
  if (pace == kHurryPace) return;
  pace = kHurryPace;
  fadeInClose(*this, 200);
  // A title still sliding in restarts from where it stands.
  if (titleTween && title && title->x() != 0) {
    // The old tween is cancelled first, as two tweens on the same x would pull against each other.
    // The new one is tracked too, so closing can stop it.
    transition::cancel(titleTween);
    titleTween = transition::play(title, TransitionParams{.x = 0, .time = 150, .easing = eng::easing::outQuad});
    track(*this, titleTween);
  }
}

// Called when a drop's sideways slide ends. The spotlight goes to a drop flagged for show, or to
// the best one if its rarity is above 2: a best drop of rarity 3 gets it, one of rarity 2 does
// not.
void LotteryScene::landed(int index) {
  const LotteryDrop& d = plan.drops[static_cast<std::size_t>(index)];
  if (!(d.isShow() || (index == plan.best && d.rarity() > 2))) return;
  const auto& g = dropViews[static_cast<std::size_t>(index)];
  spotlit = index;
  spotLight->setVisible(true);
  // Converts from the field's coordinates to the scene's. With a scale of 0.8 and the field at y
  // -10, a drop at (50, 100) puts the light at (40, 30), which is 40 above the drop.
  spotLight->setPosition(g->x() * plan.fieldScale, field->y() + g->y() * plan.fieldScale - 40);
  play(*this, spotLight, {.alpha = 0.7, .time = 200});
  if (flash) {
    // Adding 40 takes back the light's lift, so the flash is centred on the drop itself.
    flash->setPosition(spotLight->x(), spotLight->y() + 40);
    flash->setAlpha(1);
    play(*this, flash, {.alpha = 0, .time = 400});
  }
  if (emitter) {
    emitter->setPosition(flash ? flash->x() : 0, flash ? flash->y() : 0);
    emitter->start();
  }
  playSound("collect");
}

void LotteryScene::describe(int index) {
  if (index < 0 || index >= static_cast<int>(plan.drops.size())) return;
  const bool first = described < 0;
  described = index;
  const LotteryDrop& d = plan.drops[static_cast<std::size_t>(index)];
  // The current footer goes into the call, and the text it holds afterwards is written back.
  std::string footerText = footer->text();
  panelText->setText(lotteryDescription(d.info, footerText));
  footer->setText(footerText);
  const auto& g = dropViews[static_cast<std::size_t>(index)];
  marker->setVisible(true);
  // The marker stands under the drop's caption, 32 + 30 = 62 field units below its centre; the
  // offset is scaled along with the position.
  marker->setPosition(g->x() * plan.fieldScale, field->y() + (g->y() + kDropSize / 2 + 30) * plan.fieldScale);
  // The first description fades the whole panel in; later ones keep it in place and give the
  // marker and the frame a short pop to show that the content changed.
  if (first) {
    panel->setAlpha(0);
    panel->setVisible(true);
    play(*this, panel, {.alpha = 1, .time = 200});
  } else {
    marker->setScale(0.2, 0.2);
    play(*this, marker, {.xScale = 1, .yScale = 1, .time = 150});
    panelFrame->setScale(1, 0.6);
    play(*this, panelFrame, {.yScale = 1, .time = 250, .easing = eng::easing::outBack});
  }
}

// Called on leaving and again on destruction. The lists are emptied as it goes, so the second call
// finds nothing left from the first, except the exit tweens that leave has added since.
void LotteryScene::cancelAll() {
  // Marked only: CANCEL would also wait a frame, and the exit must not give up its turn.
  if (task) task->cancel = true;
  task = nullptr;
  for (auto& t : dropTasks)
    if (t) t->cancel = true;
  dropTasks.clear();
  for (auto& h : tweens) transition::cancel(h);
  tweens.clear();
  titleTween = nullptr;
  if (emitter) emitter->stop();
}

namespace {

void build(LotteryScene& s, const SceneParams& p) {
  loadUiKit();
  // The old views go before the state is reset, so an entry starts from an empty scene and no
  // index refers to an earlier draw.
  removeAllChildren(&s);
  s.pace = 1;
  s.ready = false;
  s.closeShown = false;
  s.finished = false;
  s.described = s.spotlit = -1;
  s.dropViews.clear();
  s.glows.clear();
  User* user = findUserRecord();
  Json drop = p.data.is_object() ? p.data.value("drop", Json()) : Json();
  // A given drop takes precedence; "src" is looked at only when there is none.
  if (drop.is_null() && p.data.is_object() && p.data.contains("src")) {
    // A fresh draw grants nothing, so it is shown only in test builds.
    if (const AppConfig* app = findApp(); app && app->test.value_or(false)) {
      Json range = p.data.value("rarity", Json::array({1, 5}));
      if (user) drop = user->call("getLottery", Json::array({p.data["src"], range}));
    } else {
      ps("[dialog.lottery] src is shown only in test builds; nothing to show");
    }
  }
  // Without a user record the plan is made from an empty list, so the scene opens with no drops
  // and can still be closed.
  s.plan = planLottery(user ? lotteryRecords(*user, drop) : Json::array());
  if (user) grantCollectionAchievements(*user, findGS());

  std::weak_ptr<Scene> weak = s.self();
  s.bg = backdrop([weak] {
    if (auto live = std::static_pointer_cast<LotteryScene>(weak.lock())) live->hurry();
  });
  s.bg->setId("bg");
  s.bg->setAlpha(0);
  s.insert(s.bg);
  // The title waits one width to the right, slides to 0 in the sequence and leaves to the left on
  // closing.
  s.title = IMG(ImgOptions{.image = {.path = "img/ui/dialog/lottery/title.png"}, .set = {.x = W(), .y = kTitleY, .id = "title", .parent = &s}});
  s.spotLight = IMG(ImgOptions{.image = {.path = "img/ui/dialog/lottery/spotlight.png"},
                               .set = {.blendMode = "add", .alpha = 0, .isVisible = false, .id = "spotLight", .parent = &s}});
  s.field = std::make_shared<eng::Group>();
  s.field->setId("field");
  s.field->setScale(s.plan.fieldScale, s.plan.fieldScale);
  s.field->setY(-10);
  s.insert(s.field);
  for (int i = 0; i < static_cast<int>(s.plan.drops.size()); ++i) {
    auto g = buildDrop(s, i);
    // Kept hidden until dropIn places the view above the screen; otherwise all drops would stand
    // at the field's centre from the start.
    g->setVisible(false);
    s.field->insert(g);
    s.dropViews.push_back(g);
  }
  // Insertion order sets what covers what: the spotlight went in before the field and lies behind
  // the drops, while the flash and the emitter lie in front.
  s.flash = IMG(ImgOptions{.image = {.path = "img/ui/dialog/lottery/flash.png"}, .set = {.blendMode = "add", .alpha = 0, .id = "flash", .parent = &s}});
  prepareParticle("lottery_flare");
  s.emitter = EMITTER(EmitterOptions{.particle = {{"name", "lottery_flare"}}, .autoStart = false, .set = {.id = "flare", .parent = &s}});
  s.marker = std::make_shared<eng::Rect>(24, 4);
  s.marker->setFillColor({1, 0.85, 0.3, 1});
  s.marker->setId("marker");
  s.marker->setVisible(false);
  s.insert(s.marker);

  s.panel = std::make_shared<eng::Group>();
  s.panel->setId("panel");
  s.panel->setY(kPanelY);
  s.panel->setVisible(false);
  s.insert(s.panel);
  s.panelFrame = std::make_shared<eng::Rect>(W() - 40, 76);
  s.panelFrame->setFillColor({0, 0, 0, 0.55});
  s.panelFrame->setStroke({1, 1, 1, 0.4}, 1);
  s.panelFrame->setId("frame");
  s.panel->insert(s.panelFrame);
  s.panelText = LABEL({.text = "", .width = W() - 64, .fontSize = 13.0, .set = {.y = -8, .id = "text", .parent = s.panel.get()}});
  s.footer = LABEL({.text = "", .fontSize = 12.0, .color = ColorValue{1, 0.85, 0.4}, .set = {.y = 26, .id = "footer", .parent = s.panel.get()}});

  s.btnClose = ROUND_BUTTON({.onRelease =
                                 [weak](eng::TouchEvent&) {
                                   auto live = weak.lock();
                                   // Ignores a press while the scene is already closing, so hide
                                   // isn't called twice.
                                   if (!live || live->lifecycle != SceneDef::shown) return;
                                   playSound("click_2");
                                   live->hide();
                                 },
                             .width = 120,
                             .height = 36,
                             .text = _("確認"),
                             .fontSize = 16.0,
                             .bg = ColorValue{0.95, 0.6, 0.2, 1},
                             .set = {.y = kButtonY, .alpha = 0, .isVisible = false, .id = "btnClose", .parent = &s}});
}

// The screens that show what the player holds are brought up to date.
void refreshHolders() {
  Storyboard& board = storyboard();
  if (auto home = std::dynamic_pointer_cast<HomeScene>(board.getScene("home"))) home->updateTile();
  // The cast of a null pointer gives null, so a screen that isn't there is simply skipped. The
  // item list also rebuilds its grid, while the skill list refreshes just its badge.
  if (auto* bag = dynamic_cast<HasBadgeAndGrid*>(board.getScene("dialog.itemList").get())) {
    bag->updateBadge();
    bag->buildScrollView();
  }
  if (auto* cards = dynamic_cast<HasBadgeAndGrid*>(board.getScene("dialog.skillList").get())) cards->updateBadge();
}

void leave(LotteryScene& s) {
  // Must come first: tweens still running would fight the exit's own on the same properties, and
  // the sequence could go on to open another splash. The exit's tweens are tracked afresh
  // afterwards.
  s.cancelAll();
  s.marker->setVisible(false);
  // Not scaled by the pace, so closing looks the same after a hurried reveal.
  const double ms = 300;
  play(s, s.bg, {.alpha = 0, .time = ms});
  play(s, s.title, {.x = -W(), .time = ms});
  play(s, s.panel, {.y = kPanelY + H() / 2, .time = ms});
  play(s, s.field, {.y = H(), .alpha = 0, .time = ms});
  play(s, s.btnClose, {.y = kButtonY + H() / 2, .time = ms});
  play(s, s.spotLight, {.alpha = 0, .time = ms});
  refreshHolders();
  // Holds the exit until the tweens above are done.
  WAIT(ms);
}

}  // namespace

ScenePtr makeLottery() {
  auto scene = storyboard().newScene<LotteryScene>();
  scene->isAutoRemove = true;
  for (const char* sound : {"gift", "click_2", "collect", "levelup"}) declareSound(sound);
  scene->on("beforeEnter", [](Scene& me, const SceneParams& p) { build(static_cast<LotteryScene&>(me), p); });
  scene->on("onEnter", [](Scene& me) {
    auto& s = static_cast<LotteryScene&>(me);
    std::weak_ptr<Scene> weak = s.self();
    // The sequence gets a task of its own so that the entry can end while the drops still fall.
    // hurry needs the shown state, and so does the close button.
    s.task = SYNC(
        [weak] {
          if (auto live = std::static_pointer_cast<LotteryScene>(weak.lock())) sequence(*live);
        },
        "dialog.lottery:sequence");
  });
  scene->on("onExit", [](Scene& me) { leave(static_cast<LotteryScene&>(me)); });
  // Covers a scene that is removed without going through its exit: tasks and tweens are stopped
  // here as well.
  scene->on("onDestroy", [](Scene& me) { static_cast<LotteryScene&>(me).cancelAll(); });
  scene->on("onAndroidBack", [](Scene& me) {
    auto& s = static_cast<LotteryScene&>(me);
    // The back key presses the close button once the reveal is ready. Before that it is consumed
    // without effect, even if hurrying has already brought the button in.
    if (s.ready && s.lifecycle == SceneDef::shown) s.btnClose->trigger();
    return true;
  });
  return ScenePtr(scene);
}

void registerLotteryDialog() { registerSceneModule("src.dialog.lottery", makeLottery); }

}  // namespace morvane::dialog
