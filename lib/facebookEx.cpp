#include "lib/facebookEx.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/device.hpp"
#include "lib/_APP.hpp"
#include "lib/_SERVER.hpp"
#include "lib/cowork.hpp"
#include "lib/fileSystem.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

namespace {

constexpr const char* kTokenFile = "facebook.es";
constexpr const char* kFriendsFile = "fb_friends.es";
constexpr const char* kFriendPermission = "user_friends";
constexpr const char* kProfileFields = "id,token_for_business,name,first_name,last_name,gender,locale,timezone";

double now() { return eng::engine().wall().now(); }
bool simulator() { return eng::device().isSimulator(); }

FacebookResult failure(std::string error, std::string_view msg, std::string_view title, std::string permission = "") {
  FacebookResult r;
  r.isError = true;
  r.error = std::move(error);
  r.errorMsg = _(msg);
  r.errorTitle = _(title);
  r.permission = std::move(permission);
  return r;
}

FacebookResult success(std::optional<Json> data = std::nullopt) {
  FacebookResult r;
  r.data = std::move(data);
  return r;
}

FacebookResult notGranted() {
  return failure("get_online_permissions_failed", "無法取得朋友名單授權", "非常抱歉", kFriendPermission);
}

std::vector<std::string> textList(const Json& v) {
  std::vector<std::string> out;
  if (!v.is_array()) return out;
  for (const Json& e : v)
    if (e.is_string()) out.push_back(e.get<std::string>());
  return out;
}

std::string textOf(const Json& record, const char* key) {
  const auto it = record.find(key);
  if (it == record.end()) return "";
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number()) return numberToText(it->get<double>());
  return "";
}

// Only the ids that can be part of a file name and an address: 1 to 32 digits.
std::optional<std::string> pictureId(const Json& id) {
  std::string text;
  if (id.is_string()) text = id.get<std::string>();
  else if (id.is_number()) text = numberToText(id.get<double>());
  else return std::nullopt;
  if (text.empty() || text.size() > 32) return std::nullopt;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  return text;
}

FacebookEvent fromSdk(const eng::SocialSdkEvent& e) {
  FacebookEvent f;
  f.name = e.name;
  f.type = e.type;
  f.phase = e.phase;
  f.isError = e.isError;
  f.isConnected = e.isConnected;
  f.isWifi = e.isWifi;
  f.response = e.response;
  f.didComplete = e.didComplete;
  return f;
}

std::vector<std::string> configuredPermissions() {
  const Json& fb = APP().facebook;
  if (auto it = fb.find("permissions"); it != fb.end()) {
    std::vector<std::string> list = textList(*it);
    if (!list.empty()) return list;
  }
  return {"public_profile", kFriendPermission};
}

}  // namespace

// ---------------------------------------------------------------- records

Json accessTokenJson(const AccessToken& t) {
  return Json{{"token", t.token},
              {"expiration", numberJson(t.expiration)},
              {"grantedPermissions", t.grantedPermissions},
              {"declinedPermissions", t.declinedPermissions},
              {"appId", t.appId},
              {"userId", t.userId},
              {"lastRefreshed", numberJson(t.lastRefreshed)}};
}

std::optional<AccessToken> accessTokenFromJson(const Json& r) {
  if (!r.is_object()) return std::nullopt;
  AccessToken t;
  t.token = textOf(r, "token");
  t.appId = textOf(r, "appId");
  t.userId = textOf(r, "userId");
  if (auto it = r.find("expiration"); it != r.end()) t.expiration = toNumber(*it).value_or(0);
  if (auto it = r.find("lastRefreshed"); it != r.end()) t.lastRefreshed = toNumber(*it).value_or(0);
  if (auto it = r.find("grantedPermissions"); it != r.end()) t.grantedPermissions = textList(*it);
  if (auto it = r.find("declinedPermissions"); it != r.end()) t.declinedPermissions = textList(*it);
  return t;
}

Json FacebookEvent::logRecord() const {
  Json j{{"name", name}, {"type", type}, {"phase", phase}, {"action", action}, {"isError", isError},
         {"isConnected", isConnected}, {"isWifi", isWifi}};
  if (didComplete) j["didComplete"] = *didComplete;
  if (isCancelled) j["isCancelled"] = true;
  if (invalidLogin) j["invalidLogin"] = true;
  // A successful reply may hold the profile's business token; failures carry only the error.
  if (isError && !response.empty()) j["response"] = response;
  return j;
}

