#include "engine/driver/driver.hpp"

#include <deque>
#include <stdexcept>

namespace eng {

DisplayPtr findById(const DisplayObject& root, const std::string& id) {
  std::deque<const Group*> queue;
  if (auto* g = dynamic_cast<const Group*>(&root)) queue.push_back(g);
  while (!queue.empty()) {
    const Group* g = queue.front();
    queue.pop_front();
    const auto& kids = g->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
      if ((*it)->isRemoved()) continue;
      if ((*it)->id() == id) return *it;
      if (auto* child = dynamic_cast<const Group*>(it->get())) queue.push_back(child);
    }
  }
  return nullptr;
}

DisplayPtr findByPath(const DisplayObject& root, const std::string& idPath) {
  if (idPath.empty()) return nullptr;
  const DisplayObject* at = &root;
  DisplayPtr found;
  std::size_t from = 0;
  while (from <= idPath.size()) {
    const std::size_t dot = idPath.find('.', from);
    const std::string segment = idPath.substr(from, dot == std::string::npos ? std::string::npos : dot - from);
    found = findById(*at, segment);
    if (!found) return nullptr;
    at = found.get();
    if (dot == std::string::npos) break;
    from = dot + 1;
  }
  return found;
}

void Driver::step(int frames) {
  for (int i = 0; i < frames; ++i) engine_.step();
}

void Driver::advance(double ms) { engine_.advance(ms); }

void Driver::advanceWall(double seconds) { engine_.wall().advance(seconds); }

bool Driver::touch(TouchPhase phase, double x, double y, long id) { return input().touch(phase, x, y, id); }

bool Driver::tap(double x, double y) {
  const bool began = touch(TouchPhase::Began, x, y);
  const bool ended = touch(TouchPhase::Ended, x, y);
  return began || ended;
}

bool Driver::tap(const std::string& idPath) {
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

DisplayPtr Driver::find(const std::string& idPath) const { return findByPath(stage(), idPath); }

DisplayPtr Driver::get(const std::string& idPath) const {
  DisplayPtr o = find(idPath);
  if (!o) throw std::out_of_range("no display object at \"" + idPath + "\"");
  return o;
}

std::vector<std::string> Driver::childIds(const std::string& idPath) const {
  const DisplayPtr o = idPath.empty() ? stage().shared_from_this() : get(idPath);
  const auto* g = dynamic_cast<const Group*>(o.get());
  if (!g) throw std::invalid_argument("\"" + idPath + "\" is not a group");
  std::vector<std::string> out;
  for (auto& c : g->children()) out.push_back(c->id());
  return out;
}

Bounds Driver::bounds(const std::string& idPath) const { return get(idPath)->contentBounds(); }

}  // namespace eng
