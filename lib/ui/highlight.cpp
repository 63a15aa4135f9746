/*
 * Keeps one press highlight per owner in a table of the engine and moves it between groups instead
 * of making a new one. showHighlight creates or reuses the shape; hideHighlight marks the owner as
 * cancelling and numbers the fade, and clearMarks ends that state on the highlight's removal or on
 * a timer. Until then showHighlight returns null. The Scene and Storyboard methods lead to the
 * same functions with the scene as owner.
 */
#include "lib/ui/highlight.hpp"
#include "lib/ui/highlight_redirect.hpp"

#include <map>

#include "engine/core/engine.hpp"
#include "engine/display/shapes.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/timing.hpp"
#include "lib/ui/kit.hpp"

namespace morvane {

namespace {

struct Record {
  HighlightState state;
  std::uint64_t fade = 0;  // the fade the marks belong to
  eng::TimerHandle timer;
};

// The highlights of one engine, by owner.
struct Highlights {
  explicit Highlights(eng::Engine&) {}
  // Weak keys let an owner die while its record is still here; the ordering by ownership stays
  // valid for expired keys.
  std::map<std::weak_ptr<const void>, Record, std::owner_less<>> byOwner;
  std::uint64_t fades = 0;
  Record& of(const HighlightOwner& owner) {
    // Expired owners are swept out on each show, so the table does not keep growing with closed
    // scenes.
    std::erase_if(byOwner, [](const auto& e) { return e.first.expired(); });
    return byOwner[owner];
  }
  Record* find(const HighlightOwner& owner) {
    auto it = byOwner.find(owner);
    return it == byOwner.end() ? nullptr : &it->second;
  }
};

Highlights& highlights() { return eng::engine().service<Highlights>(); }

// Clears the owner's marks when they still belong to that fade.
void clearMarks(const std::weak_ptr<const void>& ownerWeak, std::uint64_t fade) {
  HighlightOwner owner = ownerWeak.lock();
  if (!owner) return;
  Record* r = highlights().find(owner);
  // A late callback of fade 3 finds another number or 0 in the record and must not clear the marks
  // of a newer fade.
  if (!r || r->fade != fade) return;
  r->state.activeHighlight.reset();
  r->state.isHighlightCancelling = false;
  // When the removal came first, the timer is still pending and has nothing left to do.
  timer::cancel(r->timer);
  r->timer.reset();
  r->fade = 0;
}

}  // namespace

eng::DisplayPtr showHighlight(const HighlightOwner& owner, eng::Group& target, const HighlightOptions& o) {
  if (!owner) return nullptr;
  Record& r = highlights().of(owner);
  if (r.state.isHighlightCancelling) return nullptr;
  const eng::DisplayObject* ref = &target;
  if (o.sizeRefObject) ref = o.sizeRefObject.get();
  else if (o.sizeRef)
    if (eng::DisplayPtr child = target.child(*o.sizeRef)) ref = child.get();
  // A 300 × 40 row with padding 10 and 4 gives 310 × 44.
  const double w = ref->width() + o.padding.width, h = ref->height() + o.padding.height;
  const eng::Color fill = engColorOf(o.fillColor).value_or(eng::Color{1, 1, 0.8, 0.3});
  eng::DisplayPtr hl = r.state.activeHighlight.lock();
  if (hl && hl->isRemoved()) hl.reset();  // it went with its old row
  if (!hl) {
    auto shape = std::make_shared<eng::RoundedRect>(w, h, o.corner);
    shape->setBlendMode(eng::BlendMode::Add);
    if (o.anchor) shape->setAnchor(o.anchor->x, o.anchor->y);
    hl = shape;
    r.state.activeHighlight = hl;
  } else {
    hl->setSize(w, h);
  }
  hl->setPosition(o.offset.x, o.offset.y);
  hl->setFillColor(fill);
  const std::optional<int> at = o.index ? o.index : o.zindex;
  // Inserting a reused highlight takes it out of its old group and into this one.
  if (at) target.insert(*at, hl);
  else target.insert(hl);
  hl->setVisible(true);
  return hl;
}

void hideHighlight(const HighlightOwner& owner, bool immediate) {
  if (!owner) return;
  Highlights& all = highlights();
  Record* r = all.find(owner);
  if (!r || r->state.isHighlightCancelling) return;
  eng::DisplayPtr hl = r->state.activeHighlight.lock();
  if (!hl || hl->isRemoved()) return;
  r->state.isHighlightCancelling = true;
  // Counts from 1 over all owners, so 0 can stand for no fade.
  const std::uint64_t fade = r->fade = ++all.fades;
  const std::weak_ptr<const void> weakOwner = owner;
  if (immediate) {
    hl->removeSelf();
    clearMarks(weakOwner, fade);
    return;
  }
  // Removed with its row before the fade ends, the tween would never finish: the removal, or a
  // timer as long as the fade, clears the marks as well.
  hl->addListener("finalize", [weakOwner, fade](eng::Event&) {
    clearMarks(weakOwner, fade);
    return false;
  });
  // The captures are weak, so a pending timer keeps neither the owner nor the highlight alive.
  r->timer = timer::delay(100, [weakOwner, fade, weakHl = eng::DisplayWeak(hl)](const eng::TimerEvent&) {
    if (auto h = weakHl.lock()) h->removeSelf();
    clearMarks(weakOwner, fade);
  });
  // The tween only removes the highlight; that raises finalize, and the listener above clears the
  // marks.
  transition::play(hl, TransitionParams{.alpha = 0, .time = 100, .onComplete = [weakHl = eng::DisplayWeak(hl)] {
                                          if (auto h = weakHl.lock()) h->removeSelf();
                                        }});
}

const HighlightState* highlightState(const HighlightOwner& owner) {
  Record* r = highlights().find(owner);
  return r ? &r->state : nullptr;
}

// ---------------------------------------------------------------- the scene manager's operations

eng::DisplayPtr Scene::showHighlight(eng::Group& target) { return morvane::showHighlight(self(), target); }
eng::DisplayPtr Scene::showHighlight(eng::Group& target, const HighlightOptions& options) {
  return morvane::showHighlight(self(), target, options);
}
void Scene::hideHighlight(bool immediate) {
  // A scene that implements the redirect may claim the call; when it returns false, the scene's
  // own highlight is hidden.
  if (auto* r = dynamic_cast<HighlightRedirect*>(this); r && r->redirectHideHighlight(immediate)) return;
  morvane::hideHighlight(self(), immediate);
}

void Storyboard::hideSceneHighlight(const std::string& name, int position) {
  if (ScenePtr scene = getScene(name, position)) scene->hideHighlight();
}

void Storyboard::hideMainSceneHighlight() {
  // Goes on only when the first and last names agree, as with a single scene; when they differ,
  // nothing is hidden.
  if (displayOrder.empty() || displayOrder.front() != displayOrder.back()) return;
  if (ScenePtr scene = getScene(displayOrder.front())) scene->hideHighlight();
}

void Storyboard::hideTopSceneHighlight() {
  if (ScenePtr scene = getScene("#top")) scene->hideHighlight();
}

}  // namespace morvane
