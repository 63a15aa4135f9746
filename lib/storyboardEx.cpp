/*
 * Drives scenes from creation to destruction. A request such as gotoScene, showOverlay or
 * Scene::hide checks the state, takes a screen lock and starts a task; the matching runGoto,
 * runShow or runHide then sends the lifecycle events in order and moves the scene on or off the
 * screen. Events reach handlers and subscribed widgets through Scene::trigger, which also records
 * the calling scene. `loaded_` holds the living scenes by module path and `displayOrder` the ids
 * on show, bottom first. Lifecycle numbers are compared by size, so their order matters to waits
 * and to the checks against removal.
 */
#include "lib/storyboardEx.hpp"

#include <algorithm>

#include "engine/core/device.hpp"
#include "engine/display/shapes.hpp"
#include "lib/display.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

namespace {

constexpr const char* kTag = "storyboard";
constexpr int kLastSubscription = 100001;  // numbers run 1 .. 100001, then start again at 1

void log(const std::string& text) { ps("[storyboard] " + text); }

// Sets the flag when it goes out of scope: marks a task as finished however it ends.
struct DoneMark {
  // Shared, because the task that sets the flag and the one that polls it may end in either order.
  std::shared_ptr<bool> done = std::make_shared<bool>(false);
  ~DoneMark() { *done = true; }
};

}  // namespace

// ---------------------------------------------------------------- def and listeners

int SceneDef::operator[](std::string_view name) const {
  static constexpr std::pair<std::string_view, int> kStates[] = {
      {"new", new_}, {"showing", showing}, {"shown", shown}, {"hiding", hiding},
      {"hidden", hidden}, {"destroying", destroying}, {"dead", dead}};
  for (const auto& [n, v] : kStates)
    if (n == name) return v;
  throw ProgrammingError(kTag, "unknown lifecycle state: " + std::string(name));
}

// Maps an event name to the virtual method of that name. A custom event such as "onShowIgnored"
// has no entry, so it reaches the scene's handler but no widget.
bool callSceneListener(SceneListener& l, std::string_view event, Scene& scene) {
  using Op = void (SceneListener::*)(Scene&);
  static constexpr std::pair<std::string_view, Op> kOps[] = {
      {"onCreate", &SceneListener::onCreate},       {"beforeEnter", &SceneListener::beforeEnter},
      {"onEnter", &SceneListener::onEnter},         {"afterEnter", &SceneListener::afterEnter},
      {"beforeExit", &SceneListener::beforeExit},   {"onExit", &SceneListener::onExit},
      {"afterExit", &SceneListener::afterExit},     {"onDestroy", &SceneListener::onDestroy},
      {"onSleep", &SceneListener::onSleep},         {"onWakeup", &SceneListener::onWakeup},
      {"onAndroidBack", &SceneListener::onAndroidBack}, {"onKey", &SceneListener::onKey},
      {"onSuspend", &SceneListener::onSuspend},     {"onResume", &SceneListener::onResume}};
  for (const auto& [name, op] : kOps)
    if (name == event) {
      (l.*op)(scene);
      return true;
    }
  return false;
}

// Marks a scene's handler as running in the current task, for getCallerScene.
class CallerScope {
 public:
  // The entry carries the task key because a handler may wait: while it does, handlers of other
  // tasks push their own entries onto the same list.
  CallerScope(Storyboard& board, Scene& scene) : board_(board), task_(currentTaskKey()) {
    board_.callers_.push_back({&scene, task_});
    scene_ = &scene;
  }
  // Searches for its own entry from the back instead of popping the last one, since another task
  // may have pushed an entry that is still in use.
  ~CallerScope() {
    auto& c = board_.callers_;
    for (auto it = c.rbegin(); it != c.rend(); ++it)
      if (it->scene == scene_ && it->task == task_) {
        // A reverse iterator's base() is one element further on, so step first. With three entries
        // and a match on the last, `it.base()` is end() and `std::next(it).base()` is index 2.
        c.erase(std::next(it).base());
        break;
      }
  }
  CallerScope(const CallerScope&) = delete;
  CallerScope& operator=(const CallerScope&) = delete;

