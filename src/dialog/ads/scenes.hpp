// The scenes of the rewarded-video gift.
#pragma once

#include <functional>
#include <memory>

#include "lib/storyboardEx.hpp"

namespace morvane::dialog {

ScenePtr makeWatchAds();
ScenePtr makeCompletedAds();
ScenePtr makeFakeAds();
ScenePtr makeLoadAds();

// `limit` of `bank` of the player record.
double bankLimit();
// The coins of a reward: the bank limit for the first video of a gift, else a whole number from the
// limit halved (rounded down) to the limit.
double rewardAmount(double limit, int combo);

// What "dialog.loadAds" asks of the adapter it searches a video for (SceneParams::options).
struct LoadableAds {
  virtual ~LoadableAds() = default;
  virtual void load() = 0;
  bool isWaitForShowing = false;
};
struct LoadAdsOptions {
  std::shared_ptr<LoadableAds> ads;
  bool isBackExit = false;
};

}  // namespace morvane::dialog
