/*
 * Shows a few randomly drawn tasks as cards in a scroll view, under a clock that runs down to the
 * next local midnight. The chrome is made once with the scene, while beforeEnter draws new tasks
 * and rebuilds everything else, so each entry shows a new choice. The scene's handlers share one
 * TaskListState and keep it alive; the timer and the drawing callbacks only point at it. For that
 * reason the timer has to be cancelled when the scene is destroyed.
 */
#include "src/dialog/challengeList.hpp"

#include <cmath>
#include <cstdio>

#include "engine/core/engine.hpp"
#include "lib/_R.hpp"
#include "lib/fileSystem.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/_SCROLLVIEW.hpp"
#include "lib/ui/kit.hpp"
#include "lib/ui/layout.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/ui/fullscreenDialog.hpp"

namespace morvane::dialog {

namespace {

constexpr double kCardH = 110, kIcon = 100, kIconScale = 0.6;

// `chrome` lasts as long as the scene; `tasks`, `content`, `countdown` and `list` are replaced by
// each build. `target` is in wall-clock seconds, the unit of wallNow.
struct TaskListState {
  Json options = nullptr;  // kept as given; unused
  std::vector<DailyTask> tasks;
  std::shared_ptr<FullscreenDialog> chrome;
  std::shared_ptr<eng::Group> content;
  std::shared_ptr<Label> countdown;
  std::shared_ptr<ScrollView> list;
  double target = 0;
  eng::TimerHandle timer;
};

double wallNow() { return eng::engine().wall().now(); }

// The time left is worked out anew from the clock at each tick and not counted down, so late or
// skipped ticks add no error.
void tick(TaskListState& st) {
  double left = st.target - wallNow();
  // Once that midnight has passed the next one is counted down to.
  if (left <= 0) {
    st.target = nextMidnight(wallNow());
    left = st.target - wallNow();
  }
  if (st.countdown) st.countdown->setText(countdownText(left));
}

// The item's id is the 1-based position in `st.tasks` that build put into the layout data, not the
// task's row in the table. An id that is no number becomes 0 and is turned away with the other
// positions out of range, giving no card.
eng::DisplayPtr drawCard(TaskListState& st, Scene& s, const LayoutItem& item) {
  const std::size_t index = item.id.is_number() ? item.id.get<std::size_t>() : 0;
  if (index < 1 || index > st.tasks.size()) return nullptr;
  const DailyTask& t = st.tasks[index - 1];
  auto card = std::make_shared<eng::Group>();
  card->setId("task" + std::to_string(index));
  auto face = std::make_shared<eng::RoundedRect>(item.width, item.height, 8);
  face->setId("frame");
  face->setFillColor({1, 1, 1, 0.14});
  face->setStroke({1, 1, 1, 0.5}, 1);
  card->insert(face);
  // Children are placed from the card's centre, so its left edge lies half a width to the negative
  // side.
  const double left = -item.width / 2;
  // The icon twice: dim, and bright under a half mask that uncovers it from below as the task
  // progresses.
  auto iconBox = std::make_shared<eng::Group>();
  iconBox->setId("icon");
  iconBox->setPosition(left + 48, -10);
  iconBox->setScale(kIconScale, kIconScale);
  card->insert(iconBox);
  IMG(ImgOptions{.image = {.path = t.icon}, .set = {.wh = kIcon, .alpha = 0.3, .id = "dim", .parent = iconBox.get()}});
  auto bright = std::make_shared<eng::Group>();
  bright->setId("bright");
  iconBox->insert(bright);
  IMG(ImgOptions{.image = {.path = t.icon}, .set = {.wh = kIcon, .tint = ColorValue{1, 0.85, 0.3}, .id = "pic", .parent = bright.get()}});
  // The mask sits on the group of the bright copy alone, so the dim picture beneath stays whole.
  bright->setMask(eng::Mask{.file = "img/ui/mask/half.png", .baseDir = fileLayer().getDir(DirCode()).value_or(""),
                            .offsetY = static_cast<double>(progressMaskShift(t.achieve, t.goal))});
  LABEL({.text = _("進度: ") + std::to_string(t.achieve) + "/" + std::to_string(t.goal), .fontSize = 12.0,
         .set = {.x = left + 48, .y = 38, .id = "progress", .parent = card.get()}});
  LABEL({.text = _(t.title), .align = "left", .fontSize = 15.0, .color = ColorValue{1, 0.9, 0.5},
         .set = {.anchor = eng::Point{0, 0.5}, .x = left + 96, .y = -22, .id = "title", .parent = card.get()}});
  LABEL({.text = t.desc, .width = item.width - 200, .align = "left", .fontSize = 13.0,
         .set = {.anchor = eng::Point{0, 0.5}, .x = left + 96, .y = 10, .id = "desc", .parent = card.get()}});
  const double px = item.width / 2 - 50;
  // Reaching or passing the goal counts as complete. Both branches make a label with the id
  // "prize", empty when complete, so the card has the same child in either state.
  if (t.achieve >= t.goal) {
    IMG(ImgOptions{.image = {.path = "img/ui/challenge/complete.png"}, .set = {.wh = 64, .x = px, .y = -6, .id = "complete", .parent = card.get()}});
    LABEL({.text = "", .fontSize = 11.0, .set = {.x = px, .y = 36, .id = "prize", .parent = card.get()}});
  } else {
    IMG(ImgOptions{.image = {.path = t.diff == "hard" ? "img/item/chest_2.png" : "img/item/chest_1.png"},
                   .set = {.wh = 52, .x = px, .y = -8, .alpha = 0.6, .id = "chest", .parent = card.get()}});
    LABEL({.text = _("獎品: 福袋 x1"), .fontSize = 11.0, .set = {.x = px, .y = 36, .id = "prize", .parent = card.get()}});
  }
  set(card, {.x = item.x, .y = item.y, .parent = st.list.get()});
  // Hands the card's touches to the list, whose onTouchStart, onTouchCancel and onTouchEnd are set
  // in build.
  card->addListener("touch", st.list->rowListener());
  (void)s;
  return card;
}

// The order matters: the list must exist before drawGrid, because drawCard inserts into it and
// takes its row listener, and the tasks must be drawn before their cards.
void build(Scene& s, TaskListState& st, const SceneParams& p) {
  st.options = p.data;
  st.tasks = drawDailyTasks(data::loadChallenges());
  // A second entry replaces the old content; without this the two would lie on top of each other.
  if (st.content) st.content->removeSelf();
  st.content = std::make_shared<eng::Group>();
  st.content->setId("content");
  s.insert(st.content);
  const double top = st.chrome ? st.chrome->yTop : -H() / 2 + 40;
  eng::Group* c = st.content.get();
  LABEL({.text = _("時  間  限  制"), .fontSize = 14.0, .set = {.y = top + 50, .id = "lblLimit", .parent = c}});
  st.countdown = LABEL({.text = "", .fontSize = 40.0, .color = ColorValue{1, 0.85, 0.3}, .set = {.y = top + 92, .id = "countdown", .parent = c}});
  LABEL({.text = _("每天晚上 24:00 重新計算"), .fontSize = 12.0, .set = {.y = top + 132, .id = "lblReset", .parent = c}});
  // The list gets the space down to 40 above the close button, but at least one card's height.
  // With listTop -40 and yButton 400 it is 360 + 40 = 400 high and centred at -40 + 200 = 160.
  const double listTop = top + 160, listH = std::max(kCardH, (st.chrome ? st.chrome->yButton - 40 : H() / 2 - 60) - listTop);
  st.list = SCROLLVIEW(ScrollViewOptions{.parent = c, .scene = s.self(), .id = "scrollView", .x = 0, .y = listTop + listH / 2,
                                         .width = W() - 20, .height = listH});
  Scene* scene = &s;
  TaskListState* state = &st;
  st.list->onTouchStart = [scene](const RowEvent& e) {
    if (auto* row = dynamic_cast<eng::Group*>(e.target.get())) scene->showHighlight(*row);
  };
  st.list->onTouchCancel = [scene](const RowEvent&) { scene->hideHighlight(); };
  // Releasing a card does nothing, and the highlight of the press goes with it.
  st.list->onTouchEnd = [scene](const RowEvent&) { scene->hideHighlight(); };
  Json ids = Json::array();
  for (std::size_t i = 0; i < st.tasks.size(); ++i) ids.push_back(i + 1);
  drawGrid(LayoutOptions{.data = ids,
                         .parent = st.list.get(),
                         .height = kCardH,
                         .col = 1,
                         .padding = {.x = 10, .y = 10},
                         .margin = {.top = 6, .right = 10, .bottom = 20, .left = 10},
                         .onDrawItem = [state, scene](const LayoutItem& item) -> LayoutDrawn { return drawCard(*state, *scene, item); }});
  st.target = nextMidnight(wallNow());
  // On a repeated entry the former loop would otherwise go on beside the new one.
  timer::cancel(st.timer);
  // The loop holds a plain pointer to the state and must not outlive it; onDestroy cancels it.
  st.timer = timer::loop(1000, [held = &st](const eng::TimerEvent&) { tick(*held); });
  // Starts a third of the screen lower and transparent; onEnter moves it to 0 and fades it in.
  st.content->setY(H() / 3);
  st.content->setAlpha(0);
}

}  // namespace

// Picks from a pool of 1-based row numbers and erases each pick, so no row comes twice and an
// empty pool ends the loop early. With five rows, a dice of 3 takes row 3 and leaves 1, 2, 4, 5; a
// second 3 then takes row 4.
std::vector<DailyTask> drawDailyTasks(const std::vector<data::TaskTemplate>& rows) {
  std::vector<int> pool;
  for (std::size_t i = 1; i <= rows.size(); ++i) pool.push_back(static_cast<int>(i));
  std::vector<DailyTask> tasks;
  for (int k = 0; k < 3 && !pool.empty(); ++k) {
    const auto at = static_cast<std::size_t>(dice(1, static_cast<std::int64_t>(pool.size())) - 1);
    DailyTask t;
    t.id = pool[at];
    pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(at));
    const data::TaskTemplate& row = rows[static_cast<std::size_t>(t.id - 1)];
    // Only the first pick is hard, and its goal comes from the `hard` column of the row; the later
    // picks use `easy`.
    t.diff = k == 0 ? "hard" : "easy";
    t.goal = k == 0 ? row.hard : row.easy;
    t.desc = _F(row.desc, t.goal);
    t.title = _(t.title);
    tasks.push_back(std::move(t));
  }
  return tasks;
}

