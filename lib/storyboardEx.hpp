// The scene manager `storyboard`: one root group with the layers "scene", "hud" and "overlay", the
// main scene and the stack of overlays above it (`displayOrder`), the lifecycle events every scene
// receives, transition effects when the main scene changes, keys, suspend and resume, widget
// subscriptions to scene events and timers owned by a scene.
//
// Scene modules are registered by module path ("src.home") with registerSceneModule. Loading one
// runs its factory (which calls newScene and adds handlers); removeScene destroys the scene and
// forgets it, so the next load builds a fresh one. Scene changes run as tasks of the scheduler and
// hold one count of the screen lock until they end.
#pragma once

#include <any>
#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/timer.hpp"
#include "engine/display/group.hpp"
#include "engine/display/tween.hpp"
#include "engine/input/input.hpp"
#include "lib/base.hpp"
#include "lib/cowork.hpp"
#include "lib/locker.hpp"
#include "lib/timing.hpp"

namespace morvane {

class Scene;
class Storyboard;
struct HighlightOptions;
using ScenePtr = std::shared_ptr<Scene>;

// The lifecycle numbers (`def`); later states are larger.
struct SceneDef {
  static constexpr int new_ = 1, showing = 2, shown = 3, hiding = 4, hidden = 5, destroying = 6, dead = 7;
  // The number of a state name ("new" .. "dead"); another name is a programming error.
  int operator[](std::string_view name) const;
};

// The parameter record of a scene event.
struct SceneParams {
  Json data = nullptr;                      // free-form fields
  std::any options = {};                    // a typed options record, for scenes that take one
  std::function<void()> onComplete = {};    // called by `trigger` after the handler
  std::optional<eng::KeyEvent> key = {};        // onAndroidBack, onKey
  std::optional<eng::SystemEvent> system = {};  // onSuspend, onResume
};

// A scene's handler of one event. Only the results of onAndroidBack and onKey are used (true: the
// key is consumed); a handler that returns nothing counts as false.
class SceneHandler {
 public:
  SceneHandler() = default;
  template <class F>
    requires std::invocable<F&, Scene&, const SceneParams&>
  SceneHandler(F f) {
    if constexpr (std::is_void_v<std::invoke_result_t<F&, Scene&, const SceneParams&>>)
      fn_ = [f = std::move(f)](Scene& s, const SceneParams& p) mutable {
        f(s, p);
        return false;
      };
    else
      fn_ = [f = std::move(f)](Scene& s, const SceneParams& p) mutable { return bool(f(s, p)); };
  }
  template <class F>
    requires(std::invocable<F&, Scene&> && !std::invocable<F&, Scene&, const SceneParams&>)
  SceneHandler(F f) : SceneHandler([f = std::move(f)](Scene& s, const SceneParams&) mutable { return f(s); }) {}
  explicit operator bool() const { return bool(fn_); }
  bool operator()(Scene& s, const SceneParams& p) const { return fn_(s, p); }

 private:
  std::function<bool(Scene&, const SceneParams&)> fn_;
};

// A widget that follows the events of a scene (registerAutoTrigger). It is called with the scene for
// each event it subscribed to, before the scene's own handler (or after it, with the after flag).
// Its clean-up calls removeAutoTrigger; a widget that is gone is skipped.
class SceneListener {
 public:
  virtual ~SceneListener() = default;
  virtual void onCreate(Scene&) {}
  virtual void beforeEnter(Scene&) {}
  virtual void onEnter(Scene&) {}
  virtual void afterEnter(Scene&) {}
  virtual void beforeExit(Scene&) {}
  virtual void onExit(Scene&) {}
  virtual void afterExit(Scene&) {}
  virtual void onDestroy(Scene&) {}
  virtual void onSleep(Scene&) {}
  virtual void onWakeup(Scene&) {}
  virtual void onAndroidBack(Scene&) {}
  virtual void onKey(Scene&) {}
  virtual void onSuspend(Scene&) {}
  virtual void onResume(Scene&) {}

  // `_autoTriggerCaller`: scene id -> event name -> subscription number.
  std::map<std::string, std::map<std::string, int>> autoTriggerCaller;
};

// Calls the listener's operation named `event`; false for a name that is not a scene event.
bool callSceneListener(SceneListener& listener, std::string_view event, Scene& scene);

// A scene: a display group made by newScene. Its display id is the scene id ("src.dialog.alert").
class Scene : public eng::Group {
 public:
  explicit Scene(Storyboard& board);
  using eng::DisplayObject::toFront;  // to the front of its layer
  using eng::Group::toFront;