// ---------------------------------------------------------------- the record

Facebook::Facebook() {
  if (!simulator()) service = &eng::socialSdk();
}

void Facebook::init(const FacebookInitOptions& o) {
  dirPic = o.dirPic;
  subFolderPic = o.subFolderPic;
  dirCover = o.dirCover;
  subFolderCover = o.subFolderCover;
  const FILE files = fileLayer();
  files.mkdir(subFolderPic, dirPic);
  files.mkdir(subFolderCover, dirCover);
  if (service) {
    service->init([this, alive = std::weak_ptr<bool>(alive_)](const eng::SocialSdkEvent& e) {
      if (alive.lock()) listener(fromSdk(e));
    });
  }
}

void Facebook::publishInstall() {
  if (!service || APP().facebook.empty()) return;
  ps("[facebookEx] publishInstall");
  service->publishInstall();
}

bool Facebook::isPluginActive() { return service ? service->isActive() : true; }

bool Facebook::isAppEnabled() { return service ? service->isAppInstalled() : true; }

bool Facebook::isAuth() {
  if (shouldRelogin) return false;
  const std::optional<AccessToken> t = getAccessToken();
  return t && t->declinedPermissions.empty();
}

bool Facebook::checkUserId(const Json& id) {
  if (id.is_null()) return false;
  if (id.is_number()) return id.get<double>() != 0;
  if (id.is_string()) return id.get<std::string>() != "" && id.get<std::string>() != "0";
  return true;
}

std::optional<AccessToken> Facebook::getAccessToken() {
  if (service) {
    std::optional<AccessToken> t = service->currentAccessToken();
    if (!t || t->token.empty()) return std::nullopt;
    return t;
  }
  const FILE files = fileLayer();
  if (!files.exists(kTokenFile, "doc")) {
    ps("[facebookEx] load accessToken failed: file not found");
    return std::nullopt;
  }
  const std::optional<AccessToken> t = accessTokenFromJson(files.loadData(kTokenFile, nullptr, "doc"));
  const char* why = nullptr;
  std::string detail;
  if (!t) why = "[facebookEx] load accessToken failed: file data type error";
  else if (t->token.empty()) why = "[facebookEx] load accessToken failed: file data token empty";
  else if (t->expiration <= now()) {
    why = "[facebookEx] load accessToken failed: token expired:";
    detail = numberToText(t->expiration - now());
  }
  if (why) {
    ps(std::string(why) + detail);
    setAccessToken(std::nullopt);
    return std::nullopt;
  }
  return t;
}

void Facebook::setAccessToken(const std::optional<AccessToken>& token) {
  if (service) return;  // the SDK keeps its own token; nothing is written on a device
  const FILE files = fileLayer();
  if (!token) {
    if (files.exists(kTokenFile, "doc")) files.delete_(kTokenFile, "doc");
    return;
  }
  files.saveData(kTokenFile, accessTokenJson(*token), "doc", false, false);
  ps("[facebookEx] setAccessToken: expires in days", std::floor((token->expiration - now()) / 86400));
}

// ---------------------------------------------------------------- waiting calls

void Facebook::begin(std::string pendingAction) {
  isWaiting = true;
  event = FacebookEvent{};
  action = std::move(pendingAction);
}

void Facebook::finish(FacebookEvent e, bool isError, bool isCancelled) {
  e.isError = isError;
  if (isCancelled) e.isCancelled = true;
  event = std::move(e);
  isWaiting = false;
}

