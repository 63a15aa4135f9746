// What the two streak banners share: a clipping container that opens, holds and folds away, a
// title that flies in from its side, and a counter that drops in and bounces. The banner plays
// its whole show (about 2.5 s) and ends transparent; the next show starts from its starting state.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/display/group.hpp"
#include "engine/display/tween.hpp"
#include "lib/timing.hpp"
#include "src/ui/room/steps.hpp"
#include "src/ext/match/match_screens.hpp"

namespace morvane {

// A clipping box standing on the screen's edge (anchored on its left or right side) whose parts
// are placed from that edge: they keep their places while the box opens and folds.
class EdgeClip : public eng::Container {
 public:
  EdgeClip(double w, double h, bool right);
  eng::Affine childTransform() const override;
};

class StreakBanner : public eng::Group, public match::RoomScreen::Combo {
 public:
  static constexpr double kOpenMs = 500, kHoldMs = 1500, kFoldMs = 500;

  std::shared_ptr<EdgeClip> container;
  std::shared_ptr<eng::Group> title;
  eng::DisplayPtr counter;
  int sign = 1;  // 1 on the left, -1 on the right
  std::string style = "left";

  // Nothing below 2.
  void show(int streak) override;
  // Whether a show is still playing.
  bool isPlaying() const;

 protected:
  // The banner's own parts of a show: the counter's text and size and whatever else it shows.
  virtual void prepare(int streak) = 0;
  // Plays its own parts beside the shared ones.
  virtual void playParts() {}
  // Widths as shares of the screen: the start, open and held width of the container.
  virtual double openShare() const = 0;
  virtual double holdShare() const = 0;
  // Where the title goes while the banner holds (relative to its place).
  virtual double titleDrift() const = 0;
  virtual bool titleFades() const = 0;

  void play(const eng::DisplayPtr& object, std::vector<TransitionParams> steps);
  void onFinalize() override;
  void cancelAll();

  double titleX = 0;  // the title's place
  std::vector<StepsHandle> runs;
};

}  // namespace morvane
