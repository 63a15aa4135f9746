#include "src/stageList.hpp"

#include "lib/_DS.hpp"
#include "lib/audioEx.hpp"
#include "lib/cowork.hpp"
#include "lib/i18n.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "lib/ui/highlight.hpp"
#include "lib/ui/kit.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_USER.hpp"
#include "src/dialog/panel.hpp"
#include "src/ui/_STATUSBAR.hpp"
#include "src/ui/stageList/stageBanner.hpp"
#include "src/ui/stageList/stageMap.hpp"

namespace morvane {

namespace {

namespace status = data::status;

constexpr const char* kTutorial = "src.ext.tutor.tutor_stageList";

StagePtr stageOfJson(const Json& row) {
  if (!row.is_object() || !row.contains("code") || !row["code"].is_string()) return nullptr;
  return rowAs<data::StageRecord>(USER().ds().find("stage", row["code"].get<std::string>()));
}

QuestPtr questOfJson(const StagePtr& stage, const Json& row) {
  if (!stage || !row.is_object() || !row.contains("id") || !row["id"].is_number_integer()) return nullptr;
  const int id = row["id"].get<int>();
  for (const auto& q : stage->quest)
    if (q->id == id) return q;
  return nullptr;
}

std::shared_ptr<StageBanner> asRow(const eng::DisplayPtr& child) { return std::dynamic_pointer_cast<StageBanner>(child); }

}  // namespace

void StageListScene::create() {
  for (const char* name : {"click", "start", "impact"}) dialog::declareSound(name);
  const double top = TOP(kBandHeight, "safe");
  const double height = SAH() - kBandHeight - 10;
  std::weak_ptr<StageListScene> weak = std::static_pointer_cast<StageListScene>(self());
  scrollView = SCROLLVIEW(ScrollViewOptions{
      .parent = this,
      .scene = self(),
      .id = "scrollView",
      .x = 0,
      .y = top + height / 2,
      .width = W(),
      .height = height,
      .isScrollEventEnabled = true,
      .isKeepPosition = true,
      .onReleaseDelay = 150,
      .onScroll = [weak](const ScrollEvent& e) {
        if (auto s = weak.lock()) s->parallax(e.y);
      },
      .onTouchStart = [weak](const RowEvent& e) {
        auto s = weak.lock();
        auto row = asRow(e.target);
        if (s && row && row->data && row->data->status > status::locked) s->showHighlight(*row);
      },
      .onTouchCancel = [weak](const RowEvent&) {
        if (auto s = weak.lock()) s->hideHighlight();
      },
      .onTouchEnd = [](const RowEvent& e) {
        if (auto row = asRow(e.target)) row->onExec();
      }});
  // The icon stands left of the text.
  auto icon = dialog::picture("img/icon/back.png", 16, 16);
  icon->setX(-28);
  btnBack = ROUND_BUTTON({.onRelease = [weak](eng::TouchEvent&) {
                            if (auto s = weak.lock()) s->goHome();
                          },
                          .width = 90,
                          .height = 32,
                          .text = _("回首頁"),
                          .textOffset = eng::Point{9, 0},
                          .fontSize = 15.0,
                          .bg = ColorValue{0.5, 0.5, 0.5, 1},
                          .icon = icon,
                          .set = {.x = LEFT(55), .y = TOP(34, "safe"), .id = "btnBack", .parent = this}});
}

void StageListScene::readStatus() {
  const Json st = USER().call("getStageStatus");
  auto at = [&st](std::size_t i) { return st.is_array() && st.size() > i ? st[i] : Json(); };
  activeStage = stageOfJson(at(0));
  activeQuest = questOfJson(activeStage, at(1));
  unlockStage = stageOfJson(at(2));
  unlockQuest = questOfJson(unlockStage, at(3));
}

void StageListScene::beforeEnter(const SceneParams& params) {
  if (auto bar = findStatusBar()) bar->show(true);
  AUDIO().play("music", "main");
  readStatus();
  if (unlockQuest) {
    Scene::hideHighlight(true);
    buildScrollView();
  } else if (scrollView->groupItem->childCount() == 0) {
    buildScrollView();
    if (inTask()) WAIT(10);
  }
  if (stageMap) {
    stageMap->hideHighlight(true);
    stageMap->updateStatus();
    stageMap->wakeup();
  }
  if (params.data.is_object() && params.data.value("hideHighlight", false)) hideHighlight(true);
}

void StageListScene::afterEnter() {
  hideHighlight();
  if (hasModule(kTutorial)) {
    const std::any made = requireModule(kTutorial);
    if (const auto* run = std::any_cast<StageListTutorial>(&made); run && *run) (*run)(*this);
  }
  if (!unlockStage) return;
  if (unlockStage->type == "banner") {
    showUnlockAnimation();
    return;
  }
  if (!stageMap) showStageMap(unlockStage, true);
  if (stageMap) stageMap->showUnlockAnimation(unlockStage, unlockQuest);
}

void StageListScene::beforeExit() {
  if (stageMap) stageMap->sleep();
}

bool StageListScene::onBack() {
  goHome();
  return true;
}

void StageListScene::goHome() { board().gotoScene("home", {.effect = "slideRight"}); }

void StageListScene::buildScrollView() {
  std::optional<double> target;
  if (unlockStage)
    if (auto row = getRow(unlockStage->code)) target = kUnlockTop - row->y();
  scrollView->clear();
  if (target) scrollView->lastPositionY = *target;

  const double width = W() - 2 * kMargin;
  auto spacer = std::make_shared<eng::Rect>(width, kMargin);
  spacer->setId("spacer");
  spacer->setFillColor({0, 0, 0, 0});
  spacer->setPosition(W() / 2, kMargin / 2);
  scrollView->insert(spacer);

  double y = kMargin;
  std::weak_ptr<StageListScene> weak = std::static_pointer_cast<StageListScene>(self());
  const double rowH = kRowHeight;
  for (const StagePtr& stage : USER().data().stageList) {
    if (stage->status <= status::disabled) continue;
    auto row = std::make_shared<StageBanner>();
    row->data = stage;
    row->setId("stage_" + stage->code);
    row->setPosition(W() / 2, y + rowH / 2);
    rowRecord(*row).data = Json{{"code", stage->code}};
    row->addListener("touch", scrollView->rowListener());
    scrollView->insert(row);
    scrollView->lazyDraw(
        [weak, width, rowH](const eng::DisplayPtr& r, const Json&, bool deferred) {
          auto s = weak.lock();
          if (auto banner = asRow(r); s && banner) banner->draw(*s, width, rowH, deferred);
        },
        row, Json{{"y", y}}, LazyDrawOptions{.delay = 0.0});
    y += rowH + kRowGap;
  }

  // Below the last row: "more cities follow", or a blank of the same size.
  const bool more = USER().data().stageList.size() < data::stages(USER().ds()).size();
  eng::DisplayPtr filler;
  if (more) {
    filler = IMG(ImgOptions{.image = {.path = "img/ui/more.png"}, .set = {.width = 70, .height = 120, .alpha = 0.4}});
  } else {
    auto blank = std::make_shared<eng::Rect>(70, 120);
    blank->setFillColor({0, 0, 0, 0.01});
    filler = blank;
  }
  filler->setId("more");
  filler->setPosition(W() / 2, y + 60);
  scrollView->insert(filler);
  auto bottom = std::make_shared<eng::Rect>(width, kBottomMargin - 120);
  bottom->setFillColor({0, 0, 0, 0.01});
  bottom->setPosition(W() / 2, y + 120 + (kBottomMargin - 120) / 2);
  scrollView->insert(bottom);
  if (target) scrollView->savePosition(std::nullopt, *target);
}

eng::DisplayPtr StageListScene::getItem(const std::string& code, int skip) const {
  const auto& g = *scrollView->groupItem;
  for (int i = 1; i <= g.childCount(); ++i) {
    auto row = asRow(g.child(i));
    if (!row || !row->data || row->data->code != code) continue;
    const int at = i + std::max(0, skip);
    return at <= g.childCount() ? g.child(at) : nullptr;
  }
  return nullptr;
}

std::shared_ptr<StageBanner> StageListScene::getRow(const std::string& code) const { return asRow(getItem(code, 0)); }

void StageListScene::showHighlight(StageBanner& row) {
  HighlightOptions o{.offset = {0, -3}, .padding = {-2, -7}, .corner = 0, .index = 3};
  if (auto clip = field(row, "clip")) o.sizeRefObject = clip;
  Scene::showHighlight(row, o);
}

bool StageListScene::redirectHideHighlight(bool immediate) {
  if (!stageMap) return false;
  stageMap->hideHighlight(immediate);
  return true;
}

void StageListScene::parallax(double y) {
  const double half = scrollView->height() / 2;
  const auto& g = *scrollView->groupItem;
  for (int i = 1; i <= g.childCount(); ++i) {
    auto row = asRow(g.child(i));
    if (!row || !row->drawn || !row->banner) continue;
    const auto& b = row->data->banner;
    const double bx = b.offset ? (*b.offset)[0] : 0, by = b.offset ? (*b.offset)[1] : 0;
    const double d = -(row->y() + y - half) / 20;
    row->banner->setPosition(d + bx, d / 2 + by - 1);
  }
}

void StageListScene::showStageMap(const StagePtr& stage, bool instant) {
  if (stageMap || !stage) return;
  scrollView->sleep();
  stageMap = std::make_shared<StageMap>(stage, *this);
  insert(stageMap);
  stageMap->create();
  stageMap->buildMap(stage);
  stageMap->show(instant);
}

void StageListScene::hideStageMap(bool instant) {
  if (!stageMap) return;
  std::weak_ptr<StageListScene> weak = std::static_pointer_cast<StageListScene>(self());
  stageMap->hide(
      [weak] {
        auto s = weak.lock();
        if (!s) return;
        s->stageMap = nullptr;
        s->scrollView->wakeup();
        s->Scene::hideHighlight();
      },
      instant);
}

void registerStageListModules() {

  registerSceneModule("src.stageList", [] {
    auto scene = storyboard().newScene<StageListScene>();
    scene->on("onCreate", [](Scene& me) { static_cast<StageListScene&>(me).create(); });
    scene->on("beforeEnter", [](Scene& me, const SceneParams& p) { static_cast<StageListScene&>(me).beforeEnter(p); });
    scene->on("afterEnter", [](Scene& me) { static_cast<StageListScene&>(me).afterEnter(); });
    scene->on("beforeExit", [](Scene& me) { static_cast<StageListScene&>(me).beforeExit(); });
    scene->on("onAndroidBack", [](Scene& me) { return static_cast<StageListScene&>(me).onBack(); });
    return scene;
  });
}

}  // namespace morvane