void Facebook::listener(FacebookEvent e) {
  // 1. Keep the event; the log gets it without its token.
  e.action = action.value_or("");
  lastError.reset();
  event = e;
  if (logEnabled()) {
    ps("[facebookEx] listener");
    pr(e.logRecord());
  }
  // 2. Failures.
  if (e.isError) {
    if (!e.isConnected) return finish(std::move(e), true);
    if (e.response == "net::ERR_NAME_NOT_RESOLVED") {
      e.isConnected = false;
      return finish(std::move(e), true);
    }
    if (const std::optional<Json> j = decodeJson(e.response); j && j->is_object()) {
      const auto err = j->find("error");
      if (err != j->end() && err->is_object() && err->contains("message") && (*err)["message"].is_string())
        lastError = "[facebookEx:listener:isError:response] failed: " + (*err)["message"].get<std::string>();
    }
    shouldRelogin = true;
    clearToken();
    return finish(std::move(e), true);
  }
  // 3. Initialisation: ends no wait.
  if (e.name == eng::kSocialInitEvent) {
    ps("[facebookEx] init success");
    return;
  }
  // 4. Sessions.
  if (e.type == eng::kSocialSession) {
    if (e.phase == eng::kSocialLoginCancelled) {
      ps("[facebookEx] login dialog cancelled");
      return finish(std::move(e), true);
    }
    if (e.phase == eng::kSocialLogin) {
      clearToken();
      std::optional<AccessToken> token;
      if (service) token = getAccessToken();
      else if (e.token && !e.token->token.empty()) token = e.token;
      if (!token) {
        lastError = "[facebookEx:listener:session:login] failed: accessToken nil";
        return finish(std::move(e), true);
      }
      setAccessToken(token);
      return finish(std::move(e), false);
    }
    if (e.phase == eng::kSocialLogout) {
      clearToken();
      return finish(std::move(e), false);
    }
    lastError = "[facebookEx:listener:session] failed: unknown error";
    return finish(std::move(e), true);
  }
  // 5. Dialogs.
  if (e.type == eng::kSocialDialog) {
    if (e.didComplete == false) return finish(std::move(e), true, true);
    if (e.response.find("success") != std::string::npos) return finish(std::move(e), false);
    if (e.response.find("cancelled") != std::string::npos) return finish(std::move(e), true, true);
    shouldRelogin = true;
    clearToken();
    return finish(std::move(e), true);
  }
  // 6. Graph replies.
  if (e.type == eng::kSocialRequest) {
    e.json = decodeJson(e.response);
    if (!e.json) {
      lastError = "[facebookEx:listener:request] failed: data nil";
      return finish(std::move(e), true);
    }
    if (e.json->is_object() && e.json->contains("error")) {
      std::string text = "[facebookEx:listener:request] failed: ";
      const Json& err = (*e.json)["error"];
      if (err.is_object() && err.contains("message") && err["message"].is_string()) text += err["message"].get<std::string>();
      lastError = text;
      clearToken();
      return finish(std::move(e), true);
    }
    return finish(std::move(e), false);
  }
  // 7.
  ps("[facebookEx:listener] failed: unknown error");
  finish(std::move(e), true);
}

void Facebook::loginFacebook(const std::optional<std::vector<std::string>>& permissions) {
  begin("login");
  const std::vector<std::string> asked = permissions && !permissions->empty() ? *permissions : configuredPermissions();
  if (service) {
    service->login(asked);
    return;
  }
  FacebookEvent e{.type = eng::kSocialSession, .phase = eng::kSocialLogin};
  e.token = AccessToken{.token = APP().facebook.value("simulatorAccessToken", std::string()),
                        .expiration = now() + 172800,
                        .grantedPermissions = asked};
  listener(std::move(e));
}

void Facebook::logout() {
  begin("logout");
  if (service) {
    service->logout();
    return;
  }
  listener(FacebookEvent{.type = eng::kSocialSession, .phase = eng::kSocialLogout});
}

std::string graphBase() { return APP().url.graph + "v2.8/"; }

Facebook& Facebook::request(const std::string& path, const std::string& method, Json fields) {
  ps("facebookEx:request...");
  begin("request:" + path);
  const std::optional<AccessToken> token = getAccessToken();
  if (!token) {
    FacebookEvent e{.type = eng::kSocialRequest, .action = *action, .invalidLogin = true};
    finish(std::move(e), true);
    return *this;
  }
  if (!fields.is_object()) fields = Json::object();
  fields["access_token"] = token->token;
  HttpOptions opt{.url = graphBase() + path, .method = method, .data = std::move(fields), .json = false};
  opt.onComplete = [this, alive = std::weak_ptr<bool>(alive_)](const HttpEvent& h) {
    if (!alive.lock()) return;
    listener(FacebookEvent{.type = eng::kSocialRequest,
                           .isError = h.isError,
                           .isConnected = h.isConnected,
                           .isWifi = h.isWifi,
                           .response = h.response});
  };
  httpRequest(std::move(opt));
  return *this;
}

void Facebook::getMe() { request("me", "GET", Json{{"fields", kProfileFields}}); }
void Facebook::getPermissions() { request("me/permissions"); }
void Facebook::revokePermission(const std::string& permission) { request("me/permissions/" + permission, "DELETE"); }
void Facebook::removeAllPermission() { request("me/permissions", "DELETE"); }

