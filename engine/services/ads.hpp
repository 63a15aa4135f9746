// The rewarded-video ad SDKs as fakes that record every call and that tests script: a mediation
// service ("plugin.relayNet"), one rewarded-video network ("plugin.rewardNet"), one video network
// ("plugin.videoNet") and one interstitial network ("plugin.interstitialNet"). Each SDK keeps the listener given at `init` and raises an event through it only
// when a test says so (`raise`); which placements hold a loaded video is scripted with `setLoaded`.
// Showing a loaded placement uses its video up. The account settings given at `init` are kept apart
// from the call records so that no record or log line carries them.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"

namespace eng {

struct AdEvent {
  // relayNet: "error", "init", "loaded", "shown", "began", "ended", "closed", "failed", "data";
  // rewardNet: "error", "init", "loaded", "shown", "reward", "failed", "closed", "refreshed", "hidden",
  // "clicked"; videoNet: "init", "loaded", "shown", "skipped", "completed", "failed", "placementStatus";
  // interstitialNet: "error", "init", "loaded", "shown", "reward", "failed", "closed", "clicked".
  std::string name{};
  std::string kind{};  // the placement kind, ad unit or placement id the event is about
  bool isError = false;
  std::string message{};
};

struct AdCall {
  std::string name;                 // "init", "isLoaded", "load", "show"
  std::vector<std::string> args{};  // init: the test mode (and relayNet its kinds); else the placement
};

class AdSdk {
 public:
  using Listener = std::function<void(const AdEvent&)>;

  AdSdk(Engine& engine, std::string plugin) : engine_(engine), plugin_(std::move(plugin)) {}
  virtual ~AdSdk() = default;
  AdSdk(const AdSdk&) = delete;
  AdSdk& operator=(const AdSdk&) = delete;

  const std::string& plugin() const { return plugin_; }

  // --- scripting
  void setLoaded(const std::string& kind, bool on);
  // Delivers the event to the listener at once (nothing before `init`); an escaping error is reported.
  void raise(const AdEvent& event);
  bool hasListener() const { return static_cast<bool>(listener_); }

  // --- records
  const std::vector<AdCall>& calls() const { return calls_; }
  int count(const std::string& name) const;
  void clearCalls() { calls_.clear(); }
  // The account id or key and the test mode given at the last `init`.
  const std::string& account() const { return account_; }
  bool testMode() const { return testMode_; }
  // The placements shown, in order (only those that held a video).
  const std::vector<std::string>& shown() const { return shown_; }

 protected:
  void initWith(const std::string& account, bool testMode, Listener listener, std::vector<std::string> args);
  bool loaded(const std::string& kind, const char* call);
  void showPlacement(const std::string& kind);
  void record(std::string name, std::vector<std::string> args = {}) { calls_.push_back({std::move(name), std::move(args)}); }

 private:
  Engine& engine_;
  std::string plugin_;
  Listener listener_;
  std::string account_;
  bool testMode_ = false;
  std::set<std::string> loaded_;
  std::vector<AdCall> calls_;
  std::vector<std::string> shown_;
};

// The mediation service: placement kinds such as "rewardedVideo".
class RelayNetSdk : public AdSdk {
 public:
  explicit RelayNetSdk(Engine& engine) : AdSdk(engine, "plugin.relayNet") {}
  void init(const std::string& appKey, bool testMode, std::vector<std::string> kinds, bool checkWritePermission,
            Listener listener);
  bool isLoaded(const std::string& kind) { return loaded(kind, "isLoaded"); }
  void show(const std::string& kind) { showPlacement(kind); }
};

// A network whose ads are loaded and shown by ad unit, under an app id.
class AdUnitSdk : public AdSdk {
 public:
  using AdSdk::AdSdk;
  void init(const std::string& appId, bool testMode, Listener listener);
  void load(const std::string& adUnit) { record("load", {adUnit}); }
  bool isLoaded(const std::string& adUnit) { return loaded(adUnit, "isLoaded"); }
  void show(const std::string& adUnit) { showPlacement(adUnit); }
};

// One rewarded-video network.
class RewardNetSdk : public AdUnitSdk {
 public:
  explicit RewardNetSdk(Engine& engine) : AdUnitSdk(engine, "plugin.rewardNet") {}
};

// One video network: videos by placement id.
class VideoNetSdk : public AdSdk {
 public:
  explicit VideoNetSdk(Engine& engine) : AdSdk(engine, "plugin.videoNet") {}
  void init(const std::string& gameId, bool testMode, Listener listener);
  bool isLoaded(const std::string& placement) { return loaded(placement, "isLoaded"); }
  void show(const std::string& placement) { showPlacement(placement); }
};

// One interstitial network.
class InterstitialNetSdk : public AdUnitSdk {
 public:
  explicit InterstitialNetSdk(Engine& engine) : AdUnitSdk(engine, "plugin.interstitialNet") {}
};

// The SDKs of one engine.
class AdPlugins {
 public:
  explicit AdPlugins(Engine& engine)
      : relayNet(engine), rewardNet(engine), videoNet(engine), interstitialNet(engine) {}
  RelayNetSdk relayNet;
  RewardNetSdk rewardNet;
  VideoNetSdk videoNet;
  InterstitialNetSdk interstitialNet;
  // The SDK of a plug-in name; null for a name no SDK answers to.
  AdSdk* find(const std::string& plugin);
};

AdPlugins& adPlugins();

}  // namespace eng