  std::string path;              // the module it was loaded from (the id, unless the id hook maps it)
  int lifecycle = SceneDef::new_;
  bool isWaiting = false;        // from the request to show until its exit has begun
  bool isAutoRemove = false;     // destroy once hidden, so the next show builds it afresh
  bool isSleeping = false;
  bool isHideNoAnimation = false;  // asked to leave without its exit animation (scenes that honour it)
  bool shouldHide = false;       // a hide asked while new or showing, carried out once shown
  SceneParams opt;               // the parameter record of the last showOverlay

  // The handlers, by event name; a later one replaces an earlier one of the same name.
  void on(const std::string& event, SceneHandler handler);
  bool hasHandler(std::string_view event) const;

  // Sends one event: the scene becomes `activeScene`, its subscribed widgets run (before the handler,
  // or after it with `after`), then the handler, then the record's onComplete. The handler's result,
  // or false without one.
  bool trigger(const std::string& event, const SceneParams& params = {}, bool after = false);
  // Hides the scene (meant for overlays); `params` goes to beforeExit.
  void hide(SceneParams params = {});
  // Inside a task: waits while the lifecycle is below the state ("shown", "dead", or a number).
  void wait(std::string_view state);
  void wait(int state);
  // The 1-based position in displayOrder, searched from the top; 0 when absent.
  int getZIndex() const;
  // The scene listed just below this one in displayOrder; null for the main scene or an unlisted one.
  ScenePtr getParentScene() const;

  // Timers and transitions owned by the scene: cancelled when it is destroyed.
  eng::TimerHandle delay(double ms, timer::Listener fn);
  eng::TimerHandle loop(double ms, timer::Listener fn);
  eng::TweenHandle transition(const eng::DisplayPtr& object, TransitionParams params);
  // Cancels every tracked timer, then every tracked transition, each from the last to the first.
  void cleanupAllHandle();

  // The press highlight with the scene as its owner (lib/ui/highlight).
  eng::DisplayPtr showHighlight(eng::Group& target);
  eng::DisplayPtr showHighlight(eng::Group& target, const HighlightOptions& options);
  void hideHighlight(bool immediate = false);

  std::vector<eng::TimerHandle> handleTimer;
  std::vector<eng::TweenHandle> handleTransition;
  TaskRef afterEnterTask;  // the pending after-enter task

  // `_autoTrigger`: event name -> subscription number -> widget; dropped (empty) once destroyed.
  using Subscriptions = std::map<std::string, std::map<int, std::weak_ptr<SceneListener>>>;
  std::optional<Subscriptions> autoTrigger;

  Storyboard& board() const { return board_; }
  ScenePtr self() { return std::static_pointer_cast<Scene>(shared_from_this()); }

 private:
  friend class Storyboard;
  void runSubscriptions(const std::string& event);
  Storyboard& board_;
  std::map<std::string, SceneHandler, std::less<>> handlers_;
};

// The options of gotoScene.
struct GotoOptions {
  std::string effect = "wait";
  std::optional<double> time = {};   // ms; 0 for "wait", 500 for every other effect
  std::optional<double> delay = {};  // ms before each transition of the effect starts
  bool keepDesPosition = false;      // "slideRight" only
};

// What an effect is given: the incoming scene, the outgoing one (null for the first scene of a run)
// and the options with the time resolved.
using SceneEffect = std::function<void(Storyboard&, Scene& des, Scene* src, const GotoOptions&)>;
// The built-in effects, by name.
std::map<std::string, SceneEffect, std::less<>> builtinSceneEffects();

// A scene id and the module path that serves it.
struct SceneId {
  std::string id, path;
  bool operator==(const SceneId&) const = default;
};

class Storyboard {
 public:
  // Centres the stage's origin, builds the root (id "storyboard") and its layers, and installs the
  // key listener (not on iOS) and the system listener.
  Storyboard();
  ~Storyboard();
  Storyboard(const Storyboard&) = delete;
  Storyboard& operator=(const Storyboard&) = delete;

  std::shared_ptr<eng::Group> root;
  // Scene ids: the main scene first, then the overlays in the order they were shown.
  std::vector<std::string> displayOrder;
  ScenePtr activeScene;  // the scene that received an event most recently
  SceneDef def;
  std::map<std::string, SceneEffect, std::less<>> sceneEffect;  // open: add effects by name
  std::shared_ptr<eng::Group> filter;  // the dimming layer while an effect uses it
  std::shared_ptr<eng::Group> bleed;   // the safe-area guide while it is shown