void Facebook::showAppRequestsDialog(std::optional<std::string> message, std::optional<std::string> filter) {
  ps("facebookEx: showAppRequestsDialog...");
  begin("dialog:showAppRequestsDialog");
  const std::string m = message.value_or("You should download this game!");
  const std::string f = filter.value_or("APP_NON_USERS");
  if (service) {
    service->showDialog("requests", m, f);
    return;
  }
  listener(FacebookEvent{.type = eng::kSocialDialog, .response = "success", .didComplete = true});
}

// ---------------------------------------------------------------- checks

FacebookResult Facebook::checkOnlinePermission(const std::string& permission) {
  ps("[facebookEx] checkOnlinePermission");
  getPermissions();
  WAIT(*this);
  if (event.isError) {
    if (!event.isConnected) return failure("no_internet_connection", "無法連上網際網路", "登入失敗");
    logErrorToServer();
    return failure("get_online_permissions_failed", "Facebook 授權失敗", "稍候再試", kFriendPermission);
  }
  if (!event.json || !event.json->is_object() || !event.json->contains("data"))
    return failure("get_online_permissions_failed", "Facebook 連線失敗", "稍候再試", kFriendPermission);
  const Json& data = (*event.json)["data"];
  if (data.is_array())
    for (const Json& entry : data)
      if (entry.is_object() && entry.value("permission", Json()) == permission && entry.value("status", Json()) == "granted")
        return success();
  return notGranted();
}

FacebookResult Facebook::checkOfflinePermission(const std::string& permission) {
  const std::optional<AccessToken> t = getAccessToken();
  if (!t) return success();
  const auto& declined = t->declinedPermissions;
  if (std::find(declined.begin(), declined.end(), permission) != declined.end())
    return failure("check_offline_permissions_failed", "無法取得朋友名單授權", "非常抱歉", kFriendPermission);
  return success();
}

FacebookResult Facebook::chackPluginActivity() {
  if (isPluginActive()) return success();
  logErrorToServer("", "facebookEx", "plugin_not_avtive");
  return failure("plugin_not_avtive", "無法連結 FACEBOOK", "登入失敗");
}

FacebookResult Facebook::chackFbAppEnabled() {
  if (isAppEnabled()) return success();
  logErrorToServer("", "facebookEx", "fb_app_not_enabled");
  return failure("fb_app_not_enabled", "FACEBOOK APP 尚未安裝", "登入失敗");
}

FacebookResult Facebook::dropToken(FacebookResult r) {
  clearToken();
  shouldRelogin = true;
  return r;
}

// ---------------------------------------------------------------- sign-in and friends

FacebookResult Facebook::login(const FacebookLoginOptions& o) {
  if (FacebookResult r = chackPluginActivity(); r.isError) return r;
  const std::vector<std::string> permissions = o.permissions ? *o.permissions : configuredPermissions();
  if (shouldRelogin || !isAuth()) {
    loginFacebook(permissions);
    WAIT(*this);
    if (event.phase == eng::kSocialLoginCancelled)
      return dropToken(failure("login_cancelled", "取消登入 FACEBOOK", "登入已取消"));
    if (event.isError) {
      if (!event.isConnected) return failure("no_internet_connection", "無法連上網際網路", "登入失敗");
      logErrorToServer();
      return dropToken(failure("login_failed", "無法登入 FACEBOOK", "登入失敗"));
    }
  }
  if (o.shouldCheckOfflinePermissions)
    if (FacebookResult r = checkOfflinePermission(kFriendPermission); r.isError) return dropToken(r);
  if (o.shouldCheckOnlinePermissions)
    if (FacebookResult r = checkOnlinePermission(kFriendPermission); r.isError) return dropToken(r);
  std::optional<Json> profile;
  if (o.shouldGetProfile) {
    getMe();
    WAIT(*this);
    if (event.isError) {
      if (!event.isConnected) return failure("no_internet_connection", "無法連上網際網路", "登入失敗");
      logErrorToServer();
      return dropToken(failure("get_me_failed", "Facebook 連線失敗", "登入失敗"));
    }
    profile = event.json;
    const auto hasText = [&](const char* key) {
      return profile && profile->is_object() && !textOf(*profile, key).empty();
    };
    if (o.shouldCheckProfile && (!hasText("id") || !hasText("name"))) {
      logErrorToServer("", "facebookEx", "chack_login_fbdata_failed");
      return dropToken(failure("get_me_failed", "Facebook 連線失敗", "登入失敗"));
    }
  }
  shouldRelogin = false;
  return success(o.shouldGetProfile ? profile : std::nullopt);
}

