// The configuration record `_APP`: a base record and one build table (release or test) merged one
// level deep, the server environment derived from the api base. Hosts, keys, tokens and the cipher
// password are settings read from a settings file (MORVANE_SETTINGS, else settings.json of the
// resource directory); the values below are what a peer relies on when a setting is absent.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lib/base.hpp"

namespace morvane {

struct AppLanguage {
  std::string def = "zh_tw";  // the key "default"
  std::vector<std::string> support{"zh_tw"};
  std::string system;  // both set by the text service at start-up
  std::string active;
};

struct AppPurse {
  double coin = 200;
  double gem = 0;
};

// Player levels from which a feature is offered.
struct AppLevels {
  int ads = 3, skill = 3, ans = 4, score = 5, time = 6, safe = 7, ticket = 8, combo_ads = 6;
};

// Time-outs and cache lifetimes; the unit belongs to each entry (ms or s, as named).
struct AppExpire {
  double http = 10000;                    // ms
  double download = 30000;                // ms
  double room = 300;                      // s
  double ancoin = 43200;                  // s
  double facebookPic = 864000;            // s
  double facebookFriendList = 600;        // s
  std::optional<double> serverFriendList; // s; absent in release (its reader uses 300)
  double lobbySuspend = 300;              // s
  double roomSuspend = 20;                // s
  double WaitGameStart = 7000;            // ms, speed-scaled
  double WaitRoundStart = 500;            // ms, speed-scaled
  double adsGift = 1800;                  // s
  std::optional<double> logo;             // set by no table
};

// Base addresses; each ends with "/". `graph` is the social network's origin: its Graph API lies
// under "v2.8/", profile pictures under "<id>/picture".
struct AppUrls {
  std::string api, test, log, iap, cdn, help, invite, maker, graph;
  std::string lookup;  // the room service's lookup host
};

// The room service's keys.
struct AppTessel {
  std::string key, secret;
};

struct AppVars {
  std::string snapshot = "default";
  std::optional<std::string> testDid;
};

struct AppConfig {
  std::string startup = "loading";
  std::string version = "0.938";
  bool debug = false;
  double speed = 1;
  std::optional<bool> test;
  std::string env;  // "", "dev" or "local"
  std::optional<std::string> deeplinkUrl;
  std::string production_url;  // the production api host with "-" and "." escaped by "%"
  AppLanguage language;
  AppPurse init;
  AppLevels lv;
  AppExpire expire;
  AppUrls url;
  Json ads = Json::object();       // per OS: ad network name to its settings
  Json facebook = Json::object();  // permissions, simulatorAccessToken, pageId, pageUrl
  AppTessel tessel;
  Json statwell = Json::object();  // per OS: game_key, secret_key
  std::optional<std::string> sslSecret;
  // Base64 Ed25519 public key that downloaded update code must be signed for; none verifies nothing.
  std::optional<std::string> updatePublicKey;
  std::optional<bool> isShowScreenLocker;
  AppVars vars;
  std::optional<bool> simulating;
  // Test table only: the invite id and the four test accounts of the mode self-tests and of the
  // developer keys "1" to "4" (user id, social-network id, name).
  std::string iid;
  std::string uid_1, uid_2, uid_3, uid_4;
  std::string fbid_1, fbid_2, fbid_3, fbid_4;
  std::string name_1, name_2, name_3, name_4;

  Json record;  // the merged record as built, for tools that print or check it whole

  // True when `address` points at the production server (`production_url` matched literally).
  bool isProductionUrl(const std::string& address) const;
};

// Merges `table` into `base` one level deep: a record value is laid key by key over the base's
// record of that name (created when missing; nested values replaced whole); any other value replaces.
void mergeOneLevel(Json& base, const Json& table);

// "local" when a test build's api base names the loopback host, "dev" for other test builds, ""
// otherwise.
std::string deriveEnv(bool test, const std::string& apiBase);

// The base record, and the release and test tables, with hosts and secrets taken from `settings`.
Json appBaseRecord(const Json& settings);
Json appReleaseTable(const Json& settings);
Json appTestTable(const Json& settings);

// Builds the record from the settings (pure: no globals touched).
AppConfig buildApp(const Json& settings);

// The settings file of this run: the one MORVANE_SETTINGS names, else res/settings.json of the
// source tree (read at every start, so an edit needs no rebuild).
std::string settingsPath();
// The settings of this run, read from settingsPath(). A missing or unreadable file gives an empty
// record (every default applies).
Json readSettings();

// The line that says a `startup` of the settings is not taken (a release configuration always
// starts with "loading"); empty when there is nothing to say. loadApp prints it.
std::string startupRefusal(const Json& settings);

// Builds `_APP` from the settings, stores it as the global "_APP" and installs the cipher key.
AppConfig& loadApp(const Json& settings);
AppConfig& loadApp();

// The configuration of this run (the global "_APP").
AppConfig& APP();
// The configuration when one has been loaded, else nothing (for helpers that also run without one).
AppConfig* findApp();

}  // namespace morvane