 private:
  Storyboard& board_;
  const void* task_;
  Scene* scene_ = nullptr;
};

// ---------------------------------------------------------------- scene

Scene::Scene(Storyboard& board) : board_(board) {}

// Storing an empty SceneHandler switches the event off: hasHandler and trigger treat it like a
// missing one.
void Scene::on(const std::string& event, SceneHandler handler) { handlers_[event] = std::move(handler); }

bool Scene::hasHandler(std::string_view event) const {
  auto it = handlers_.find(event);
  return it != handlers_.end() && it->second;
}

// Widgets run in the order of their subscription numbers. An expired widget is skipped and its
// entry stays in the table.
void Scene::runSubscriptions(const std::string& event) {
  // Empty until the first registerAutoTrigger for this scene, and again after removeScene.
  if (!autoTrigger) return;
  auto it = autoTrigger->find(event);
  if (it == autoTrigger->end()) return;
  std::vector<std::shared_ptr<SceneListener>> widgets;  // the table may change while they run
  // The locked pointers keep the widgets alive through the loop. A widget unsubscribed by an
  // earlier one in the same round therefore still gets this event.
  for (const auto& [number, weak] : it->second)
    if (auto w = weak.lock()) widgets.push_back(std::move(w));
  for (const auto& w : widgets) callSceneListener(*w, event, *this);
}

// If the handler throws, the later widgets and onComplete are skipped, but the caller entry is
// still taken back. Changes under way call this through runStep, which catches the error.
bool Scene::trigger(const std::string& event, const SceneParams& params, bool after) {
  // The handler may remove this very scene, which drops the manager's references; this one keeps
  // the object valid until the return.
  ScenePtr keep = self();
  board_.activeScene = keep;
  CallerScope caller(board_, *this);
  if (!after) runSubscriptions(event);
  bool result = false;
  if (auto it = handlers_.find(event); it != handlers_.end() && it->second) {
    SceneHandler handler = it->second;  // the handler may replace itself while it runs
    result = handler(*this, params);
  }
  if (after) runSubscriptions(event);
  // Runs even when the scene has no handler for the event.
  if (params.onComplete) params.onComplete();
  return result;
}

// Checks and bookkeeping happen at once, the exit itself in a task. A hide asked too early is only
// noted in shouldHide and its params are not kept; runShow later calls hide() with an empty
// record.
void Scene::hide(SceneParams params) {
  if (lifecycle != SceneDef::shown) {
    log("overlay is not shown, ignore scene:hide()...");
    if (lifecycle == SceneDef::new_ || lifecycle == SceneDef::showing) shouldHide = true;
    return;
  }
  // Set before the task starts, so a second hide() stops at the check above.
  lifecycle = SceneDef::hiding;
  // Taken here and not in the task, so that handleKey swallows keys from the moment of the
  // request.
  auto lock = std::make_shared<ScreenLock>(holdScreenLock());
  log("hide..." + id());
  // From here on "#top" names the scene below, although this one is still on the screen.
  board_.eraseFromOrder(id());
  ScenePtr scene = self();
  SYNC([&board = board_, lock, scene, params = std::move(params)] { board.runHide(*lock, scene, params); },
       "hide");
}

void Scene::wait(std::string_view state) { wait(board_.def[state]); }

// Compares by size, so passing the state also ends the wait: waiting for shown (3) returns at once
// on a scene that is hiding (4) or hidden (5). After a new showOverlay sets showing (2), it waits
// again.
void Scene::wait(int state) {
  ScenePtr keep = self();
  WAIT([keep, state] { return keep->lifecycle < state; });
}

int Scene::getZIndex() const {
  const auto& order = board_.displayOrder;
  for (int i = static_cast<int>(order.size()); i >= 1; --i)
    if (order[i - 1] == id()) return i;
  return 0;
}

// With the order {"src.home", "src.alert"}, the alert has z 2 and its parent is entry 0,
// "src.home"; home has z 1 and gets null.
ScenePtr Scene::getParentScene() const {
  const int z = getZIndex();
  return z > 1 ? board_.getScene(board_.displayOrder[z - 2]) : nullptr;
}

