// The phone's social-network SDK as a fake that records every call and that tests script: sign-in
// (signed in with a token, cancelled, failed), sign-out, the current access token, the "requests"
// dialog (completed or cancelled) and the initialisation event. Events reach the listener on the
// loop, at the next frame, never inside the call that caused them.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"

namespace eng {

struct SocialToken {
  std::string token{};
  double expiration = 0;  // Unix time
  std::vector<std::string> grantedPermissions{};
  std::vector<std::string> declinedPermissions{};
  std::string appId{};
  std::string userId{};
  double lastRefreshed = 0;
};

// Names, types and phases of the SDK's events.
inline constexpr const char* kSocialInitEvent = "init";
inline constexpr const char* kSocialEvent = "social";
inline constexpr const char* kSocialSession = "session";
inline constexpr const char* kSocialDialog = "dialog";
inline constexpr const char* kSocialRequest = "request";
inline constexpr const char* kSocialLogin = "login";
inline constexpr const char* kSocialLoginCancelled = "loginCancelled";
inline constexpr const char* kSocialLogout = "logout";

struct SocialSdkEvent {
  std::string name = kSocialEvent;
  std::string type{};      // session, dialog or request ("" for the initialisation event)
  std::string phase{};     // sessions: login, loginCancelled, logout
  bool isError = false;
  bool isConnected = true;
  bool isWifi = true;
  std::string response{};
  std::optional<bool> didComplete{};  // dialogs
};

// What the next sign-in does.
struct SocialLoginScript {
  enum class Outcome { SignedIn, Cancelled, Failed };
  Outcome outcome = Outcome::SignedIn;
  SocialToken token{};          // SignedIn: becomes the current token
  std::string response{};       // Failed: the failure text
  bool isConnected = true;      // Failed: whether the device was online
};

// What the next "requests" dialog does.
struct SocialDialogScript {
  bool didComplete = true;
  std::string response = "success";
};

struct SocialCall {
  std::string name;                // "init", "isActive", "login", "showDialog", ...
  std::vector<std::string> args{};  // login: the permissions; showDialog: kind, message, filter
};

class SocialSdk {
 public:
  explicit SocialSdk(Engine& engine);
  ~SocialSdk();
  SocialSdk(const SocialSdk&) = delete;
  SocialSdk& operator=(const SocialSdk&) = delete;

  using Listener = std::function<void(const SocialSdkEvent&)>;

  // --- the SDK's interface
  // Keeps the listener and sends it the initialisation event (unless switched off).
  void init(Listener listener);
  bool isActive();
  bool isAppInstalled();
  void login(const std::vector<std::string>& permissions);
  void logout();
  std::optional<SocialToken> currentAccessToken();
  void showDialog(const std::string& kind, const std::string& message, const std::string& filter);
  void publishInstall();

  // --- scripting
  void setActive(bool on) { active_ = on; }
  void setAppInstalled(bool on) { installed_ = on; }
  void setToken(std::optional<SocialToken> token) { token_ = std::move(token); }
  void setSendsInitEvent(bool on) { sendsInit_ = on; }
  // Outcomes are used in order; an unscripted sign-in fails, an unscripted dialog is cancelled.
  void scriptLogin(SocialLoginScript script) { logins_.push_back(std::move(script)); }
  void scriptDialog(SocialDialogScript script) { dialogs_.push_back(std::move(script)); }
  // Sends any event to the listener at the next frame.
  void emit(SocialSdkEvent event);

  // --- records
  const std::vector<SocialCall>& calls() const { return calls_; }
  int count(const std::string& name) const;

 private:
  void pump();

  Engine& engine_;
  ListenerId pump_ = 0;
  Listener listener_;
  bool active_ = true, installed_ = true, sendsInit_ = true;
  std::optional<SocialToken> token_;
  std::deque<SocialLoginScript> logins_;
  std::deque<SocialDialogScript> dialogs_;
  std::deque<SocialSdkEvent> pending_;
  std::vector<SocialCall> calls_;
};

// The current engine's social SDK.
SocialSdk& socialSdk();

}  // namespace eng
