/*
 * Turns the settings JSON into the typed configuration and publishes it as a global. A base record
 * is built first, then either the release or the test table is merged over it, the environment
 * name is derived from the merged api address, and the result is copied field by field into an
 * AppConfig that also keeps the merged record. The small lookup helpers treat a value of the wrong
 * JSON type like a missing one, so a bad setting falls back to its default. loadApp runs the whole
 * chain and stores the result that APP and findApp look up.
 */
#include "lib/_APP.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "lib/cipher.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

namespace {

// Has no leading slash and ends with one: the tables put it after host + "/", and urls() appends
// service names straight to it.
const char* const kApiPath = "morvane-server/v1.0/";

// The fallback covers a missing key or a value that is not a string. A string that is present but
// empty is returned as it is.
std::string setting(const Json& settings, const char* key, const std::string& fallback) {
  const auto it = settings.find(key);
  return it != settings.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// Looks in the nested "hosts" object. The value must be a bare host, with a port if needed,
// because callers add the scheme in front and "/" behind.
std::string host(const Json& settings, const char* key, const std::string& fallback) {
  const auto hosts = settings.find("hosts");
  if (hosts == settings.end() || !hosts->is_object()) return fallback;
  return setting(*hosts, key, fallback);
}

// Only a JSON true counts; 1 or "true" reads as false.
bool flag(const Json& settings, const char* key) {
  const auto it = settings.find(key);
  return it != settings.end() && it->is_boolean() && it->get<bool>();
}

Json record(const Json& settings, const char* key) {
  const auto it = settings.find(key);
  return it != settings.end() && it->is_object() ? *it : Json::object();
}

// Lua-pattern escaping of the production host: "-" and "." get a "%" in front.
std::string escapeHost(const std::string& h) {
  // For example "api.morvane.example" becomes "api%.morvane%.example". isProductionUrl undoes
  // this, so the two must change together.
  std::string out;
  for (char c : h) {
    if (c == '-' || c == '.') out += '%';
    out += c;
  }
  return out;
}

// All parameters are strings, so a swapped pair compiles without complaint; keep the order at the
// call sites. `api` must end with "/", since the suffixes are appended directly: ".../v1.0/" gives
// ".../v1.0/log/".
Json urls(const std::string& api, const std::string& cdn, const std::string& help, const std::string& invite,
          const std::string& maker, const std::string& graph, const std::string& lookup) {
  return Json{{"api", api},       {"test", api + "_test/"}, {"log", api + "log/"}, {"iap", api + "iap/"},
              {"cdn", cdn},       {"help", help},           {"invite", invite},    {"maker", maker},
              {"graph", graph},   {"lookup", lookup}};
}

// `tokenKey` names the setting that holds the access token, so release and test builds can use
// different tokens while sharing the page settings.
Json facebook(const Json& settings, const char* tokenKey) {
  return Json{{"permissions", Json::array({"public_profile", "user_friends"})},
              {"simulatorAccessToken", setting(settings, tokenKey, "")},
              {"pageId", setting(settings, "facebookPageId", "")},
              {"pageUrl", setting(settings, "facebookPageUrl", "")}};
}

Json relayNet(const Json& settings) {
  return Json{{"appKey", setting(settings, "relayNetAppKey", "")},
              {"enabled", true},
              {"path", "plugin.relayNet"},
              {"testMode", false},
              {"autoCacheAds", true}};
}

// Leaves `out` untouched when the key is missing, null or of another type, so the default written
// in the struct stands.
template <class T>
void take(const Json& r, const char* key, T& out) {
  const auto it = r.find(key);
  if (it == r.end() || it->is_null()) return;
  // bool has to be tested before the arithmetic branch: it counts as an arithmetic type in C++,
  // but a JSON true is not a number and would be skipped there.
  if constexpr (std::is_same_v<T, bool>) {
    if (it->is_boolean()) out = it->get<bool>();
  } else if constexpr (std::is_arithmetic_v<T>) {
    if (it->is_number()) out = it->get<T>();
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (it->is_string()) out = it->get<std::string>();
  } else {
    out = *it;
  }
}

// Overload resolution prefers this version for optional fields. They stay empty when the key is
// missing or null, which lets a reader tell an absent value from a zero.
template <class T>
void take(const Json& r, const char* key, std::optional<T>& out) {
  const auto it = r.find(key);
  if (it == r.end() || it->is_null()) return;
  T v{};
  take(r, key, v);
  out = v;
}

// A missing section becomes an empty object, so the take calls on it find nothing and the defaults
// stay.
Json sub(const Json& r, const char* key) {
  const auto it = r.find(key);
  return it != r.end() && it->is_object() ? *it : Json::object();
}

// Copies by explicit key: a new entry in a table reaches a typed field only once a line is added
// here. Until then it can be read only through `record`.
AppConfig fromRecord(const Json& r) {
  AppConfig a;
  take(r, "startup", a.startup);
  take(r, "version", a.version);
  take(r, "debug", a.debug);
  take(r, "speed", a.speed);
  take(r, "test", a.test);
  take(r, "env", a.env);
  take(r, "deeplinkUrl", a.deeplinkUrl);
  take(r, "production_url", a.production_url);
  const Json lang = sub(r, "language");
  take(lang, "default", a.language.def);
  // `lang` is const, and indexing a const JSON object with a missing key is undefined, so contains
  // must come first.
  if (lang.contains("support") && lang["support"].is_array()) {
    // The field starts with "zh_tw"; without the clear, the record's list would be added behind it
    // and the language would appear twice.
    a.language.support.clear();
    for (const auto& c : lang["support"])
      if (c.is_string()) a.language.support.push_back(c.get<std::string>());
  }
  const Json init = sub(r, "init");
  take(init, "coin", a.init.coin);
  take(init, "gem", a.init.gem);
  const Json lv = sub(r, "lv");
  take(lv, "ads", a.lv.ads);
  take(lv, "skill", a.lv.skill);
  take(lv, "ans", a.lv.ans);
  take(lv, "score", a.lv.score);
  take(lv, "time", a.lv.time);
  take(lv, "safe", a.lv.safe);
  take(lv, "ticket", a.lv.ticket);
  take(lv, "combo_ads", a.lv.combo_ads);
  const Json ex = sub(r, "expire");
  auto& e = a.expire;
  take(ex, "http", e.http);
  take(ex, "download", e.download);
  take(ex, "room", e.room);
  take(ex, "ancoin", e.ancoin);
  take(ex, "facebookPic", e.facebookPic);
  take(ex, "facebookFriendList", e.facebookFriendList);
  take(ex, "serverFriendList", e.serverFriendList);
  take(ex, "lobbySuspend", e.lobbySuspend);
  take(ex, "roomSuspend", e.roomSuspend);
  take(ex, "WaitGameStart", e.WaitGameStart);
  take(ex, "WaitRoundStart", e.WaitRoundStart);
  take(ex, "adsGift", e.adsGift);
  take(ex, "logo", e.logo);
  const Json url = sub(r, "url");
  take(url, "api", a.url.api);
  take(url, "test", a.url.test);
  take(url, "log", a.url.log);
  take(url, "iap", a.url.iap);
  take(url, "cdn", a.url.cdn);
  take(url, "help", a.url.help);
  take(url, "invite", a.url.invite);
  take(url, "maker", a.url.maker);
  take(url, "graph", a.url.graph);
  take(url, "lookup", a.url.lookup);
  a.ads = sub(r, "ads");
  a.facebook = sub(r, "facebook");
  const Json tessel = sub(r, "tessel");
  take(tessel, "key", a.tessel.key);
  take(tessel, "secret", a.tessel.secret);
  a.statwell = sub(r, "statwell");
  take(r, "sslSecret", a.sslSecret);
  take(r, "updatePublicKey", a.updatePublicKey);
  take(r, "isShowScreenLocker", a.isShowScreenLocker);
  const Json vars = sub(r, "vars");
  take(vars, "snapshot", a.vars.snapshot);
  take(vars, "testDid", a.vars.testDid);
  take(r, "simulating", a.simulating);
  take(r, "iid", a.iid);
  take(r, "uid_1", a.uid_1);
  take(r, "uid_2", a.uid_2);
  take(r, "uid_3", a.uid_3);
  take(r, "uid_4", a.uid_4);
  take(r, "fbid_1", a.fbid_1);
  take(r, "fbid_2", a.fbid_2);
  take(r, "fbid_3", a.fbid_3);
  take(r, "fbid_4", a.fbid_4);
  take(r, "name_1", a.name_1);
  take(r, "name_2", a.name_2);
  take(r, "name_3", a.name_3);
  take(r, "name_4", a.name_4);
  a.record = r;
  return a;
}

}  // namespace

// Drops the "%" escapes and looks for the plain host anywhere in the address, so scheme, port and
// path may surround it.
bool AppConfig::isProductionUrl(const std::string& address) const {
  std::string literal;
  for (std::size_t i = 0; i < production_url.size(); ++i) {
    // Skips the "%" and copies the character after it: "api%.morvane" gives "api.morvane". A "%"
    // at the very end has nothing to escape and is kept.
    if (production_url[i] == '%' && i + 1 < production_url.size()) ++i;
    literal += production_url[i];
  }
  // An empty search text is found in every string, so without the first test an empty
  // production_url would match all addresses.
  return !literal.empty() && address.find(literal) != std::string::npos;
}

// For example, base lv {"ads": 3, "skill": 3} under table lv {"ads": 1} gives {"ads": 1, "skill":
// 3}. Keys that the table leaves out keep the base's value.
void mergeOneLevel(Json& base, const Json& table) {
  for (auto it = table.begin(); it != table.end(); ++it) {
    if (it.value().is_object()) {
      Json& slot = base[it.key()];
      // Indexing creates a missing key as null, which is turned into an object here; a base value
      // of another type is discarded the same way.
      if (!slot.is_object()) slot = Json::object();
      for (auto in = it.value().begin(); in != it.value().end(); ++in) slot[in.key()] = in.value();
    } else {
      // Arrays and null also come this way, so they replace the base's value instead of being
      // combined with it.
      base[it.key()] = it.value();
    }
  }
}

std::string deriveEnv(bool test, const std::string& apiBase) {
  if (!test) return "";
  // The host part of "scheme://host[:port]/path".
  const auto scheme = apiBase.find("://");
  const std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
  const std::string host = apiBase.substr(start, apiBase.find_first_of(":/", start) - start);
  return host == "127.0.0.1" || host == "localhost" ? "local" : "dev";
}

// Holds what both builds share. The empty url and facebook objects are filled by the table merged
// on top, and env is set by buildApp afterwards. production_url is built from the production host
// in test builds too, so isProductionUrl works there as well.
Json appBaseRecord(const Json& settings) {
  Json base = {
      {"startup", "loading"},
      {"version", "0.938"},
      {"debug", false},
      {"speed", 1},
      {"env", ""},
      {"production_url", escapeHost(host(settings, "production", "api.morvane.example"))},
      {"language", {{"default", "zh_tw"}, {"support", Json::array({"zh_tw"})}}},
      {"init", {{"coin", 200}, {"gem", 0}}},
      {"lv", {{"ads", 3}, {"skill", 3}, {"ans", 4}, {"score", 5}, {"time", 6}, {"safe", 7}, {"ticket", 8}, {"combo_ads", 6}}},
      {"expire",
       {{"http", 10000}, {"download", 30000}, {"room", 300}, {"ancoin", 43200}, {"facebookPic", 864000},
        {"facebookFriendList", 600}, {"lobbySuspend", 300}, {"roomSuspend", 20}, {"WaitGameStart", 7000},
        {"WaitRoundStart", 500}, {"adsGift", 1800}}},
      {"url", Json::object()},
      {"ads", {{"android", Json::object()}, {"ios", Json::object()}}},
      {"facebook", Json::object()},
      {"tessel", record(settings, "tessel")},
      {"statwell", record(settings, "statwell")},
      {"vars", {{"snapshot", "default"}}},
  };
  // The build switch: only the base record can select the test table.
  if (flag(settings, "test")) base["test"] = true;
  // Copied only when they are strings; otherwise the key stays out and the optional field in
  // AppConfig is empty.
  for (const char* secret : {"sslSecret", "updatePublicKey"})
    if (settings.contains(secret) && settings[secret].is_string()) base[secret] = settings[secret];
  return base;
}

// Has no "lv" or "expire", so the base record's values apply in release. startup is fixed here,
// which is what makes a release build ignore that setting.
Json appReleaseTable(const Json& settings) {
  const std::string api = "https://" + host(settings, "production", "api.morvane.example") + "/" + kApiPath;
  const std::string content = "https://" + host(settings, "content", "cdn.morvane.example") + "/";
  return {
      {"startup", "loading"},
      {"debug", false},
      {"speed", 1},
      {"facebook", facebook(settings, "facebookToken")},
      {"ads", {{"android", {{"relayNet", relayNet(settings)}}}, {"ios", {{"relayNet", relayNet(settings)}}}}},
      {"url", urls(api, content + "quiz/", content + "public/morvane/help/",
                   "https://" + host(settings, "invite", "invite.morvane.example") + "/",
                   "https://" + host(settings, "maker", "maker.morvane.example") + "/",
                   "https://" + host(settings, "graph", "graph.morvane.example") + "/",
                   "https://" + host(settings, "lookup", "lookup.morvane.example") + "/")},
  };
}

// Lowers some levels and shortens some lifetimes against the base: ads from level 3 to 1, adsGift
// from 1800 to 10 seconds.
Json appTestTable(const Json& settings) {
  // The developer switch "localServer" points every base but invite at plain-HTTP loopback.
  const bool local = flag(settings, "localServer");
  const std::string dev = local ? "http://" + host(settings, "loopback", "127.0.0.1:8642")
                                : "https://" + host(settings, "development", "dev.morvane.example");
  const std::string api = dev + "/" + kApiPath;
  const std::string content = "https://" + host(settings, "content", "cdn.morvane.example") + "/";
  const Json rewardNet = record(settings, "rewardNet");
  return {
      // A test build starts with the settings' `startup` (a developer test scene, say); "loading" else.
      {"startup", setting(settings, "startup", "loading")},
      {"debug", true},
      {"speed", 1},
      {"iid", setting(settings, "iid", "")},
      {"uid_1", setting(settings, "uid_1", "1")},
      {"uid_2", setting(settings, "uid_2", "2")},
      {"uid_3", setting(settings, "uid_3", "3")},
      {"uid_4", setting(settings, "uid_4", "4")},
      {"fbid_1", setting(settings, "fbid_1", "100001")},
      {"fbid_2", setting(settings, "fbid_2", "100002")},
      {"fbid_3", setting(settings, "fbid_3", "100003")},
      {"fbid_4", setting(settings, "fbid_4", "100004")},
      {"name_1", setting(settings, "name_1", "測試一")},
      {"name_2", setting(settings, "name_2", "測試二")},
      {"name_3", setting(settings, "name_3", "測試三")},
      {"name_4", setting(settings, "name_4", "測試四")},
      {"lv", {{"ads", 1}, {"skill", 3}, {"ans", 4}, {"score", 5}, {"time", 6}, {"safe", 7}, {"ticket", 8}, {"combo_ads", 1}}},
      {"expire",
       {{"http", 10000}, {"download", 30000}, {"room", 300}, {"ancoin", 43200}, {"facebookPic", 864000},
        {"facebookFriendList", 1}, {"serverFriendList", 5}, {"lobbySuspend", 300}, {"roomSuspend", 20},
        {"WaitGameStart", 7000}, {"WaitRoundStart", 500}, {"adsGift", 10}}},
      {"facebook", facebook(settings, "facebookTestToken")},
      {"ads",
       {{"android", {{"relayNet", relayNet(settings)}}},
        {"ios",
         {{"rewardNet",
           {{"appId", setting(rewardNet, "appId", "")},
            {"adUnitId", setting(rewardNet, "adUnitId", "")},
            {"enabled", true},
            {"path", "plugin.rewardNet"},
            {"testMode", false}}}}}}},
      // The local server serves the help pages itself.
      {"url", urls(api, api + "quiz/", local ? api + "help/" : content + "public/morvane/help/",
                   "https://" + host(settings, "invite", "invite.morvane.example") + "/", dev + "/maker/",
                   local ? dev + "/" : "https://" + host(settings, "graph", "graph.morvane.example") + "/",
                   local ? "http://" + host(settings, "lookup", host(settings, "loopback", "127.0.0.1:8642")) + "/"
                         : "https://" + host(settings, "lookup", "lookup.morvane.example") + "/")},
  };
}

AppConfig buildApp(const Json& settings) {
  // The conditional yields a temporary copy, which the const reference keeps alive to the end of
  // the function. Settings that are not an object count as empty.
  const Json& s = settings.is_object() ? settings : Json::object();
  Json r = appBaseRecord(s);
  // Read before the merge because it selects the table; neither table sets "test".
  const bool test = r.value("test", false);
  mergeOneLevel(r, test ? appTestTable(s) : appReleaseTable(s));
  // Must follow the merge: the base record's url is empty, and the api address comes from the
  // table.
  r["env"] = deriveEnv(test, r["url"].value("api", ""));
  return fromRecord(r);
}

// Only words the message; the release table does the ignoring. A missing or non-string startup
// reads as "loading" and stays silent.
std::string startupRefusal(const Json& settings) {
  if (!settings.is_object() || flag(settings, "test")) return "";
  const std::string startup = setting(settings, "startup", "loading");
  if (startup == "loading") return "";
  return "morvane: the setting startup \"" + startup +
         "\" is ignored: only a test build (\"test\": true) starts elsewhere than \"loading\"";
}

std::string settingsPath() {
  const char* named = std::getenv("MORVANE_SETTINGS");
  // A variable that is set but empty counts as unset.
  return named && *named ? named : std::string(MORVANE_SETTINGS_FILE);
}

Json readSettings() {
  std::ifstream in(settingsPath(), std::ios::binary);
  if (!in) return Json::object();
  std::stringstream buf;
  buf << in.rdbuf();
  // With exceptions turned off, malformed text yields a discarded value that is not an object, so
  // it ends as empty settings just like a missing file.
  Json settings = Json::parse(buf.str(), nullptr, false);
  return settings.is_object() ? settings : Json::object();
}

AppConfig& loadApp(const Json& settings) {
  if (const std::string refusal = startupRefusal(settings); !refusal.empty()) std::fprintf(stderr, "%s\n", refusal.c_str());
  // The configuration is complete before it is published below, so an exception while building
  // leaves the global as it was.
  auto app = std::make_shared<AppConfig>(buildApp(settings));
  // Takes the raw settings, because AppConfig has no field for the cipher key.
  setCipherKey(cipherKeyFromSettings(settings));
  return declareGlobal("_APP", std::move(app));
}

AppConfig& loadApp() { return loadApp(readSettings()); }

AppConfig& APP() { return singleton<AppConfig>("_APP"); }

AppConfig* findApp() {
  const std::any* v = globals().peek("_APP");
  // The pointer form of any_cast returns null on a type mismatch instead of throwing, so a global
  // of another type also counts as not loaded. The caller gets a plain pointer with no share in
  // the ownership.
  const auto* p = v ? std::any_cast<std::shared_ptr<AppConfig>>(v) : nullptr;
  return p ? p->get() : nullptr;
}

}  // namespace morvane