FacebookResult Facebook::getFriendList(const FriendIdsOptions& o) {
  if (o.cache && lastGetFriendListTime != 0) {
    // A negative age (the clock was set back) counts as stale.
    const double age = now() - lastGetFriendListTime;
    if (age >= 0 && age < APP().expire.facebookFriendList) {
      const Json saved = fileLayer().loadData(kFriendsFile, nullptr, "doc", true, false);
      if (saved.is_array()) return success(saved);
    }
  }
  ps("[facebookEx] getFriendList...");
  request("me/friends", "GET", Json{{"limit", o.limit}});
  WAIT(*this);
  const auto failed = [&](const std::optional<std::string>& content) {
    if (logEnabled()) pr(event.logRecord());
    logErrorToServer("", "facebookEx", content);
    return dropToken(failure("get_friend_list_failed", "Facebook 連線失敗", "稍候再試"));
  };
  if (event.isError) {
    if (!event.isConnected) return failure("no_internet_connection", "無法連上網際網路", "稍候再試");
    return failed(std::nullopt);
  }
  if (!event.json) return failed("check_friend_list_failed: json==nil");
  if (!event.json->is_object() || !event.json->contains("data") || !(*event.json)["data"].is_array())
    return failed("check_friend_list_failed: json.data==nil");
  const Json& data = (*event.json)["data"];
  if (data.empty()) {
    if (o.shouldCheckOfflinePermissions)
      if (FacebookResult r = checkOfflinePermission(kFriendPermission); r.isError) return dropToken(r);
    if (o.shouldCheckOnlinePermissions)
      if (FacebookResult r = checkOnlinePermission(kFriendPermission); r.isError) return dropToken(r);
  }
  Json ids = Json::array();
  for (const Json& entry : data)
    if (entry.is_object())
      if (std::string id = textOf(entry, "id"); !id.empty()) ids.push_back(id);
  if (o.cache) {
    lastGetFriendListTime = now();
    fileLayer().saveData(kFriendsFile, ids, "doc", true, false);
  }
  return success(ids);
}

// ---------------------------------------------------------------- pictures

PicPathInfo Facebook::getPicPathInfo(const Json& id) const {
  PicPathInfo info{.dir = dirPic};
  if (const std::optional<std::string> text = pictureId(id))
    info.path = subFolderPic.empty() ? *text + ".jpg" : subFolderPic + "/" + *text + ".jpg";
  return info;
}

std::optional<HttpStart<DownloadOptions>> Facebook::getPicture(const Json& id, const PictureOptions& o) {
  const std::optional<std::string> text = pictureId(id);
  const PicPathInfo info = getPicPathInfo(id);
  if (!text || !info.path) {
    ps("[facebookEx] getPicture: refused id");
    return std::nullopt;
  }
  DownloadOptions d{.url = APP().url.graph + *text + "/picture",
                    .path = *info.path,
                    .dir = info.dir,
                    .data = Json{{"width", o.width}, {"height", o.height}},
                    .cache = true,
                    .expire = o.expire.value_or(APP().expire.facebookPic),
                    .delay = o.delay};
  d.onDelay = o.onDelay;
  d.onDownload = o.onDownload;
  d.onSuccess = o.onSuccess;
  d.onError = o.onError;
  d.onComplete = o.onComplete;
  return httpDownload(std::move(d));
}

// ---------------------------------------------------------------- server log

void Facebook::logErrorToServer(const std::string&, const std::string& tag, const std::optional<std::string>& content) {
  // A named content goes out on its own; the default one is the recorded failure.
  const std::optional<std::string> text = content ? content : lastError;
  if (!isLogError || !text || APP().url.log.empty()) return;
  if (!globals().peek("_SERVER")) return;
  ps("[facebookEx] logErrorToServer...");
  SERVER().logError(tag.empty() ? "facebookEx" : tag, Json(*text));
}

// ---------------------------------------------------------------- global

Facebook& loadFacebook() {
  ModuleLoad loading;
  return declareGlobal("_FACEBOOK", std::make_shared<Facebook>());
}

Facebook& FACEBOOK() { return singleton<Facebook>("_FACEBOOK"); }

}  // namespace morvane