namespace {
template <class Handle>
void track(std::vector<Handle>& list, const Handle& h) {
  // Finished handles are dropped whenever a new one is added, so a long-lived scene that keeps
  // starting timers does not pile them up.
  std::erase_if(list, [](const Handle& old) { return !old || !old->isActive(); });  // keep it short
  if (h) list.push_back(h);
}
}  // namespace

eng::TimerHandle Scene::delay(double ms, timer::Listener fn) {
  eng::TimerHandle t = timer::delay(ms, std::move(fn));
  track(handleTimer, t);
  return t;
}

eng::TimerHandle Scene::loop(double ms, timer::Listener fn) {
  eng::TimerHandle t = timer::loop(ms, std::move(fn));
  track(handleTimer, t);
  return t;
}

eng::TweenHandle Scene::transition(const eng::DisplayPtr& object, TransitionParams params) {
  eng::TweenHandle t = transition::play(object, params);
  track(handleTransition, t);
  return t;
}

// removeScene calls this after onDestroy, so timers started by that handler are cancelled too.
void Scene::cleanupAllHandle() {
  for (auto it = handleTimer.rbegin(); it != handleTimer.rend(); ++it) timer::cancel(*it);
  for (auto it = handleTransition.rbegin(); it != handleTransition.rend(); ++it) transition::cancel(*it);
  handleTimer.clear();
  handleTransition.clear();
}

// ---------------------------------------------------------------- manager

Storyboard::Storyboard() : sceneEffect(builtinSceneEffects()) {
  eng::Stage& stage = eng::stage();
  stage.setPosition(CX(), CY());
  root = std::make_shared<eng::Group>();
  root->setId("storyboard");
  // Insertion order is stacking order: overlays lie above the hud, the hud above the scenes.
  // getLayer, getScene and runGoto rely on these indices.
  const char* names[] = {"scene", "hud", "overlay"};
  for (int i = 0; i < 3; ++i) {
    layers_[i] = std::make_shared<eng::Group>();
    layers_[i]->setId(names[i]);
    root->insert(layers_[i]);
  }
  stage.insert(root);
  // On iOS the id stays 0, which the destructor takes as nothing to remove.
  if (OS() != "ios") keyListener_ = eng::input().onKey([this](const eng::KeyEvent& e) { return handleKey(e); });
  systemListener_ = eng::input().onSystem([this](const eng::SystemEvent& e) { handleSystem(e); });
}

// Both listeners capture `this`, so they must go before the manager does. At shutdown the engine
// or its input service may already be gone, hence the two checks.
Storyboard::~Storyboard() {
  if (!eng::hasEngine()) return;
  if (eng::Input* in = eng::engine().findService<eng::Input>()) {
    if (keyListener_) in->removeKey(keyListener_);
    in->removeSystem(systemListener_);
  }
}

// The mixins run last, on a scene that is already hidden and parked, so what they set is not
// overwritten here.
void Storyboard::prepare(Scene& scene, const std::vector<std::string>& mixins) {
  scene.setVisible(false);
  park(scene);
  for (const std::string& path : mixins) mixin(scene, path);
}

// Resets position and scale but not alpha; runGoto restores alpha itself. With W() at 720, x
// becomes 2160.
void Storyboard::park(Scene& scene) const {
  scene.setVisible(false);
  scene.setPosition(3 * W(), 0);
  scene.setScale(1, 1);
}

eng::Group* Storyboard::getLayer(std::string_view name) const {
  if (name == "scene") return layers_[0].get();
  if (name == "hud") return layers_[1].get();
  if (name == "overlay") return layers_[2].get();
  return nullptr;
}

// "home" becomes "src.home", while "src.home" stays as it is. The hook sees the completed name,
// and its `path`, not its `id`, is the key into `loaded_`.
std::optional<SceneId> Storyboard::getSceneId(const std::string& name) const {
  if (name.empty()) return std::nullopt;
  const std::string full = name.find(DIR_BASE()) == std::string::npos ? DIR_BASE() + name : name;
  if (auto hook = onGetSceneId) return hook(full);  // a copy: the hook may replace itself
  return SceneId{full, full};
}