  // Hooks the application installs.
  std::function<SceneId(const std::string& fullName)> onGetSceneId;  // default: the name twice
  std::function<bool(const eng::KeyEvent&)> onAndroidBack, onKey;
  std::function<void()> onSuspend, onResume, onExit;

  // A new scene of type S (invisible, parked, state new), with each mixin path applied in order.
  template <class S = Scene>
    requires std::derived_from<S, Scene>
  std::shared_ptr<S> newScene(const std::vector<std::string>& mixins = {}) {
    auto scene = std::make_shared<S>(*this);
    prepare(*scene, mixins);
    return scene;
  }

  // The layer "scene", "hud" or "overlay"; null for another name.
  eng::Group* getLayer(std::string_view name) const;
  // (id, path) of a scene name; nothing for no name. "src." is put in front when missing.
  std::optional<SceneId> getSceneId(const std::string& name) const;
  // A loaded scene by name, or "#main", "#top", "#zindex" (with a 1-based position).
  ScenePtr getScene(const std::string& name, int position = 0) const;
  // The scene, created (and sent onCreate) on first use, in `layer` (default the "scene" layer).
  ScenePtr loadScene(const std::string& name, eng::Group* layer = nullptr);

  void gotoScene(const std::string& name, GotoOptions options = {}, SceneParams params = {});
  // Returns the scene at once, before it is shown. A scene still showing or closing is returned
  // unchanged and the parameters are dropped; its "onShowIgnored" handler, if any, is given them.
  ScenePtr showOverlay(const std::string& name, SceneParams params = {}, eng::Group* layer = nullptr);
  // The named overlay, or every scene of the overlay layer when no name is given.
  void hideOverlay(const std::string& name = {});
  void hideScene(const std::string& name, SceneParams params = {});
  void removeScene(const ScenePtr& scene);
  void removeScene(const std::string& name);
  // Every scene loaded now, by module path.
  std::vector<ScenePtr> loadedScenes() const;
  void sleepScene(const std::string& name, int position = 0);
  void wakeupScene(const std::string& name, int position = 0);
  void triggerScene(const std::string& name, const std::string& event, const SceneParams& params = {},
                    bool after = false);

  // Widget subscriptions. Without a scene the calling scene is used; with neither this raises
  // "registerAutoTrigger failed".
  void registerAutoTrigger(const std::vector<std::string>& events, const std::shared_ptr<SceneListener>& widget,
                           ScenePtr scene = nullptr);
  void removeAutoTrigger(SceneListener* widget);
  // The scene whose handler is running in the caller's chain of calls (in this task), or null.
  ScenePtr getCallerScene() const;

  // Hide a scene's highlight with its fade: the scene as getScene finds it; the main scene only
  // while no overlay is open; the top scene (dialogs call it as they close).
  void hideSceneHighlight(const std::string& name, int position = 0);
  void hideMainSceneHighlight();
  void hideTopSceneHighlight();

  // The tall (blue) and wide (red) design areas over the screen; false removes them.
  void showBleed(bool on);

  // The dimming layer, made on first use as the topmost child of the root, hidden.
  eng::Group& dimmer();
  // Far to the right of the screen, invisible at scale 1: where scenes wait while not shown.
  void park(Scene& scene) const;

  // The key and system listeners (also reachable for tests without the engine's input).
  bool handleKey(const eng::KeyEvent& event);
  void handleSystem(const eng::SystemEvent& event);

 private:
  friend class Scene;
  friend class CallerScope;
  void prepare(Scene& scene, const std::vector<std::string>& mixins);
  void runGoto(ScreenLock& lock, const std::string& id, ScenePtr des, ScenePtr src, GotoOptions options,
               SceneParams params);
  void runShow(ScreenLock& lock, const ScenePtr& scene, const SceneParams& params);
  void runHide(ScreenLock& lock, const ScenePtr& scene, const SceneParams& params);
  void eraseFromOrder(const std::string& id);

  std::shared_ptr<eng::Group> layers_[3];
  std::map<std::string, ScenePtr> loaded_;  // by module path
  int subscriptionCounter_ = 0;
  struct Caller {
    Scene* scene;
    const void* task;  // the task the handler runs in (null: outside tasks)
  };
  std::vector<Caller> callers_;
  eng::ListenerId keyListener_ = 0, systemListener_ = 0;
};

// Registers a scene module: `make` runs when the scene is loaded and returns the scene it built.
void registerSceneModule(const std::string& path, std::function<ScenePtr()> make);

// The module: creates the manager once and declares it as the global "storyboard".
Storyboard& loadStoryboard();
// The global "storyboard".
Storyboard& storyboard();

}  // namespace morvane
