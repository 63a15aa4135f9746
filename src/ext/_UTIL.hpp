// `_UTIL`: visual effects and small layout tables shared by screens and dialogs: the refresh of every
// open resource display, coins and tokens flying with a sparkle trail, floating rewards, bounce and
// shake, a growing notice label, swipe-right-to-go-back, a scan-line shine, a fan of icons, avatar
// ring colours, gradient fills and clean-up of named particle emitters. Durations are divided by
// the speed factor (the speed-scaled timers and transitions), as is the trail's emission time,
// which the particle library itself takes unscaled.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/easing.hpp"
#include "engine/display/group.hpp"
#include "lib/base.hpp"

namespace morvane {

class Scene;
namespace data {
struct AvatarRecord;
}

// ---------------------------------------------------------------- resource displays

// What the dialogs that show the player's resources implement for updateAllResourceInfo; it finds
// them on the loaded scene with dynamic_cast and calls the first the scene has.
struct HasUpdateSafeInfo {  // the strongbox lists
  virtual ~HasUpdateSafeInfo() = default;
  virtual void updateSafeInfo() = 0;
};
struct HasResourceUpdate {  // a dialog's own small wallet, or that of a full-screen frame
  virtual ~HasResourceUpdate() = default;
  virtual void update() = 0;
};
struct HasFullscreenDialog {  // a dialog held in a full-screen frame; null while it has none
  virtual ~HasFullscreenDialog() = default;
  virtual HasResourceUpdate* fullscreenDialog() = 0;
};
// A list screen whose "new" marks and grid the prize reveal refreshes when it closes (the item bag,
// the knowledge cards); `buildScrollView` is used only where the list shows amounts.
struct HasBadgeAndGrid {
  virtual ~HasBadgeAndGrid() = default;
  virtual void updateBadge() = 0;
  virtual void buildScrollView() {}
};
// The status bar: the global "_STATUSBAR" holds it as an eng::DisplayPtr whose object implements this.
struct HasStatusBarUpdate {
  virtual ~HasStatusBarUpdate() = default;
  virtual void update(bool now) = 0;
};

// `update` of what the global "_STATUSBAR" holds, when it holds a status bar.
void updateStatusBar(bool now);
// The scene ids refreshed, in order.
const std::vector<std::string>& resourceInfoSceneIds();

// A swipeBack target that wants to know when a swipe back begins.
struct HasSwipeBack {
  virtual ~HasSwipeBack() = default;
  virtual void onSwipeBack() = 0;
};
// Whether a swipe back is moving the scene (`isSwipingBack`).
bool isSwipingBack(const Scene& scene);

// ---------------------------------------------------------------- options

struct FlyOptions {
  eng::Group* parent = nullptr;  // default: the scene manager's "hud" layer
  std::optional<double> x1 = {}, y1 = {};  // default: the object's position
  double x2 = 0, y2 = 0;                   // the end
  std::optional<double> cx1 = {}, cy1 = {}, cx2 = {}, cy2 = {};  // chosen by the motion when absent
  std::optional<double> rotation = {};     // degrees over the flight; 360 + dice(-90, 90)
  std::optional<double> time = {};         // ms; 1800 + dice(-100, 200)
  eng::Easing easing = eng::easing::outQuad;
  std::optional<double> timeFadein = {}, timeFadeout = {};  // 200 ms each
  bool showPath = false;
  std::function<void()> onComplete = {};
};

struct SectorPosition {
  double x = 0, y = 0, rotation = 0;
  bool operator==(const SectorPosition&) const = default;
};

struct ReflectOptions {
  double angle = 60;  // degrees
  double time = 1200;
  double band = 0.12;
  bool remove = false;
};

// ---------------------------------------------------------------- the module

class Util {
 public:
  Util() = default;
  Util(const Util&) = delete;
  Util& operator=(const Util&) = delete;

  void updateAllResourceInfo();

  // "coin" or "token" fly as sprites with a trail; any other text raises. A display object flies
  // without a trail. The object is removed at the end (and the trail deleted, also when the object
  // is removed before); returns it.
  eng::DisplayPtr fly(const std::string& what, FlyOptions options = {});
  eng::DisplayPtr fly(const eng::DisplayPtr& object, FlyOptions options = {});
  // The number the last flight's trail was named with (0 before the first).
  int flightCounter() const { return counter_; }

  // On the root stage: one text entry {type "text", value}, or a resource record or a list of them.
  void showFlyingItem(const Json& items, double x = 0, double y = -20);

  void bounceUp(const eng::DisplayPtr& object, double y, double alpha = 0.9, double rotation = 0);
  void shake(const eng::DisplayPtr& object, double amount = 5, double time = 200);
  void showTempLabel(const std::string& text, double time = 500, double scale = 5);
  // Swipe right on the target (a scroll view), else on the scene, to go back to `backSceneId`.
  void swipeBack(Scene& scene, const eng::DisplayPtr& target, const std::string& backSceneId);
  void reflect(const eng::DisplayPtr& object, ReflectOptions options = {});

  static std::vector<SectorPosition> getSectorPosition(int count);
  // Null is an avatar without a model.
  static std::string getAvatarRingColor(const data::AvatarRecord* avatar);
  // An unknown gradient is a programming error.
  static void fillBackgroundColor(eng::DisplayObject& object, std::string_view gradient, std::string_view dir = "tb");
  // Both ignore a name the particle library does not hold.
  static void clearEmitter(const std::string& name);
  static void deleteEmitter(const std::string& name);

 private:
  eng::DisplayPtr flyObject(const eng::DisplayPtr& object, const std::string& trail, FlyOptions& options);
  // The next trail name with its emitter made; "" when the name is still taken.
  std::string newTrail();
  int counter_ = 0;
};

// Declares the global "_UTIL" and installs its refresh as the one `_USER` calls after every
// change of coins and gems.
Util& loadUtil();
// The global "_UTIL"; raises when it was not loaded.
Util& UTIL();

}  // namespace morvane