// Looks up scenes that are already loaded and creates none. The special names are first turned
// into an id from displayOrder, which then takes the ordinary path.
ScenePtr Storyboard::getScene(const std::string& name, int position) const {
  std::string wanted = name;
  if (name == "#main") {
    if (displayOrder.empty()) return nullptr;
    ScenePtr main = getScene(displayOrder.front());
    // An overlay opened before the first gotoScene stands first in the order; the layer check
    // keeps it from passing as the main scene.
    return main && main->parent() == layers_[0].get() ? main : nullptr;
  }
  if (name == "#top") {
    if (displayOrder.empty()) return nullptr;
    wanted = displayOrder.back();
  } else if (name == "#zindex") {
    // The default position 0 falls outside the range, so "#zindex" without a position gives null.
    if (position < 1 || position > static_cast<int>(displayOrder.size())) return nullptr;
    wanted = displayOrder[position - 1];
  }
  const auto ids = getSceneId(wanted);
  if (!ids) return nullptr;
  auto it = loaded_.find(ids->path);
  return it == loaded_.end() ? nullptr : it->second;
}

ScenePtr Storyboard::loadScene(const std::string& name, eng::Group* layer) {
  const auto ids = getSceneId(name);
  if (!ids) return nullptr;
  // A loaded scene stays in the layer it was created in; `layer` counts only on first use.
  if (auto it = loaded_.find(ids->path); it != loaded_.end()) return it->second;
  log("create..." + ids->id);
  ScenePtr scene;
  if (hasModule(ids->path)) {
    std::any made = loadModule(ids->path);
    // The pointer form of any_cast gives null on a type mismatch, so a module that returns
    // something else ends in the same error as a missing one.
    if (auto* p = std::any_cast<ScenePtr>(&made)) scene = *p;
  }
  if (!scene) throw ProgrammingError(kTag, "loadScene: 無法載入 " + ids->id);
  scene->setId(ids->id);
  scene->path = ids->path;
  (layer ? layer : layers_[0].get())->insert(scene);
  // Entered before onCreate, so that the handler can find its own scene by name, and
  // registerAutoTrigger, which resolves the caller through getScene, works inside it.
  loaded_[ids->path] = scene;
  scene->trigger("onCreate");
  return scene;
}

// An id that is not listed is fine: removeScene calls this again for an overlay whose hide already
// took it out.
void Storyboard::eraseFromOrder(const std::string& id) {
  auto it = std::find(displayOrder.begin(), displayOrder.end(), id);
  if (it != displayOrder.end()) displayOrder.erase(it);
}

// ---------------------------------------------------------------- changes

namespace {
// Runs a lifecycle handler of a change under way. An error it raises is reported through the
// unhandled-error path, and the change goes on as if the handler had returned, so that no scene is
// left half shown or half hidden.
void runStep(Scene& scene, const char* event, const SceneParams& params = {}) {
  try {
    scene.trigger(event, params);
  } catch (...) {
    // Comes before the report, so that an unwind it passes on ends the change instead of being
    // reported as a handler's error.
    rethrowIfUnwind();
    eng::engine().reportException(std::current_exception(), "scene " + scene.id() + " " + event);
  }
}
}  // namespace

void Storyboard::gotoScene(const std::string& name, GotoOptions options, SceneParams params) {
  // Given back when the change ends, however it ends.
  auto lock = std::make_shared<ScreenLock>(holdScreenLock());
  const auto ids = getSceneId(name);
  if (!ids) return;
  if (!displayOrder.empty() && displayOrder.front() == ids->id) {
    log("scene is showing, ignore...");
    return;
  }
  // Looked up before the load, because onCreate runs in there and may change the order, and before
  // runGoto overwrites the first entry.
  ScenePtr src = getScene("#main");
  ScenePtr des = loadScene(name);  // a failure releases the lock on the way out
  des->isWaiting = true;
  SYNC([this, lock, id = ids->id, des, src, options = std::move(options), params = std::move(params)] {
    runGoto(*lock, id, des, src, options, params);
  }, "gotoScene");
}

