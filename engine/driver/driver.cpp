/*
 * Resolves id paths against the display tree and turns test commands into calls on the engine, its
 * input service and the text input. A path is split into segments, the segments are matched by
 * backtracking over breadth-first id searches, and the object found supplies the bounds or child
 * ids asked for. The driver keeps only a reference to its engine, so each lookup reads the tree as
 * it stands at that moment.
 */
#include "engine/driver/driver.hpp"

#include <algorithm>
#include <deque>
#include <optional>
#include <stdexcept>

#include "engine/display/text_entry.hpp"

namespace eng {

DisplayPtr findById(const DisplayObject& root, const std::string& id) {
  // Holds groups whose children are still to be compared. The root goes in without a look at its
  // own id, and a root that is no group leaves the queue empty, which gives null.
  std::deque<const Group*> queue;
  if (auto* g = dynamic_cast<const Group*>(&root)) queue.push_back(g);
  while (!queue.empty()) {
    const Group* g = queue.front();
    queue.pop_front();
    const auto& kids = g->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
      // Skipping a removed group also keeps it out of the queue, so nothing below it is found
      // either.
      if ((*it)->isRemoved()) continue;
      if ((*it)->id() == id) return *it;
      if (auto* child = dynamic_cast<const Group*>(it->get())) queue.push_back(child);
    }
  }
  return nullptr;
}

namespace {

struct Segment {
  std::string text;
  bool quoted = false;
};

// Splits at the dots outside quotes; nothing for a malformed path (an empty segment, an open quote,
// a closing quote not followed by a dot or the end).
std::optional<std::vector<Segment>> splitPath(const std::string& path) {
  // "'src.room'.btn1" gives a quoted "src.room" and an unquoted "btn1"; "a..b" is rejected at its
  // empty second segment.
  std::vector<Segment> out;
  std::size_t at = 0;
  while (true) {
    Segment seg;
    if (at < path.size() && path[at] == '\'') {
      const std::size_t close = path.find('\'', at + 1);
      if (close == std::string::npos) return std::nullopt;
      seg = {path.substr(at + 1, close - at - 1), true};
      at = close + 1;
      if (at < path.size() && path[at] != '.') return std::nullopt;
    } else {
      // The min turns npos into the path's length, so the last segment runs to the end.
      const std::size_t dot = std::min(path.find('.', at), path.size());
      seg = {path.substr(at, dot - at), false};
      at = dot;
    }
    // Rejects "" and "''" too, so a returned list has at least one segment and matchFrom may read
    // segs[0] unchecked.
    if (seg.text.empty()) return std::nullopt;
    out.push_back(std::move(seg));
    if (at >= path.size()) return out;
    ++at;  // past the dot
    if (at == path.size()) return std::nullopt;  // a trailing dot
  }
}

// Matches segments [i, end) below `at`. Unquoted neighbours may together name one id with dots in
// it: the longest run that names a child is tried first, shorter ones when the rest finds nothing.
DisplayPtr matchFrom(const DisplayObject& at, const std::vector<Segment>& segs, std::size_t i) {
  // For "a.b.c" without quotes this ends at 3, so the ids tried are "a.b.c", then "a.b" with "c"
  // below it, then "a" with the rest below it. A quoted segment stays at i + 1 and is tried alone.
  std::size_t last = i + 1;  // one past the longest run of unquoted segments
  if (!segs[i].quoted)
    while (last < segs.size() && !segs[last].quoted) ++last;
  for (std::size_t j = last; j > i; --j) {
    std::string id = segs[i].text;
    for (std::size_t k = i + 1; k < j; ++k) id += "." + segs[k].text;
    DisplayPtr found = findById(at, id);
    if (!found) continue;
    if (j == segs.size()) return found;
    // Here j is below segs.size() and above i, so the recursion has a segment to read and ends
    // after at most one level per segment.
    if (DisplayPtr deeper = matchFrom(*found, segs, j)) return deeper;
  }
  return nullptr;
}

}  // namespace

DisplayPtr findByPath(const DisplayObject& root, const std::string& idPath) {
  const auto segs = splitPath(idPath);
  return segs ? matchFrom(root, *segs, 0) : nullptr;
}

void Driver::step(int frames) {
  for (int i = 0; i < frames; ++i) engine_.step();
}

void Driver::advance(double ms) { engine_.advance(ms); }

void Driver::advanceWall(double seconds) { engine_.wall().advance(seconds); }

// The free function input() asks for the current engine's service, while step and advance use
// engine_; both must be the same engine for touches and time to work together.
bool Driver::touch(TouchPhase phase, double x, double y, long id) { return input().touch(phase, x, y, id); }

bool Driver::tap(double x, double y) {
  // Two statements, because joining the calls with || would skip the end of a consumed touch and
  // leave it active.
  const bool began = touch(TouchPhase::Began, x, y);
  const bool ended = touch(TouchPhase::Ended, x, y);
  return began || ended;
}

bool Driver::tap(const std::string& idPath) {
  // A path that finds nothing throws from get, so false means only that no listener consumed the
  // touch.
  const Point c = bounds(idPath).centre();
  return tap(c.x, c.y);
}

bool Driver::key(const std::string& name, const std::string& phase) { return input().key(name, phase); }

bool Driver::pressKey(const std::string& name) {
  const bool down = key(name, "down");
  key(name, "up");
  return down;
}

void Driver::suspend() { input().system({"suspend", ""}); }
void Driver::resume() { input().system({"resume", ""}); }
void Driver::deepLink(const std::string& url) { input().system({"openUrl", url}); }
void Driver::setLaunchUrl(const std::string& url) { input().launchArgs().url = url; }

bool Driver::typeText(const std::string& text) { return textInput().commit(text); }
bool Driver::submit() { return textInput().submit(); }

DisplayPtr Driver::find(const std::string& idPath) const { return findByPath(stage(), idPath); }

DisplayPtr Driver::get(const std::string& idPath) const {
  DisplayPtr o = find(idPath);
  if (!o) throw std::out_of_range("no display object at \"" + idPath + "\"");
  return o;
}

std::vector<std::string> Driver::childIds(const std::string& idPath) const {
  // The empty path needs its own case, since findByPath treats it as malformed.
  const DisplayPtr o = idPath.empty() ? stage().shared_from_this() : get(idPath);
  const auto* g = dynamic_cast<const Group*>(o.get());
  if (!g) throw std::invalid_argument("\"" + idPath + "\" is not a group");
  std::vector<std::string> out;
  for (auto& c : g->children()) out.push_back(c->id());
  return out;
}

Bounds Driver::bounds(const std::string& idPath) const { return get(idPath)->contentBounds(); }

}  // namespace eng
