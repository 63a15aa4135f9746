// The ad network adapters of `_ADS`, one module per network ("src.ext.ads.relayNet",
// "src.ext.ads.rewardNet", "src.ext.ads.videoNet", "src.ext.ads.interstitialNet"), and the registration of the gift dialogs.
#pragma once

#include <string>
#include <vector>

#include "engine/core/timer.hpp"
#include "engine/input/input.hpp"
#include "src/ext/ads/_ADS.hpp"

namespace morvane::ads {

// The mediation service, rewarded-video placement. A playback counts as watched when it ended,
// unless the app was reopened during it and it lasted `threshold` whole seconds or less. It never
// asks for a load.
class RelayNet : public AdAdapter {
 public:
  RelayNet();
  ~RelayNet() override;
  bool reopened = false;
  double playStart = 0;
  double threshold = 8;
  std::vector<std::string> kinds{"rewardedVideo"};

  void init() override;
  bool isReady() override;
  void show(std::function<void()> onSkipped, std::function<void()> onCompleted) override;
  void onEvent(const eng::AdEvent& e);

 private:
  eng::ListenerId systemListener_ = 0;
};

// One rewarded-video network: a video counts when the reward came before the close; the next video is
// loaded (`expire` − 60) s after each close.
class RewardNet : public AdAdapter {
 public:
  RewardNet() : AdAdapter("rewardNet") {}
  ~RewardNet() override;
  std::string adUnitId;
  double expire = 3600;
  std::string status;  // "", "init", "loading", "loaded", "error"

  void init() override;
  bool isReady() override;
  void show(std::function<void()> onSkipped, std::function<void()> onCompleted) override;
  void onEvent(const eng::AdEvent& e);
  // The load waiting on its timer, if any (at most one).
  const eng::TimerHandle& pendingLoad() const { return loadTimer_; }

 private:
  void scheduleLoad(double ms);
  eng::TimerHandle loadTimer_;
  bool showing_ = false;
};

// One video network, video placement: the network itself reports skipped or completed.
class VideoNet : public AdAdapter {
 public:
  VideoNet() : AdAdapter("videoNet") {}
  static constexpr const char* kPlacement = "video";
  double expire = 3600;

  void init() override;
  bool isReady() override;
  void show(std::function<void()> onSkipped, std::function<void()> onCompleted) override;
  void onEvent(const eng::AdEvent& e);
};

// One interstitial network, on the older adapter contract: `isAvailable` and `show()` without
// callbacks, the outcome going to `_ADS` itself. It uses the app id and ad unit of the rewardNet
// settings, loads an interstitial as soon as its SDK is initialised and again after each close, and
// counts an interstitial as watched when the reward came before the close. No build table enables it.
class InterstitialNet : public AdAdapter {
 public:
  InterstitialNet() : AdAdapter("interstitialNet") {}
  std::string adUnitId;

  void init() override;
  bool isAvailable();
  // Shows the loaded interstitial; its outcome reaches `onCompleted` or `onskipped` of `_ADS`.
  void show();
  void onEvent(const eng::AdEvent& e);

  // The current contract, for `_ADS` should a table ever enable the network.
  bool isReady() override { return isAvailable(); }
  void show(std::function<void()> onSkipped, std::function<void()> onCompleted) override;

 private:
  void load();
  bool showing_ = false;
};

void registerAdapters();
// "src.dialog.ads.watchAds", "src.dialog.ads.completedAds", "src.dialog.ads.fakeAds", "src.dialog.loadAds"
// (and the notice "src.dialog.alert" they lead to).
void registerDialogs();

}  // namespace morvane::ads
