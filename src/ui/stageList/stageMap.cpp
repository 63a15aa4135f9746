/*
 * Opens a city's picture over the stage list, lets the player press a boss's marker or scan open
 * ground, and reveals the next marker after a win. After create() has made the backdrop, title,
 * frame and container, buildMap() fills the container for one city, show() grows it into view and
 * hide() shrinks it and removes the map. Markers find their way back through a weak pointer and
 * the quest's id, and execItem() decides by the quest's status whether to open the boss screen or
 * shake. The isWaiting flag marks a running hide: closing, the delayed steps of show() and a
 * second hide all give way to it. Long steps hold a screen lock until they end.
 */
#include "src/ui/stageList/stageMap.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "lib/_R.hpp"
#include "lib/base.hpp"
#include "lib/cowork.hpp"
#include "lib/i18n.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/dialog/panel.hpp"
#include "src/dialog/unlock.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"

namespace morvane {

namespace {

namespace status = data::status;

// One opening or closing move takes kOpenMs. A shake has five steps of kShakeStepMs, so 250 ms in
// all.
constexpr double kOpenMs = 200, kShakeStepMs = 50, kStillClouds = 5;

eng::DisplayPtr image(const std::string& path, SetOptions set) {
  return IMG(ImgOptions{.image = {.path = path}, .set = std::move(set)});
}

// The city's translated description wins. Without one, the title is made from the code and the
// translated name: the code "new_york" gives "NEW YORK " followed by the name. The cast to
// unsigned char is needed because toupper is undefined for negative char values.
std::string defaultTitle(const data::StageRecord& s) {
  if (s.desc) return _(*s.desc);
  std::string code = s.code;
  for (char& c : code) c = c == '_' ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return code + " " + _(s.name);
}

// Writes the record locally before the upload is called, so the caller must have made all its
// changes to the record by then.
void saveAndUpload() {
  USER().save();
  USER().call("upload", true);
}

}  // namespace

// The owner is held weakly because the list refers back to this map through its stageMap. Nothing
// is built here: the methods that call shared_from_this() need the object to be in a shared
// pointer first.
StageMap::StageMap(StagePtr s, StageListScene& list)
    : stage(std::move(s)), owner(std::static_pointer_cast<StageListScene>(list.self())) {
  setId("stageMap");
}

void StageMap::create() {
  // The map waits three screen widths to the side until show() sets x back to 0.
  setX(3 * W());
  // Shared by the backdrop and the close button. It goes through the list, so that the list closes
  // its own current map, and it does nothing once the list is gone or a hide is already running.
  auto close = [w = owner] {
    auto l = w.lock();
    if (!l || !l->stageMap || l->stageMap->isWaiting) return;
    dialog::playSound("click_2");
    l->hideStageMap();
  };
  bg = dialog::backdrop(close);
  bg->setY(30);
  bg->setAlpha(0);
  insert(bg);
  lblTitle = LABEL({.text = "", .align = "right", .fontSize = 19, .color = ColorValue{0.5, 0.5, 0.5},
                    .set = {.anchor = eng::Point{1, 0.5}, .x = RIGHT(10), .y = TOP(48, "safe"), .alpha = 0, .id = "lblTitle", .parent = this}});
  // Three units larger than the container on each side, 261 wide for 255. The frame is not scaled
  // with the map, so it stays hidden until the map has grown to its full size.
  auto frame = std::make_shared<eng::Rect>(kWidth + 6, containerHeight() + 6);
  frame->setId("border");
  frame->setFillColor({0, 0, 0, 0});
  frame->setStroke({1, 1, 1, 0.8}, 3);
  frame->setY(IS_WIDE_SCREEN() ? 30 : 20);
  frame->setVisible(false);
  insert(frame);
  border = frame;
  map = std::make_shared<eng::Container>(kWidth, containerHeight());
  map->setId("map");
  map->setY(IS_WIDE_SCREEN() ? 30 : 20);
  // A tenth of full size is where the opening starts and where hide() ends.
  map->setScale(0.1, 0.1);
  map->setVisible(false);
  insert(map);
  // Sits on the container's top right corner. On a wide screen y is 30 - 390 / 2 = -165, otherwise
  // 20 - 420 / 2 = -190.
  imgClose = image("img/icon/close.png",
                   {.x = kWidth / 2, .y = map->y() - containerHeight() / 2, .scale = 0.3, .alpha = 0,
                    .onPress = [close](eng::TouchEvent& e) {
                      if (e.target) e.target->setScale(0.4, 0.4);
                      close();
                    },
                    .id = "imgClose", .parent = this});
}

double StageMap::containerHeight() const { return IS_WIDE_SCREEN() ? 390 : 420; }

void StageMap::buildMap(const StagePtr& s) {
  // The highlight is a child of one of the old markers, so it goes at once and not in a fade that
  // would outlast them. This happens even when the call then raises for a null stage, which leaves
  // the old city in place.
  hideHighlight(true);
  if (!s) throw ProgrammingError("stageMap", "stage not found");
  stage = s;
  if (auto* t = dynamic_cast<HasText*>(lblTitle.get())) t->setText(defaultTitle(*s));
  if (sky) sky->clear();
  removeAllChildren(map.get());
  // The picture; a press on open ground may become a scan.
  auto ground = std::make_shared<eng::Rect>(kWidth, containerHeight());
  ground->setId("ground");
  ground->setFillColor({0.12, 0.12, 0.14, 1});
  // onGroundTouch() returns true for every phase, so a press on the map counts as handled here.
  ground->addListener("touch", [this](eng::Event& e) { return onGroundTouch(static_cast<eng::TouchEvent&>(e)); });
  ground->addListener("tap", [](eng::Event&) { return true; });  // the backdrop under it closes the map
  map->insert(ground);
  // The picture is scaled to 1.05 times the container's width, 267.75 units, to leave no gap at
  // the sides: one 510 wide gets a scale of 0.525. The width check also keeps an unloaded or empty
  // picture from dividing by zero.
  if (auto pic = image(s->map.path, {.id = "pic", .parent = map.get()}); pic && pic->width() > 0) {
    const double k = 1.05 * kWidth / pic->width();
    pic->setScale(k, k);
  }
  // The order of insertion is the order of drawing: scan waves lie on the picture, clouds pass
  // over them, markers stand above the clouds, and a faint shade covers everything.
  layerGround = std::make_shared<eng::Group>();
  layerGround->setId("layerGround");
  map->insert(layerGround);
  sky = std::make_shared<Sky>();
  map->insert(sky);
  for (int i = 0; i < kStillClouds; ++i) sky->addCloud(std::nullopt, true);
  layerMarker = std::make_shared<eng::Group>();
  layerMarker->setId("layerMarker");
  map->insert(layerMarker);
  image("img/bg/b1.png", {.width = kWidth, .height = containerHeight(), .alpha = 0.2, .id = "shade", .parent = map.get()});
  // A marker owns its press handler, so a strong pointer to the map in it would form a cycle and
  // keep the map alive.
  std::weak_ptr<StageMap> weak = std::static_pointer_cast<StageMap>(shared_from_this());
  // Markers go in by the order of the city's quests. getMarker() counts places in this layer, so
  // this order decides which boss is revealed next.
  for (const QuestPtr& q : s->quest) {
    // The marker's origin is shifted from the quest's stored point: a quest at (20, 60) gets its
    // marker at (21, 20). The handler keeps only the quest's id and looks the marker up at the
    // press.
    auto marker = makeMarker(MarkerOptions{
        .quest = q,
        .onPress = [weak, id = q->id](eng::TouchEvent&) {
          auto m = weak.lock();
          if (!m) return;
          if (auto mk = m->getMarker(id)) m->execItem(*mk);
        },
        .x = q->x + 1,
        .y = q->y - 40});
    layerMarker->insert(marker);
  }
}

// Does nothing before buildMap() has made the marker layer. Children are numbered from 1.
void StageMap::updateStatus() {
  if (!layerMarker) return;
  for (int i = 1; i <= layerMarker->childCount(); ++i)
    if (auto m = std::dynamic_pointer_cast<Marker>(layerMarker->child(i))) m->updateStatus();
}

std::shared_ptr<Marker> StageMap::getMarker(int questId, int skip) const {
  if (!layerMarker) return nullptr;
  const int n = layerMarker->childCount();
  for (int i = 1; i <= n; ++i) {
    auto m = std::dynamic_pointer_cast<Marker>(layerMarker->child(i));
    if (!m || !m->quest || m->quest->id != questId) continue;
    // The skip counts on from the quest's own marker, and a negative one counts as 0. With four
    // markers, the last quest and a skip of 1 give place 5, so the result is null;
    // showUnlockAnimation() reads that as no next boss.
    const int at = i + std::max(0, skip);
    return at <= n ? std::dynamic_pointer_cast<Marker>(layerMarker->child(at)) : nullptr;
  }
  return nullptr;
}

// A scan needs a press and a release close together, with the finger never seen outside the map
// between them. Leaving the map clears startScan, and coming back does not set it again; only a
// new press does. Pressed at (100, 100), a release at (108, 93) scans, while one at (111, 100) is
// beyond kScanRange on x and does not.
bool StageMap::onGroundTouch(eng::TouchEvent& e) {
  const eng::Bounds b = map->contentBounds();
  const bool inside = e.x >= b.xMin && e.x <= b.xMax && e.y >= b.yMin && e.y <= b.yMax;
  switch (e.phase) {
    case eng::TouchPhase::Began:
      startScan = true;
      scanFrom = {e.x, e.y};
      break;
    case eng::TouchPhase::Moved:
      if (!inside) startScan = false;
      break;
    case eng::TouchPhase::Cancelled:
      startScan = false;
      break;
    case eng::TouchPhase::Ended:
      if (startScan && inside && std::abs(e.x - scanFrom.x) <= kScanRange && std::abs(e.y - scanFrom.y) <= kScanRange) {
        // Touches come in stage coordinates, but the waves are children of layerGround, so the
        // point is converted first.
        const eng::Point at = layerGround->stageToLocal({e.x, e.y});
        scan(at.x, at.y);
      }
      startScan = false;
      break;
  }
  return true;
}

// The first wave starts at once, 10 units off in y, and grows to 1.5; the second starts 100 ms
// later at the point itself and grows to 1. Each removes itself when its fade ends, and a picture
// that could not be made is skipped.
void StageMap::scan(double x, double y) {
  dialog::playSound("drop");
  for (int i = 0; i < 2; ++i) {
    auto wave = image("img/ui/dialog/match/wave.png",
                      {.x = x, .y = i == 0 ? y - 10 : y, .scale = 0.1, .blendMode = "add", .id = "wave", .parent = layerGround.get()});
    if (!wave) continue;
    const double to = i == 0 ? 1.5 : 1;
    transition::play(wave, TransitionParams{.alpha = 0, .xScale = to, .yScale = to, .time = 1000, .delay = i == 0 ? 0.0 : 100.0,
                                            .onComplete = [w = eng::DisplayWeak(wave)] {
                                              if (auto o = w.lock()) o->removeSelf();
                                            }});
  }
}

void StageMap::sleep() {
  if (sky) sky->sleep();
}

void StageMap::wakeup() {
  if (sky) sky->wakeup();
}

// Needs create() to have run. The instant way sets the same end values that the animated way
// reaches, and wakes the sky at once.
void StageMap::show(bool instant) {
  setX(0);
  map->setVisible(true);
  if (instant) {
    bg->setAlpha(0.7);
    lblTitle->setAlpha(1);
    imgClose->setAlpha(1);
    map->setScale(1, 1);
    border->setVisible(true);
    wakeup();
    return;
  }
  transition::play(bg, TransitionParams{.alpha = 0.7, .time = kOpenMs, .easing = eng::easing::outQuad});
  transition::play(lblTitle, TransitionParams{.alpha = 1, .time = kOpenMs, .easing = eng::easing::outQuad});
  transition::play(imgClose, TransitionParams{.alpha = 1, .time = 100, .delay = 150});
  transition::play(map, TransitionParams{.xScale = 1, .yScale = 1, .time = kOpenMs, .easing = eng::easing::outBack});
  std::weak_ptr<StageMap> weak = std::static_pointer_cast<StageMap>(shared_from_this());
  // The frame appears at 310 ms, after the 200 ms growth, and the sky wakes 50 ms later. Both
  // steps check isWaiting, so a hide begun during the opening does not get its frame or clouds
  // switched back on.
  timer::delay(310, [weak](const eng::TimerEvent&) {
    auto m = weak.lock();
    if (!m || m->isWaiting) return;
    m->border->setVisible(true);
    timer::delay(50, [weak](const eng::TimerEvent&) {
      if (auto live = weak.lock(); live && !live->isWaiting) live->wakeup();
    });
  });
}

void StageMap::hide(std::function<void()> done, bool instant) {
  // A call during a running hide is dropped together with its callback, so the second caller's
  // done is not run.
  if (isWaiting) return;
  // Shared so that the copyable timer callback can hold it until the map has gone.
  auto lock = std::make_shared<ScreenLock>(holdScreenLock());
  isWaiting = true;
  sleep();
  border->setVisible(false);
  const double ms = instant ? 0 : kOpenMs;
  for (const eng::DisplayPtr& o : {imgClose, lblTitle, eng::DisplayPtr(bg)})
    transition::play(o, TransitionParams{.alpha = 0, .time = ms, .easing = eng::easing::outQuad});
  transition::play(map, TransitionParams{.alpha = 0, .xScale = 0.1, .yScale = 0.1, .time = ms, .easing = eng::easing::inQuad});
  std::weak_ptr<StageMap> weak = std::static_pointer_cast<StageMap>(shared_from_this());
  // An instant hide takes this path too, with a delay of 0. The map is removed before done runs,
  // so the callback may put up another one, and the lock is released last, so done still runs
  // under it. The callback is run even if the map itself has already been destroyed.
  timer::delay(ms, [weak, lock, done = std::move(done)](const eng::TimerEvent&) {
    if (auto m = weak.lock()) {
      m->isWaiting = false;
      if (m->sky) m->sky->clear();
      m->removeSelf();
    }
    if (done) done();
    lock->release();
  });
}

void StageMap::showHighlight(Marker& marker) {
  // One highlight at a time. The weak pointer empties by itself when the circle is destroyed along
  // with its marker.
  if (activeHighLight.lock()) return;
  auto light = std::make_shared<eng::Circle>(Marker::kRadius);
  light->setId("highlight");
  light->setFillColor({193 / 255.0, 187 / 255.0, 157 / 255.0, 0.5});
  light->setBlendMode(eng::BlendMode::Add);
  light->setY(Marker::kDiscY);
  marker.insert(light);
  activeHighLight = light;
}

void StageMap::hideHighlight(bool immediate) {
  auto light = activeHighLight.lock();
  // Forgotten before the fade starts, so that another marker can be lit while the old light is
  // still going out.
  activeHighLight.reset();
  if (!light) return;
  if (immediate) {
    light->removeSelf();
    return;
  }
  transition::play(light, TransitionParams{.alpha = 0, .time = 100, .onComplete = [w = eng::DisplayWeak(light)] {
                                             if (auto l = w.lock()) l->removeSelf();
                                           }});
}

void StageMap::shake(Marker& marker) {
  auto lock = std::make_shared<ScreenLock>(holdScreenLock());
  dialog::playSound("rival_wrong");
  // The steps are absolute positions around the x read here: -3, +3, -1, +1 and back to 0, so the
  // marker ends exactly where it stood. The highlight and the lock go after the last step.
  const double home = marker.x();
  auto target = marker.shared_from_this();
  std::weak_ptr<StageMap> weak = std::static_pointer_cast<StageMap>(shared_from_this());
  TransitionChain chain;
  for (double dx : {-3.0, 3.0, -1.0, 1.0, 0.0}) chain.steps.push_back({.x = home + dx, .time = kShakeStepMs});
  chain.onComplete = [weak, lock] {
    if (auto m = weak.lock()) m->hideHighlight();
    lock->release();
  };
  transition::play(target, std::move(chain));
}

void StageMap::execItem(Marker& marker) {
  if (!stage) {
    if (logEnabled()) logText("[stageMap:execItem] stage not found");
    return;
  }
  const QuestPtr q = marker.quest;
  if (!q) return;
  showHighlight(marker);
  const int st = q->status;
  // The first press on a new quest also turns it to normal, so its marker changes look. For a
  // boss, the match is set up before the overlay is shown; the overlay itself gets just the city's
  // code and the quest's id.
  if (st == status::isNew || st == status::normal) {
    dialog::playSound("click_3");
    if (st == status::isNew) {
      q->status = status::normal;
      marker.updateStatus();
    }
    if (q->type != "boss") return;
    GameOptions o;
    o.mode = "pve";
    o.stage = stage;
    o.quest = q;
    SESSION().match().initGame(o);
    storyboard().showOverlay("dialog.showBoss", SceneParams{.data = Json{{"stage", stage->code}, {"quest", q->id}}});
    return;
  }
  if (st == status::locked || st == status::passed || st == status::finished) shake(marker);
}

void StageMap::showUnlockAnimation(const StagePtr& s, const QuestPtr& quest) {
  if (!s || !quest) return;
  // The whole city is done, so no next marker is looked for. Releasing the splash hands over to
  // the list, which is looked up afresh by name because it may be gone by then, and which plays
  // its own unlock animation in a new task.
  if (s->status == status::passed) {
    ScreenLock lock = holdScreenLock();
    quest->status = status::finished;
    dialog::UnlockOptions o{.title = "關卡完成", .sound = "levelup", .onRelease = [](Scene& splash) {
                              splash.hide();
                              SYNC([] {
                                auto list = std::dynamic_pointer_cast<StageListScene>(storyboard().getScene("stageList"));
                                if (!list) return;
                                list->Scene::hideHighlight(true);
                                list->showUnlockAnimation();
                              }, "stageMap:stamp");
                            }};
    ScenePtr splash = storyboard().showOverlay("dialog.unlock", SceneParams{.options = o});
    // Waiting is possible only inside a task. It keeps the lock in scope until the splash is up.
    if (splash && inTask()) splash->wait(SceneDef::shown);
    return;
  }
  // A boss is celebrated once: the status moves from passed to finished below, so a repeated call
  // stops here.
  if (quest->status != status::passed) return;
  // 1.
  ScreenLock lock = holdScreenLock();
  quest->status = status::finished;
  if (auto m = getMarker(quest->id)) m->updateStatus();
  // 2.
  auto next = getMarker(quest->id, 1);
  if (!next) {
    saveAndUpload();
    return;
  }
  // 3. The next marker fades in with a ring of light.
  next->setAlpha(0);
  next->setVisible(true);
  next->quest->status = status::normal;
  next->updateStatus();
  eng::DisplayPtr ring;
  // The ring is an extra: without its sprite sheet the marker still fades in, just without the
  // light.
  if (globals().peek("_R") && R().sheetImg.count("ring")) {
    ring = SPRITE({.name = "ring", .set = {.y = Marker::kDiscY, .scale = 1.8, .blendMode = "add", .alpha = 0, .id = "ring", .parent = next.get()}});
    if (auto sprite = std::dynamic_pointer_cast<eng::Sprite>(ring)) sprite->play();
  }
  transition::play(next, TransitionParams{.alpha = 1, .time = 1000, .easing = eng::easing::outQuad});
  dialog::playSound("collect");
  if (ring) {
    // Rises for 300 ms, holds for 500 and fades for 500, 1300 ms in all. It outlasts the wait
    // below, so it removes itself.
    TransitionChain chain{.steps = {{.alpha = 1, .time = 300, .easing = eng::easing::inQuad},
                                    {.alpha = 0, .time = 500, .delay = 500, .easing = eng::easing::outQuad}},
                          .onComplete = [w = eng::DisplayWeak(ring)] {
                            if (auto r = w.lock()) r->removeSelf();
                          }};
    transition::play(ring, std::move(chain));
  }
  // 4.
  WAIT(700);
  // 5. The rating prompt, once, after the second boss of the third city.
  Json& flag = USER().data().flag;
  // A missing flag reads as 0. The flag is set before the save below, so the same save records
  // that the prompt was given.
  const bool rate = s->id == 3 && quest->id == 2 && flag.value("rating", Json(0)) == Json(0);
  if (rate) flag["rating"] = 1;
  // 6.
  saveAndUpload();
  // Released before the prompt opens, so that the prompt does not come up under this lock.
  lock.release();
  if (rate) storyboard().showOverlay("dialog.rating.rating_1");
}



}  // namespace morvane
