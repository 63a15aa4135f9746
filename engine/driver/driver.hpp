// The test driver: runs an engine by hand and reads its display tree. Every screen test goes
// through it; fake services add their own controls next to these.
//
// Id paths: "dialog.btnYes" finds the first object with id "dialog" among the stage's descendants,
// then the first with id "btnYes" among that object's descendants. Each search is breadth first and
// front to back, so the shallowest, frontmost match wins; removed objects are never found.
// Ids may hold dots ("src.room", "ui.tile.v2.bank"): a run of segments is first tried as one whole
// id, longest run first, and split further only when that finds nothing. A segment in single
// quotes is one id as written: "'src.room'.btn1", or "'a'.b" for "b" inside "a" where an
// object "a.b" exists too.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/display/group.hpp"
#include "engine/input/input.hpp"

namespace eng {

class Driver {
 public:
  explicit Driver(Engine& engine) : engine_(engine) {}
  Engine& engine() { return engine_; }

  // --- time
  void step(int frames = 1);
  void advance(double ms);         // frames of 1/60 s until `ms` have passed
  void advanceWall(double seconds);  // the wall clock only

  // --- touches, in stage units; each returns whether a listener consumed the touch
  bool touch(TouchPhase phase, double x, double y, long id = 0);
  bool tap(double x, double y);            // began and ended at one point (and the tap event)
  bool tap(const std::string& idPath);     // at the centre of the object's bounds

  // --- keys and the system
  bool key(const std::string& name, const std::string& phase);
  bool pressKey(const std::string& name);  // down, then up; returns whether "down" was consumed
  void suspend();
  void resume();
  void deepLink(const std::string& url);  // the app opened by a link while running
  void setLaunchUrl(const std::string& url);

  // --- the keyboard of the focused text entry; false when no entry has the focus
  bool typeText(const std::string& text);
  bool submit();

  // --- the display tree
  DisplayPtr find(const std::string& idPath) const;  // null when absent
  DisplayPtr get(const std::string& idPath) const;   // throws std::out_of_range when absent
  bool exists(const std::string& idPath) const { return find(idPath) != nullptr; }
  // Ids of a group's children bottom first ("" = the stage); throws when it is not a group.
  std::vector<std::string> childIds(const std::string& idPath) const;
  Bounds bounds(const std::string& idPath) const;

 private:
  Engine& engine_;
};

// The first object with this id in `root`'s subtree (not root itself), breadth first, front first.
DisplayPtr findById(const DisplayObject& root, const std::string& id);
// Follows an id path from `root`; null when nothing matches or the path is malformed.
DisplayPtr findByPath(const DisplayObject& root, const std::string& idPath);

}  // namespace eng
