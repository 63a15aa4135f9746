// `_FACEBOOK`: the social network client. It signs the user in, checks the friend-list permission,
// reads the profile and the friend ids through the Graph API and keeps profile pictures in a file
// cache. On phones the social SDK signs in and out and holds the access token; in the simulator
// sign-in uses the configured token and keeps the token record in the plain file "facebook.es".
//
// Waiting calls set `isWaiting`, empty `event` and record `action`; a task waits with
// WAIT(FACEBOOK()) and reads the outcome in `event`. `login` and `getFriendList` wait themselves
// (inside a task) and return a result with the texts for the user.
//
// The access token never reaches a log: events are logged without it and without their replies'
// bodies, `lastError` holds only the Graph's message, and requests log their address without query.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/services/social.hpp"
#include "lib/httpEx.hpp"
#include "lib/result.hpp"

namespace morvane {

// The access token record; the SDK's own on phones, "facebook.es" in the simulator.
using AccessToken = eng::SocialToken;
Json accessTokenJson(const AccessToken& token);
// A saved record read tolerantly (numbers may be texts, lists of anything but texts are empty);
// nothing when it is not a record.
std::optional<AccessToken> accessTokenFromJson(const Json& record);

// A social event: one of the SDK's, a simulated one, or a Graph reply.
struct FacebookEvent {
  std::string name = eng::kSocialEvent;  // eng::kSocialInitEvent for the SDK's initialisation
  std::string type{};                    // eng::kSocialSession, kSocialDialog or kSocialRequest
  std::string phase{};                   // sessions: eng::kSocialLogin, kSocialLoginCancelled, kSocialLogout
  bool isError = false;
  bool isConnected = true;
  bool isWifi = true;
  std::string response{};
  std::optional<bool> didComplete{};     // dialogs
  std::optional<AccessToken> token{};    // a simulated sign-in: token, expiration and permissions
  std::string action{};                  // the pending action when the event arrived
  std::optional<Json> json{};            // a Graph reply, decoded
  bool isCancelled = false;
  bool invalidLogin = false;             // a Graph call made without a token

  // The event for the debug log: no token, no decoded reply, and a reply body only for failures.
  Json logRecord() const;
};

struct FacebookResult : ResultRecord {
  std::string permission{};  // the permission errors: the permission concerned
  std::optional<Json> data{};  // login: the profile; getFriendList: the friend ids
};

struct FacebookInitOptions {
  std::string dirPic = "tmp";
  std::string subFolderPic = "fb_pic";
  std::string dirCover = "tmp";
  std::string subFolderCover = "fb_cover";
};

struct FacebookLoginOptions {
  std::optional<std::vector<std::string>> permissions{};  // default: the configured ones
  bool shouldCheckOfflinePermissions = true;
  bool shouldCheckOnlinePermissions = true;
  bool shouldGetProfile = true;
  bool shouldCheckProfile = true;
};

struct FriendIdsOptions {
  bool shouldCheckOfflinePermissions = true;
  bool shouldCheckOnlinePermissions = true;
  bool cache = true;
  int limit = 200;
};

struct PictureOptions {
  std::optional<double> expire{};  // s; default `facebookPic` of `expire` of `_APP`
  double width = 100;
  double height = 100;
  double delay = 0;
  HttpCallback onDelay{}, onDownload{}, onSuccess{}, onError{}, onComplete{};
};

struct PicPathInfo {
  std::optional<std::string> path{};  // none for an id that is not 1 to 32 digits
  std::string dir{};
};

class Facebook {
 public:
  Facebook();  // the SDK on phones, none in the simulator
  Facebook(const Facebook&) = delete;
  Facebook& operator=(const Facebook&) = delete;

  eng::SocialSdk* service = nullptr;
  std::string dirPic = "tmp", subFolderPic = "fb_pic", dirCover = "tmp", subFolderCover = "fb_cover";
  bool isWaiting = false;
  FacebookEvent event{};
  std::optional<std::string> action{};
  bool shouldRelogin = false;
  bool isLogError = true;
  std::optional<std::string> lastError{};
  double lastGetFriendListTime = 0;

  void init(const FacebookInitOptions& options = {});
  void publishInstall();
  bool isPluginActive();
  bool isAppEnabled();
  bool isAuth();
  static bool checkUserId(const Json& id);
  std::optional<AccessToken> getAccessToken();
  void setAccessToken(const std::optional<AccessToken>& token);

  // Waiting calls.
  void loginFacebook(const std::optional<std::vector<std::string>>& permissions = std::nullopt);
  void logout();
  Facebook& request(const std::string& path, const std::string& method = "GET", Json fields = Json::object());
  void getMe();
  void getPermissions();
  void revokePermission(const std::string& permission);
  void removeAllPermission();
  void showAppRequestsDialog(std::optional<std::string> message = std::nullopt,
                             std::optional<std::string> filter = std::nullopt);

  // Checks: a result without error stands for true.
  FacebookResult checkOnlinePermission(const std::string& permission);  // waits
  FacebookResult checkOfflinePermission(const std::string& permission);
  FacebookResult chackPluginActivity();
  FacebookResult chackFbAppEnabled();

  // Inside a task.
  FacebookResult login(const FacebookLoginOptions& options = {});
  FacebookResult getFriendList(const FriendIdsOptions& options = {});

  PicPathInfo getPicPathInfo(const Json& id) const;
  std::optional<HttpStart<DownloadOptions>> getPicture(const Json& id, const PictureOptions& options = {});

  // The user id is not sent: the log call adds the player's own. No content: `lastError`.
  void logErrorToServer(const std::string& uid = "", const std::string& tag = "facebookEx",
                        const std::optional<std::string>& content = std::nullopt);

  // Every event of the SDK and every Graph reply comes through here.
  void listener(FacebookEvent e);

 private:
  void begin(std::string pendingAction);
  void finish(FacebookEvent e, bool isError, bool isCancelled = false);
  void clearToken() { setAccessToken(std::nullopt); }
  // A failure of `login` that may mean a bad token.
  FacebookResult dropToken(FacebookResult r);

  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The Graph API's base: the social network's origin + "v2.8/".
std::string graphBase();

// Declares the global "_FACEBOOK" and gives it.
Facebook& loadFacebook();
// The global "_FACEBOOK"; raises when it was not loaded.
Facebook& FACEBOOK();

}  // namespace morvane