// Order of a change: beforeExit, beforeEnter, then onExit, onEnter and the effect side by side,
// then afterExit, and afterEnter in a task of its own. The outgoing scene stays in place until
// both handlers and the effect time are done.
void Storyboard::runGoto(ScreenLock& lock, const std::string& id, ScenePtr des, ScenePtr src,
                         GotoOptions options, SceneParams params) {
  // Entry 1 is the main scene. An overlay shown before this task first ran may stand there (the
  // first change of a run); it stays in the order, above the new main scene.
  ScenePtr first = displayOrder.empty() ? nullptr : getScene(displayOrder.front());
  // Going to "src.shop": {"src.home", "src.alert"} becomes {"src.shop", "src.alert"} by
  // replacement, and {"src.alert"} alone becomes the same by insertion.
  if (displayOrder.empty() || (first && first->parent() == layers_[2].get()))
    displayOrder.insert(displayOrder.begin(), id);
  else
    displayOrder.front() = id;
  auto effect = sceneEffect.find(options.effect);
  if (effect == sceneEffect.end() || !effect->second) {
    effect = sceneEffect.find("wait");
    // Sets the optional to 0, so the default below, which tests for a missing value, does not turn
    // it into 500.
    options.time = 0;
  }
  // An explicit 0 is kept for every effect; an unset time with "slideRight" becomes 500.
  if (!options.time) options.time = options.effect == "wait" ? 0 : 500;

  if (src) {
    src->lifecycle = SceneDef::hiding;
    runStep(*src, "beforeExit");
  }
  // Undoes scale and alpha left by an earlier effect. Position is not touched here, so an effect
  // must reckon with the parked x.
  des->setScale(1, 1);
  des->setAlpha(1);
  des->toFront();
  des->setVisible(true);
  des->lifecycle = SceneDef::showing;
  runStep(*des, "beforeEnter", params);
  WAIT(1);

  DoneMark exitDone, enterDone;
  // Each handler gets its own task, so one that waits holds up neither the other nor the effect.
  // The mark is set even if the handler throws; without that the wait below would not end and the
  // screen would stay locked.
  if (src) SYNC([src, mark = exitDone.done] { DoneMark m{mark}; src->trigger("onExit"); }, "src:onExit");
  else *exitDone.done = true;
  SYNC([des, mark = enterDone.done] { DoneMark m{mark}; des->trigger("onEnter"); }, "des:onEnter");
  if (effect != sceneEffect.end() && effect->second) effect->second(*this, *des, src.get(), options);
  // Leaves 20 ms beyond the effect: a time of 500 waits 520.
  if (*options.time > 0) WAIT(*options.time + 20);
  if (filter) {
    filter->removeSelf();
    filter.reset();
  }
  // Covers handlers slower than the effect: an onEnter that takes 800 ms holds a 500 ms change
  // until it returns.
  WAIT([e = exitDone.done, d = enterDone.done] { return !*e || !*d; });

  // Set before the lock is given back, so the first key let through meets a scene that is already
  // shown.
  des->lifecycle = SceneDef::shown;
  lock.release();
  if (src) {
    park(*src);
    src->lifecycle = SceneDef::hidden;
    runStep(*src, "afterExit");
    src->isWaiting = false;
    if (src->isAutoRemove) removeScene(src);
  }
  // Kept so that removeScene can cancel it if the scene goes before it has run.
  des->afterEnterTask = SYNC([des, params] { des->trigger("afterEnter", params); }, "des:afterEnter");
  log("gotoScene..." + id);
  printMemUsage();
}

