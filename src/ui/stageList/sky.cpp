/*
 * Makes clouds and keeps them drifting, with a stop and a restart. addCloud adds an entry to
 * drifts for the cloud and for each puff, and startDrift turns an entry into a transition whose
 * handle goes to transList. sleep cancels the handles and the timer but keeps drifts, from which
 * wakeup starts the remaining objects again; clear empties drifts as well.
 */
#include "src/ui/stageList/sky.hpp"

#include <algorithm>
#include <string>

#include "lib/helpers.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

namespace {

// Both bounds lose their fraction and the result is whole, so finer values are scaled afterwards:
// 47 / 100 gives a cloud scale of 0.47.
double randomIn(double lower, double upper) {
  return static_cast<double>(dice(static_cast<std::int64_t>(lower), static_cast<std::int64_t>(upper)));
}

eng::DisplayPtr image(const std::string& path, SetOptions set) {
  return IMG(ImgOptions{.image = {.path = path}, .set = std::move(set)});
}

}  // namespace

Sky::Sky() { setId("sky"); }
Sky::~Sky() { sleep(); }

std::shared_ptr<eng::Group> Sky::addCloud(std::optional<double> x, bool still) {
  const double cx = x ? *x : randomIn(0, W()) - W() / 2;
  const double cy = randomIn(0, H()) - H() / 2;
  const std::string texture = "img/cloud/cloud_" + std::to_string(dice(1, 10)) + ".png";
  const double scale = randomIn(35, 60) / 100;
  const double time = randomIn(50000, 150000);

  // Marks where this cloud's entries begin, so that the loop below starts these and not older ones
  // a second time. An index stays valid when push_back reallocates.
  const std::size_t first = drifts.size();
  auto cloud = std::make_shared<eng::Group>();
  cloud->setId("cloud");
  cloud->setPosition(cx, cy);
  insert(cloud);
  image(texture, {.x = 20, .y = 20, .tint = ColorValue{0, 0, 0}, .scale = scale, .alpha = 0.2, .id = "shadow",
                  .parent = cloud.get()});
  image(texture, {.scale = scale, .alpha = 0.5, .id = "body", .parent = cloud.get()});
  drifts.push_back({.object = cloud, .x = W() / 2 + kBeyond, .rotation = 5, .scale = 0, .time = time, .moves = true});
  const auto puffs = dice(1, 5);
  for (std::int64_t i = 0; i < puffs; ++i) {
    auto puff = image("img/cloud/smoke_" + std::to_string(dice(1, 5)) + ".png",
                      {.x = randomIn(-10, 10), .y = randomIn(-10, 10), .scale = scale / 1.5, .blendMode = "screen",
                       .alpha = 0.3, .id = "puff", .parent = cloud.get()});
    if (!puff) continue;
    const double turns[] = {-360, 0, 360};
    drifts.push_back({.object = puff, .x = 0, .rotation = turns[dice(0, 2)], .scale = 0.1, .time = time, .moves = false});
  }
  if (!still)
    for (std::size_t i = first; i < drifts.size(); ++i) startDrift(drifts[i]);
  return cloud;
}

void Sky::startDrift(const Drift& d) {
  auto object = d.object.lock();
  if (!object || object->isRemoved()) return;
  TransitionParams p{.rotation = d.rotation, .time = d.time};
  if (d.moves) {
    p.x = d.x;
    // Holds the cloud weakly, so the callback of a running transition does not keep it alive. The
    // puffs are its children and go with it.
    p.onComplete = [weak = d.object] {
      if (auto o = weak.lock()) o->removeSelf();
    };
  } else {
    p.xScale = d.scale;
    p.yScale = d.scale;
  }
  // Finished handles stay in the list until sleep or wakeup empties it, which is why
  // runningTransitions counts just the active ones.
  transList.push_back(transition::play(object, std::move(p)));
}

int Sky::runningTransitions() const {
  return static_cast<int>(std::count_if(transList.begin(), transList.end(), [](const eng::TweenHandle& t) { return t && t->isActive(); }));
}

void Sky::wakeup() {
  if (timerPlay && timerPlay->isActive()) {
    if (logEnabled()) logText("[sky] wakeup: " + std::to_string(runningTransitions()));
    return;
  }
  std::erase_if(drifts, [](const Drift& d) {
    auto o = d.object.lock();
    return !o || o->isRemoved();
  });
  transList.clear();
  const std::vector<Drift> all = drifts;
  // Each entry gets its full time again: a cloud stopped halfway through 100 s takes another 100 s
  // for the remaining half.
  for (const Drift& d : all) startDrift(d);
  // Needs a Sky owned by a shared_ptr. The timer holds it weakly and, with a count of 0, repeats
  // until sleep cancels it.
  std::weak_ptr<Sky> weak = std::static_pointer_cast<Sky>(shared_from_this());
  timerPlay = timer::delay(
      kAddEveryMs,
      [weak](const eng::TimerEvent&) {
        if (auto s = weak.lock()) s->addCloud(-W() / 2 - kBeyond, false);
      },
      0);
}

void Sky::sleep() {
  timer::cancel(timerPlay);
  timerPlay = nullptr;
  for (const auto& t : transList) transition::cancel(t);
  transList.clear();
}

void Sky::clear() {
  sleep();
  for (const Drift& d : drifts)
    if (auto o = d.object.lock(); o && d.moves) o->removeSelf();
  drifts.clear();
}

}  // namespace morvane
