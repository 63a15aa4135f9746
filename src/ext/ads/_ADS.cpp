/*
 * Chooses, starts and keeps account of video ads, with one adapter for each network. Ads::init
 * builds the adapters from the settings of the current system and must run before an ad can be
 * ready or shown. A show passes two callbacks to an adapter, and the adapter base can keep them
 * and call one when the video ends. Play times live in a saved log that spaces out the gift
 * offers, while a counter in memory limits how many ads run in a row.
 */
#include "src/ext/ads/_ADS.hpp"

#include <cmath>

#include "engine/core/device.hpp"
#include "engine/services/ads.hpp"
#include "lib/_APP.hpp"
#include "lib/audioEx.hpp"
#include "lib/fileSystem.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/ext/ads/adapters.hpp"

namespace morvane {

namespace {

constexpr const char* kLogFile = "_ADS.es";

void setMusic(bool on) {
  if (AudioService* audio = findAUDIO()) audio->setEnabled("music", on);
}

// The music comes back after a video only when the player has it switched on.
void restoreMusic() {
  // Without a session the player's choice is unknown, and the music stays as it is.
  const Session* s = findSession();
  if (s && s->isSwitchOn("music")) setMusic(true);
}

double numberIn(const Json& record, const std::string& key) {
  const auto it = record.find(key);
  return it != record.end() && it->is_number() ? it->get<double>() : 0;
}

}  // namespace

// ------------------------------------------------------------------ adapter

bool AdAdapter::simulator() { return eng::device().isSimulator(); }
bool AdAdapter::testBuild() { return APP().test.value_or(false); }
double AdAdapter::now() { return std::floor(eng::engine().wall().now()); }

void AdAdapter::keep(std::function<void()> skipped, std::function<void()> completed) {
  onSkipped = std::move(skipped);
  onCompleted = std::move(completed);
}

// Both callbacks are taken out and cleared before one is called. A callback may therefore start
// another ad and keep new ones without losing them, and a second finish for the same ad calls
// nothing.
void AdAdapter::finish(bool completed) {
  std::function<void()> skipped = std::move(onSkipped), done = std::move(onCompleted);
  onSkipped = nullptr;
  onCompleted = nullptr;
  std::function<void()>& call = completed ? done : skipped;
  if (call) call();
}

void AdAdapter::recordStart() {
  if (Ads* ads = findADS()) ads->setLastPlayTime(name);
  setMusic(false);
}

void AdAdapter::showFake() {
  // The dialog options hold the adapter itself, but the callbacks only refer to it weakly. The
  // adapter must be owned by a shared pointer, or shared_from_this throws.
  std::weak_ptr<AdAdapter> self = weak_from_this();
  FakeAdsOptions opt{.ads = shared_from_this(),
                     .onSkipped = [self] { if (auto a = self.lock()) a->finish(false); },
                     .onCompleted = [self] { if (auto a = self.lock()) a->finish(true); }};
  storyboard().showOverlay("dialog.ads.fakeAds", {.options = std::move(opt)});
}

void AdAdapter::logEvent(const eng::AdEvent& e) const {
  if (!logEnabled()) return;
  // Without the placement: a network's ad unit is an account setting and stays out of the log.
  logText("[" + name + "] " + e.name + (e.isError ? " error: " + e.message : std::string()));
}

// ------------------------------------------------------------------ _ADS

void Ads::init() {
  // Read before the adapters are made, because each is given its last play time from this log. A
  // saved value that is not an object is replaced by a fresh log.
  const Json saved = fileLayer().loadData(kLogFile, Json{{"_all", 0}}, "doc", true, false);
  log = saved.is_object() ? saved : Json{{"_all", 0}};
  list.clear();
  defaultAdsName.clear();

  const Json& perOs = APP().ads;
  const auto os = perOs.find(eng::device().simulatedOs());
  if (os == perOs.end() || !os->is_object()) return;
  for (auto it = os->begin(); it != os->end(); ++it) {
    const Json& entry = *it;
    if (!entry.is_object() || !entry.value("enabled", false)) continue;
    const std::string name = it.key();
    eng::AdSdk* sdk = eng::adPlugins().find(entry.value("path", ""));
    const std::string path = "src.ext.ads." + name;
    if (!sdk || !hasModule(path)) {
      if (logEnabled()) logText("[_ADS] init: no plug-in or adapter for " + name);
      continue;
    }
    auto adapter = std::any_cast<std::shared_ptr<AdAdapter>>(loadModule(path));
    // Settings, plug-in and last time are in place, and the adapter is in the list, before its own
    // init runs and may need them.
    adapter->settings = entry;
    adapter->sdk = sdk;
    adapter->lastPlayTime = getLastPlayTime(name);
    list[name] = adapter;
    // The first network that gets this far becomes the default; one that is disabled or lacks a
    // plug-in cannot.
    if (defaultAdsName.empty()) defaultAdsName = name;
    adapter->init();
  }
}

bool Ads::adsOn() const {
  const Session* s = findSession();
  // Ads count as on until a session holds an "ad" setting that says otherwise.
  return !s || !s->sys.contains("ad") || s->isSwitchOn("ad");
}

double Ads::level() const {
  const User* user = findUserRecord();
  return user ? user->data().lv() : 0;
}

bool Ads::isShowGift() {
  if (!adsOn()) return false;
  if (level() < APP().lv.ads) return false;
  if (isGiftOpened || combo > 0) return false;
  // A simulator skips the waiting time but not the checks above.
  if (eng::device().isSimulator()) return isReady();
  // With a wait of 300 and the last gift at 1000, a call at 1200 is refused and one at 1300
  // passes. A gift never opened counts as time 0.
  if (std::floor(eng::engine().wall().now()) - getLastPlayTime("_gift") < APP().expire.adsGift) return false;
  return isReady();
}

void Ads::openGift() {
  isGiftOpened = true;
  // The wait for the next gift starts when this one is opened, whether or not a video is watched.
  setLastPlayTime("_gift");
  combo = 0;
  showAskDialog();
}

void Ads::closeGift() {
  combo = 0;
  isGiftOpened = false;
}

void Ads::showAskDialog() {
  const User* user = findUserRecord();
  const Json bank = user ? user->get("bank") : Json();
  const double amount = bank.is_object() ? numberIn(bank, "limit") : 0;
  storyboard().showOverlay("dialog.ads.watchAds", {.data = Json{{"amount", amount}}});
}

bool Ads::show(AdShowOptions options) {
  const std::string name = options.name.value_or(defaultAdsName);
  const auto it = list.find(name);
  // False means that nothing was started and neither callback will run.
  if (it == list.end() || !it->second) return false;
  if (!options.onSkipped) options.onSkipped = [this] { onskipped(); };
  if (!options.onCompleted) options.onCompleted = [this] { onCompleted(); };
  // Counted at the start of the show, so a skipped video counts too until closeGift sets it back.
  ++combo;
  it->second->show(std::move(options.onSkipped), std::move(options.onCompleted));
  return true;
}

bool Ads::isReady(const std::optional<std::string>& name) {
  const auto it = list.find(name.value_or(defaultAdsName));
  return it != list.end() && it->second && it->second->isReady();
}

bool Ads::isReadyPlaySecond() {
  if (!adsOn()) return false;
  if (level() < APP().lv.combo_ads) return false;
  // After one show the counter is 1 and a second is allowed; after two it is 2 and refused.
  if (combo > 1) return false;
  return isReady();
}

void Ads::setLastPlayTime(const std::string& key, std::optional<double> time) {
  const double t = time.value_or(std::floor(eng::engine().wall().now()));
  if (!log.is_object()) log = Json::object();
  log[key] = t;
  // "_all" takes the time of the latest entry under any key. A key such as "_gift" has no adapter,
  // so only the log changes for it.
  log["_all"] = t;
  fileLayer().saveData(kLogFile, log, "doc", true, false);
  if (const auto it = list.find(key); it != list.end() && it->second) it->second->lastPlayTime = t;
}

double Ads::getLastPlayTime(const std::string& key) const { return log.is_object() ? numberIn(log, key) : 0; }

void Ads::onskipped() {
  closeGift();
  restoreMusic();
  storyboard().showOverlay("dialog.alert", {.data = Json{{"title", "要全部看完才能領取獎勵噢"},
                                                         {"msg", "下次再試試"},
                                                         {"icon", {{"texture", "img/head/sad.png"}, {"wh", 32}}}}});
}

void Ads::onCompleted() {
  // Unlike a skip, this leaves the counter alone, so isReadyPlaySecond can still tell how many
  // have run.
  restoreMusic();
  storyboard().showOverlay("dialog.ads.completedAds");
}

// ------------------------------------------------------------------ module

void registerAdsModules() {
  ads::registerAdapters();
  ads::registerDialogs();
}

Ads& loadADS() {
  ModuleLoad loading;
  // Done before the object exists, since Ads::init loads the adapters by module name. Init itself
  // is not called here, so the list starts out empty.
  registerAdsModules();
  return declareGlobal("_ADS", std::make_shared<Ads>());
}

Ads& ADS() { return singleton<Ads>("_ADS"); }

Ads* findADS() {
  const std::any* v = globals().peek("_ADS");
  // Gives null when the global is missing or of another type, where ADS() goes through singleton
  // instead.
  const auto* p = v ? std::any_cast<std::shared_ptr<Ads>>(v) : nullptr;
  return p ? p->get() : nullptr;
}

}  // namespace morvane
