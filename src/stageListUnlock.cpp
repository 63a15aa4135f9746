// The stage list's city-completion animation: the completed city is stamped, the list shakes, and
// the next city's cover and lock fade while its boss ring appears; saved and uploaded once at the end.
#include "lib/cowork.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui_core.hpp"
#include "src/_USER.hpp"
#include "src/dialog/panel.hpp"
#include "src/stageList.hpp"
#include "src/ui/stageList/stageBanner.hpp"
#include "src/ui/stageList/stageMap.hpp"

namespace morvane {

namespace {

namespace status = data::status;

void saveAndUpload() {
  USER().save();
  USER().call("upload", true);
}

}  // namespace

void StageListScene::showUnlockAnimation() {
  // 1. Only a passed city with a row.
  if (!unlockStage || unlockStage->status != status::passed) return;
  auto row = getRow(unlockStage->code);
  if (!row) return;
  scrollView->wakeup();
  scrollView->scrollTo({.y = kUnlockTop - row->y(), .time = 0, .keepLimit = true});
  // 2. The map goes first.
  if (stageMap) {
    hideStageMap();
    WAIT(350);
  }
  // 3.
  ScreenLock lock = holdScreenLock();
  unlockStage->status = status::finished;
  scrollView->wakeup();
  // 4. The stamp flies from the screen's centre onto the row.
  const auto& s = unlockStage->stamp;
  auto copy = IMG(ImgOptions{.image = {.path = s.path},
                             .set = {.tint = ColorValue(s.color.value_or("#FFFFFF")),
                                     .scale = 6,
                                     .rotation = s.rotation.value_or(0),
                                     .blendMode = s.blendMode.value_or("add"),
                                     .alpha = 0,
                                     .id = "stampFlight",
                                     .parent = this}});
  if (copy) {
    const eng::Point to = stageToLocal(row->localToStage({row->stampX(), s.offset ? (*s.offset)[1] : 0}));
    transition(copy, TransitionParams{.x = to.x, .y = to.y, .alpha = 1, .xScale = s.scale, .yScale = s.scale, .time = 600,
                                      .easing = eng::easing::inQuad});
  }
  WAIT(600);
  row->updateStatus();
  if (copy) copy->removeSelf();
  // 5. Impact: the row lights and the list gives a little.
  WAIT(650);
  dialog::playSound("impact");
  showHighlight(*row);
  transition(scrollView, TransitionParams{.xScale = 0.99, .yScale = 0.99, .time = 100, .easing = eng::easing::outQuad});
  WAIT(200);
  transition(scrollView, TransitionParams{.xScale = 1, .yScale = 1, .time = 100, .easing = eng::easing::inQuad});
  WAIT(100 + 300);
  hideHighlight();
  WAIT(200);
  // 6. The next city, unless this was the last row.
  auto next = std::dynamic_pointer_cast<StageBanner>(getItem(unlockStage->code, 1));
  if (!next || !next->data) {
    saveAndUpload();
    return;
  }
  // 7. It opens: the cover and the lock fade out, the ring fades in.
  if (activeStage) activeStage->status = status::normal;
  if (activeQuest) activeQuest->status = status::normal;
  eng::DisplayPtr cover = next->rectDisabled, lockIcon = next->imgLock;
  next->rectDisabled = nullptr;
  next->imgLock = nullptr;
  next->updateStatus();
  for (const eng::DisplayPtr& part : {cover, lockIcon})
    if (part)
      transition(part, TransitionParams{.alpha = 0, .time = 500, .easing = eng::easing::inQuad, .onComplete = [w = eng::DisplayWeak(part)] {
                                          if (auto p = w.lock()) p->removeSelf();
                                        }});
  if (next->ring) {
    next->ring->setAlpha(0);
    transition(next->ring, TransitionParams{.alpha = 1, .time = 500, .easing = eng::easing::inQuad});
  }
  WAIT(500);
  // 8.
  saveAndUpload();
}

}  // namespace morvane