ScenePtr Storyboard::showOverlay(const std::string& name, SceneParams params, eng::Group* layer) {
  ScenePtr scene = loadScene(name, layer ? layer : layers_[2].get());
  if (!scene) return nullptr;
  if (scene->lifecycle != SceneDef::new_ && scene->lifecycle != SceneDef::hidden) {
    log("scene is not new or hidden, ignore showOverlay()...");
    // The scene may note what it drops (the options are not used).
    if (scene->hasHandler("onShowIgnored")) scene->trigger("onShowIgnored", params);
    return scene;
  }
  log("showOverlay..." + scene->id());
  // Set at once, not in the task: a second showOverlay is then ignored, and a hide() before the
  // task runs is noted in shouldHide.
  scene->lifecycle = SceneDef::showing;
  scene->isWaiting = true;
  scene->opt = params;
  auto lock = std::make_shared<ScreenLock>(holdScreenLock());
  if (displayOrder.empty() || displayOrder.back() != scene->id()) displayOrder.push_back(scene->id());
  SYNC([this, lock, scene, params = std::move(params)] { runShow(*lock, scene, params); }, "showOverlay");
  return scene;
}

void Storyboard::runShow(ScreenLock& lock, const ScenePtr& scene, const SceneParams& params) {
  runStep(*scene, "beforeEnter", params);
  // Moved in after beforeEnter, so that handler can set up the content while the scene is still
  // out of sight.
  scene->setPosition(0, 0);
  scene->toFront();
  scene->setVisible(true);
  // Runs inside this task, so an onEnter that waits for its animation delays the shown state and
  // the release of the lock.
  runStep(*scene, "onEnter", params);
  if (scene->lifecycle >= SceneDef::destroying) return;  // removed while it came in
  scene->lifecycle = SceneDef::shown;
  lock.release();
  // Must follow the change to shown, since hide() ignores other states. afterEnter is not sent in
  // this case.
  if (scene->shouldHide) {
    scene->shouldHide = false;  // carried out now; a later show starts without it
    scene->hide();
    return;
  }
  scene->afterEnterTask = SYNC([scene] { scene->trigger("afterEnter"); }, "afterEnter");
  printMemUsage();
}

void Storyboard::runHide(ScreenLock& lock, const ScenePtr& scene, const SceneParams& params) {
  runStep(*scene, "beforeExit", params);
  scene->isWaiting = false;
  runStep(*scene, "onExit");
  park(*scene);
  // beforeExit or onExit may have removed the scene; a dead one must not be set back to hidden, or
  // showOverlay would accept it again.
  if (scene->lifecycle < SceneDef::destroying) scene->lifecycle = SceneDef::hidden;
  runStep(*scene, "afterExit");
  if (scene->isAutoRemove) {
    removeScene(scene);
    printMemUsage();
  }
  lock.release();
}

void Storyboard::hideOverlay(const std::string& name) {
  if (!name.empty()) {
    if (ScenePtr scene = getScene(name)) scene->hide();
    return;
  }
  const auto children = layers_[2]->children();  // hiding may reorder the layer
  // Goes from the topmost child down and skips children that are not scenes.
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (auto scene = std::dynamic_pointer_cast<Scene>(*it)) scene->hide();
}

void Storyboard::hideScene(const std::string& name, SceneParams params) {
  if (ScenePtr scene = getScene(name)) scene->hide(std::move(params));
}

std::vector<ScenePtr> Storyboard::loadedScenes() const {
  std::vector<ScenePtr> scenes;
  scenes.reserve(loaded_.size());
  for (const auto& [path, scene] : loaded_) scenes.push_back(scene);
  return scenes;
}

void Storyboard::removeScene(const std::string& name) {
  const auto ids = getSceneId(name);
  if (!ids) return;
  auto it = loaded_.find(ids->path);
  // Passes a copy: the callee erases this map entry, and a reference into it would dangle.
  if (it != loaded_.end()) removeScene(ScenePtr(it->second));
}

