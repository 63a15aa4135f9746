/*
 * Sends log entries and small queries over HTTP and turns the replies into plain values. The log
 * methods all end in postLog, which does not wait for the reply and just prints the outcome.
 * checkAppVersion waits in its task on the slot from HTTP(), while getPlayerProfile hands its
 * event to a callback, which can pass it to readPlayerProfile.
 */
#include "lib/_SERVER.hpp"

#include "engine/core/device.hpp"
#include "lib/_APP.hpp"
#include "lib/_HTTP.hpp"
#include "lib/cowork.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

namespace {

constexpr double kLogTimeoutMs = 2000;
constexpr double kVersionTimeoutMs = 3000;

// The pointer leads into the event's own JSON, so it is valid only as long as that event lives.
const Json* dataOf(const HttpEvent& e) {
  if (!e.json || !e.json->is_object()) return nullptr;
  const auto it = e.json->find("data");
  return it == e.json->end() ? nullptr : &*it;
}

}  // namespace

void ServerCalls::postLog(const char* name, const char* file, const std::string& tag, const Json& content) {
  Json data = Json::object();
  if (playerUid)
    if (auto uid = playerUid()) data["uid"] = *uid;
  data["tag"] = tag;
  // The content travels as JSON text inside one field. The replace handler substitutes invalid
  // UTF-8 in it, where the default handler would throw.
  data["content"] = content.dump(-1, ' ', false, Json::error_handler_t::replace);
  const std::string line = std::string("[_SERVER:") + name + "] ";
  // The callbacks hold their own copy of line, since they may run after postLog has returned.
  httpRequest({.url = APP().url.log + file,
               .method = "POST",
               .data = std::move(data),
               .timeout = kLogTimeoutMs,
               .onError = [line](const HttpEvent&) { logText(line + "failed"); },
               .onSuccess = [line](const HttpEvent&) { logText(line + "success"); }});
}

void ServerCalls::logEvent(const Json& content) { logEvent("", content); }
void ServerCalls::logEvent(const std::string& tag, const Json& content) {
  postLog("logEvent", "event_2.php", tag, content);
}
void ServerCalls::logError(const Json& content) { logError("", content); }
void ServerCalls::logError(const std::string& tag, const Json& content) {
  postLog("logError", "error_2.php", tag, content);
}

void ServerCalls::logCrash(const eng::ErrorInfo& error) {
  const AppConfig* app = findApp();
  const eng::Device& device = eng::device();
  logError("crash", Json{{"version", app ? app->version : ""},
                         {"model", device.model()},
                         {"platform", device.platformName()},
                         {"pVersion", device.platformVersion()},
                         {"errorMessage", error.message},
                         {"stackTrace", error.stackTrace}});
}

AppVersionCheck ServerCalls::checkAppVersion() {
  if (logEnabled()) logText("[_SERVER] checkAppVersion...");
  HttpSlot& slot = HTTP();
  slot.request({.url = APP().url.api + "version/",
                .data = Json{{"lang", activeLanguage().value_or("")}},
                .json = true,
                .timeout = kVersionTimeoutMs});
  WAIT(slot);
  // A copy, so that the data pointer below refers to this local event and not to the slot.
  const HttpEvent event = slot.event;
  const AppVersionCheck none{"no_new_version", 0};
  if (event.isError) return none;
  const Json* data = dataOf(event);
  const char* key = eng::device().isIos() ? "i" : "a";
  // An absent or malformed reply becomes version 0 and goes through the same comparison as a real
  // one.
  const Json version = data && data->is_object() && data->contains(key) ? (*data)[key] : Json(0);
  printText("[_SERVER] checkAppVersion: " + logValue(version));
  // Only a negative result, the app's version being the lower one, reports an update; an equal
  // version does not.
  if (compareVersion(Json(APP().version), version) < 0) return {"new_version", version};
  return none;
}

std::optional<HttpStart<HttpOptions>> ServerCalls::getPlayerProfile(const std::string& uid, HttpCallback onComplete) {
  if (logEnabled()) logText("[_SERVER] getPlayerProfile...");
  return httpRequest({.url = APP().url.api + "friend/get_profile.php",
                      .method = "POST",
                      .data = Json{{"uid", uid}},
                      .json = true,
                      .onComplete = std::move(onComplete)});
}

// A readable record with parts missing still gives a profile: lv falls back to 0 and c1 to an
// empty list.
std::optional<PlayerProfile> readPlayerProfile(const HttpEvent& event) {
  if (event.isError || event.isFailed) return std::nullopt;
  const Json* data = dataOf(event);
  if (!data) return std::nullopt;
  // Text is decoded first and may turn out not to be a record; any other value is taken as it is
  // and checked the same way.
  const std::optional<Json> record = data->is_string() ? decodeJson(data->get<std::string>()) : std::optional<Json>(*data);
  if (!record || !record->is_object()) return std::nullopt;
  PlayerProfile profile;
  if (auto lv = record->find("lv"); lv != record->end()) profile.lv = toNumber(*lv).value_or(0);
  const auto c1 = record->find("c1");
  if (c1 == record->end() || !c1->is_array()) return profile;
  for (const Json& pair : *c1) {
    const bool isPair = pair.is_array() && pair.size() >= 2;
    // A malformed pair is kept as zeros, because the position tells the category:
    // [[5,2],"x",[3,1]] gives (5,2), (0,0), (3,1).
    profile.c1.emplace_back(isPair ? toNumber(pair[0]).value_or(0) : 0, isPair ? toNumber(pair[1]).value_or(0) : 0);
  }
  return profile;
}

ServerCalls& loadServer() {
  ModuleLoad loading;
  return declareGlobal("_SERVER", std::make_shared<ServerCalls>());
}

ServerCalls& SERVER() { return singleton<ServerCalls>("_SERVER"); }

}  // namespace morvane