// With 1 of 4 done the shift is 50 - 25 = 25, and with 4 of 4 it is -50. A goal of zero or less
// gives the same -50 as a finished task and avoids the division. Progress beyond the goal is not
// capped: 3 of 2 gives -100.
int progressMaskShift(int achieve, int goal) {
  if (goal <= 0) return -50;
  return 50 - static_cast<int>(morvane::round(static_cast<double>(achieve) / goal * 100));
}

// Works on the local calendar fields and not by adding 86400 seconds, since a local day can be
// shorter or longer when the clocks change. On 31 January the day becomes 32, which fromLocal has
// to carry over into 1 February. Exactly at midnight the result is the following midnight.
double nextMidnight(double now) {
  const eng::WallClock& wall = eng::engine().wall();
  eng::TimeFields f = wall.toLocal(now);
  f.day += 1;
  f.hour = f.min = f.sec = 0;
  return wall.fromLocal(f);
}

std::string countdownText(double secondsLeft) {
  // Fractions are cut and negative times become zero: 3661.9 gives 3661 and so "01:01:01". Hours
  // are not wrapped, so 86400 reads "24:00:00".
  const long total = std::max(0L, static_cast<long>(std::floor(secondsLeft)));
  char text[32];
  std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", total / 3600, (total / 60) % 60, total % 60);
  return text;
}

