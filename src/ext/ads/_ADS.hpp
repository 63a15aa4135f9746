// `_ADS`: the free-coins gift of the bank tile. It decides whether the gift may be offered, opens it
// (the offer dialog), plays rewarded videos through the ad network adapters under src/ext/ads/ and keeps
// the times of gifts and plays in the saved file "_ADS.es" (enciphered, no backup): wall-clock whole
// seconds under "_gift", "_all" and one key per network.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "lib/base.hpp"

namespace eng {
class AdSdk;
struct AdEvent;
}

namespace morvane {

// One ad network, built on its SDK. Every adapter calls exactly one of the two callbacks when the
// video it shows closes.
class AdAdapter : public std::enable_shared_from_this<AdAdapter> {
 public:
  explicit AdAdapter(std::string name) : name(std::move(name)) {}
  virtual ~AdAdapter() = default;
  AdAdapter(const AdAdapter&) = delete;
  AdAdapter& operator=(const AdAdapter&) = delete;

  std::string name;          // the settings key
  bool isInit = false;       // the SDK reported its initialisation (at once in the simulator)
  bool isCompleted = false;  // the video being shown counts as watched
  double lastPlayTime = 0;
  std::function<void()> onSkipped, onCompleted;
  Json settings = Json::object();  // the network's entry of `ads` of `_APP`
  eng::AdSdk* sdk = nullptr;       // the engine plug-in named by `path` of the settings

  virtual void init() = 0;
  virtual bool isReady() = 0;
  virtual void show(std::function<void()> onSkipped, std::function<void()> onCompleted) = 0;

  // Ends the video being shown: the kept callbacks are dropped and the one for the outcome runs.
  // Nothing when no video is being shown.
  void finish(bool completed);

 protected:
  static bool simulator();
  static bool testBuild();
  static double now();  // wall clock, whole seconds
  void keep(std::function<void()> skipped, std::function<void()> completed);
  // A video starts: its start is recorded under the network's name and the music goes off.
  void recordStart();
  // The simulated video of the simulator ("dialog.ads.fakeAds").
  void showFake();
  void logEvent(const eng::AdEvent& e) const;
};

struct AdShowOptions {
  std::optional<std::string> name = {};
  std::function<void()> onSkipped = {};
  std::function<void()> onCompleted = {};
};

class Ads {
 public:
  Ads() = default;
  Ads(const Ads&) = delete;
  Ads& operator=(const Ads&) = delete;

  std::string defaultAdsName;
  bool isGiftOpened = false;
  int combo = 0;  // videos started in the open gift
  std::map<std::string, std::shared_ptr<AdAdapter>> list;
  Json log = Json{{"_all", 0}};

  // Reads the play log and loads each enabled network of this OS: its plug-in, its adapter, `init`.
  void init();
  bool isShowGift();
  void openGift();
  void closeGift();
  void showAskDialog();
  // False when there is no adapter for the name (the default network when none is given).
  bool show(AdShowOptions options = {});
  bool isReady(const std::optional<std::string>& name = std::nullopt);
  bool isReadyPlaySecond();
  void setLastPlayTime(const std::string& key, std::optional<double> time = std::nullopt);
  double getLastPlayTime(const std::string& key) const;
  void onskipped();
  void onCompleted();

 private:
  bool adsOn() const;
  double level() const;
};

// The options of "dialog.ads.fakeAds" (SceneParams::options).
struct FakeAdsOptions {
  std::shared_ptr<AdAdapter> ads;
  std::function<void()> onSkipped, onCompleted;
};

// Makes the adapters loadable as "src.ext.ads.<name>" and the gift dialogs as scenes.
void registerAdsModules();
// Declares the global "_ADS" and gives it (not yet initialised).
Ads& loadADS();
// The global "_ADS"; raises when it was not loaded.
Ads& ADS();
// `_ADS` when it is loaded, else null.
Ads* findADS();

}  // namespace morvane