// onDestroy comes first, while children, timers and subscriptions still exist, so handler and
// widgets can use them. Teardown follows, and the map entry goes last.
void Storyboard::removeScene(const ScenePtr& scene) {
  if (!scene || scene->lifecycle >= SceneDef::destroying) return;
  log("destroy..." + scene->id());
  // Set before onDestroy, so a removeScene from inside that handler returns at the check above.
  scene->lifecycle = SceneDef::destroying;
  scene->trigger("onDestroy");
  scene->cleanupAllHandle();
  if (scene->afterEnterTask) scene->afterEnterTask->cancel = true;
  scene->afterEnterTask.reset();
  scene->autoTrigger.reset();
  if (activeScene == scene) activeScene.reset();
  eraseFromOrder(scene->id());
  removeAllChildren(scene.get());
  scene->lifecycle = SceneDef::dead;
  scene->removeSelf();
  scene->handlers_.clear();  // handlers may hold what the scene owned
  // Erases the entry only if it still holds this scene, so another one under the same path is
  // kept.
  if (auto it = loaded_.find(scene->path); it != loaded_.end() && it->second == scene) loaded_.erase(it);
}

// Leaves lifecycle and displayOrder alone: a sleeping scene is still listed. With one entry or
// none nothing sleeps, so the last scene stays visible.
void Storyboard::sleepScene(const std::string& name, int position) {
  if (displayOrder.size() <= 1) return;
  ScenePtr scene = getScene(name, position);
  if (!scene || scene->isSleeping) return;
  // Set before the event, so a nested call from onSleep does nothing.
  scene->isSleeping = true;
  log("sleepScene.." + scene->id());
  scene->trigger("onSleep");
  scene->setVisible(false);
  scene->setX(3 * W());
}

void Storyboard::wakeupScene(const std::string& name, int position) {
  ScenePtr scene = getScene(name, position);
  if (!scene || !scene->isSleeping) return;
  scene->isSleeping = false;
  log("wakeupScene.." + scene->id());
  // The handler runs while the scene is still off-screen, so it can refresh the content before it
  // appears.
  scene->trigger("onWakeup");
  scene->setX(0);
  scene->setVisible(true);
}

void Storyboard::triggerScene(const std::string& name, const std::string& event, const SceneParams& params,
                              bool after) {
  if (ScenePtr scene = getScene(name)) scene->trigger(event, params, after);
}

// ---------------------------------------------------------------- subscriptions

void Storyboard::registerAutoTrigger(const std::vector<std::string>& events,
                                     const std::shared_ptr<SceneListener>& widget, ScenePtr scene) {
  if (!scene) scene = getCallerScene();
  if (!scene || !widget) throw ProgrammingError("", "registerAutoTrigger failed");
  if (!scene->autoTrigger) scene->autoTrigger.emplace();
  // The widget's own record of its numbers, by scene id and event; removeAutoTrigger needs it to
  // find the entries again.
  auto& record = widget->autoTriggerCaller[scene->id()];
  for (const std::string& event : events) {
    // After 100000 comes 100001, then 1. Widgets run by number, so those added after the restart
    // run before older ones with higher numbers.
    subscriptionCounter_ = subscriptionCounter_ >= kLastSubscription ? 1 : subscriptionCounter_ + 1;
    (*scene->autoTrigger)[event][subscriptionCounter_] = widget;
    record[event] = subscriptionCounter_;
  }
}

void Storyboard::removeAutoTrigger(SceneListener* widget) {
  if (!widget) return;
  for (const auto& [sceneId, events] : widget->autoTriggerCaller) {
    // A scene removed in the meantime gives null; its table went with it, so there is nothing to
    // erase.
    ScenePtr scene = getScene(sceneId);
    if (!scene || !scene->autoTrigger) continue;
    for (const auto& [event, number] : events)
      if (auto it = scene->autoTrigger->find(event); it != scene->autoTrigger->end()) it->second.erase(number);
  }
  widget->autoTriggerCaller.clear();
}

// Takes the innermost entry of the current task: if a handler of one scene triggers another, the
// second is the caller until its trigger returns. The result goes through getScene, so a scene
// removed meanwhile gives null.
ScenePtr Storyboard::getCallerScene() const {
  const void* task = currentTaskKey();
  for (auto it = callers_.rbegin(); it != callers_.rend(); ++it)
    if (it->task == task) return getScene(it->scene->id());
  return nullptr;
}

// ---------------------------------------------------------------- keys and the system