void registerChallengeListDialog() {
  registerSceneModule("src.dialog.challengeList", [] {
    ScenePtr scene = storyboard().newScene();
    scene->isAutoRemove = true;
    auto st = std::make_shared<TaskListState>();
    st->chrome = std::dynamic_pointer_cast<FullscreenDialog>(
        UI({.options = Json{{"path", "ui.fullscreenDialog"}, {"title", _("任務")}, {"msg", _("完成每日任務領取獎勵!")}},
            .parent = scene.get()}));
    scene->on("beforeEnter", [st](Scene& s, const SceneParams& p) { build(s, *st, p); });
    scene->on("onEnter", [st](Scene& s) {
      // The label is still empty after build and the loop first fires a second later, so the time
      // is set here at once.
      tick(*st);
      s.transition(st->content, {.y = 0, .alpha = 1, .time = 300, .easing = eng::easing::outQuad});
      WAIT(300);
    });
    scene->on("onExit", [st](Scene& s) {
      s.transition(st->content, {.y = H() / 3, .alpha = 0, .time = 300});
      // Waits 200 ms longer than the slide-out takes.
      WAIT(500);
    });
    scene->on("onDestroy", [st](Scene&) {
      timer::cancel(st->timer);
      st->timer = nullptr;
    });
    return scene;
  });
}

}  // namespace morvane::dialog