bool Storyboard::handleKey(const eng::KeyEvent& event) {
  // Consumes the key while a change holds the lock, so neither scenes nor hooks see it.
  if (isScreenLocked()) return true;
  const bool isBack = event.keyName == "back" || (IS_SIMULATOR() && event.keyName == "b");
  ScenePtr target = displayOrder.empty() ? nullptr : getScene(displayOrder.back());
  if (!target) target = getScene("#main");
  const SceneParams params{.key = event};
  // Back acts on release. Its other phases skip the scene and go straight to the onKey hook at the
  // end.
  if (isBack && event.phase == "up") {
    if (target && target->trigger("onAndroidBack", params)) return true;
    // An installed hook has the final say: even its false does not go on to the onKey hook.
    if (auto hook = onAndroidBack) return hook(event);
    if (IS_SIMULATOR() && OS() == "android") {
      printText("close app");  // printed in every build, not only with the debug flag
      eng::device().requestExit();
      return true;
    }
  } else if (!isBack) {
    if (target && target->trigger("onKey", params)) return true;
  }
  auto hook = onKey;
  return hook ? hook(event) : false;
}

void Storyboard::handleSystem(const eng::SystemEvent& event) {
  const SceneParams params{.system = event};
  const std::vector<std::string> order = displayOrder;  // handlers may change it
  if (event.type == "suspend") {
    // Suspend runs from the top scene down and resume from the main scene up: with {"src.home",
    // "src.alert"}, the alert suspends first and resumes last. The application's hook follows the
    // scenes, and a scene removed on the way is skipped.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
      if (ScenePtr scene = getScene(*it)) scene->trigger("onSuspend", params);
    if (auto hook = onSuspend) hook();
  } else if (event.type == "resume") {
    for (const std::string& id : order)
      if (ScenePtr scene = getScene(id)) scene->trigger("onResume", params);
    if (auto hook = onResume) hook();
  } else if (event.type == "exit") {
    if (auto hook = onExit) hook();
  }
}

// ---------------------------------------------------------------- layers of the manager

eng::Group& Storyboard::dimmer() {
  // runGoto drops the layer after a change, so the next effect that asks gets a fresh one.
  if (!filter || filter->isRemoved()) {
    filter = std::make_shared<eng::Group>();
    filter->setId("filter");
    auto shade = std::make_shared<eng::Rect>(W(), H());
    shade->setFillColor(eng::Color{0, 0, 0, 1});
    filter->insert(shade);
    filter->setVisible(false);
    // Inserted after the three layers, so it covers them. It stays invisible until the effect
    // shows it.
    root->insert(filter);
  }
  return *filter;
}

void Storyboard::showBleed(bool on) {
  if (!on) {
    if (bleed) bleed->removeSelf();
    bleed.reset();
    return;
  }
  if (bleed && !bleed->isRemoved()) return;
  bleed = std::make_shared<eng::Group>();
  bleed->setId("bleed");
  // Goes on the stage and not under `root`, so moving or scaling the root leaves the guide in
  // place.
  eng::stage().insert(bleed);
  set(std::make_shared<eng::Rect>(SW, MH), {.fillColor = {0, 0, 255, 90}, .id = "bgh", .parent = bleed.get()});
  set(std::make_shared<eng::Rect>(MW, SH), {.fillColor = {255, 0, 0, 90}, .id = "bgw", .parent = bleed.get()});
}

// ---------------------------------------------------------------- module

void registerSceneModule(const std::string& path, std::function<ScenePtr()> make) {
  // The factory's result is stored as exactly a ScenePtr, the type loadScene casts to. An empty
  // factory gives a null scene, which loadScene reports as an error.
  registerModule(path, [make = std::move(make)]() -> std::any { return make ? make() : ScenePtr(); });
}

// A repeated call returns the existing manager, so the layers and listeners are not set up twice.
Storyboard& loadStoryboard() {
  if (const std::any* v = globals().peek("storyboard"))
    if (auto* existing = std::any_cast<std::shared_ptr<Storyboard>>(v)) return **existing;
  ModuleLoad loading;
  return declareGlobal("storyboard", std::make_shared<Storyboard>());
}

Storyboard& storyboard() { return singleton<Storyboard>("storyboard"); }

}  // namespace morvane
