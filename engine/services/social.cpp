/*
 * Records SDK calls, changes the token inside them and reports outcomes later as events. Sign-in
 * and dialog calls take the next scripted outcome from their own queue, build an event from it and
 * pass it to emit(); pump(), run by the engine, hands waiting events to the single listener set by
 * init. The token can thus be read before the listener learns of the sign-in.
 */
#include "engine/services/social.hpp"

#include <algorithm>

namespace eng {

SocialSdk::SocialSdk(Engine& engine) : engine_(engine) {
  // Captures a bare this, so the pump must be removed before the object is gone.
  pump_ = engine_.addPump([this] { pump(); });
}

SocialSdk::~SocialSdk() { engine_.removePump(pump_); }

void SocialSdk::init(Listener listener) {
  calls_.push_back({"init"});
  // A second init replaces the listener, and events still waiting go to the new one.
  listener_ = std::move(listener);
  if (sendsInit_) emit(SocialSdkEvent{.name = kSocialInitEvent});
}

bool SocialSdk::isActive() {
  calls_.push_back({"isActive"});
  return active_;
}

bool SocialSdk::isAppInstalled() {
  calls_.push_back({"isAppInstalled"});
  return installed_;
}

void SocialSdk::login(const std::vector<std::string>& permissions) {
  calls_.push_back({"login", permissions});
  // Stands in when no script is queued; otherwise the oldest script replaces it and is used up.
  SocialLoginScript script{.outcome = SocialLoginScript::Outcome::Failed, .response = "login not scripted"};
  if (!logins_.empty()) {
    script = std::move(logins_.front());
    logins_.pop_front();
  }
  SocialSdkEvent e{.type = kSocialSession};
  switch (script.outcome) {
    case SocialLoginScript::Outcome::SignedIn:
      // Only this outcome touches the token; a cancelled or failed sign-in keeps an earlier one.
      token_ = script.token;
      e.phase = kSocialLogin;
      break;
    case SocialLoginScript::Outcome::Cancelled:
      e.phase = kSocialLoginCancelled;
      break;
    case SocialLoginScript::Outcome::Failed:
      // Failure shares its phase with success, so a listener has to look at isError to tell them
      // apart.
      e.phase = kSocialLogin;
      e.isError = true;
      e.isConnected = script.isConnected;
      e.response = script.response;
      break;
  }
  emit(std::move(e));
}

void SocialSdk::logout() {
  calls_.push_back({"logout"});
  token_.reset();
  // Sent even when there was no token to drop.
  emit(SocialSdkEvent{.type = kSocialSession, .phase = kSocialLogout});
}

std::optional<SocialToken> SocialSdk::currentAccessToken() {
  calls_.push_back({"currentAccessToken"});
  return token_;
}

void SocialSdk::showDialog(const std::string& kind, const std::string& message, const std::string& filter) {
  calls_.push_back({"showDialog", {kind, message, filter}});
  SocialDialogScript script{.didComplete = false, .response = ""};
  if (!dialogs_.empty()) {
    script = std::move(dialogs_.front());
    dialogs_.pop_front();
  }
  // Sets didComplete to true or false, whereas session events leave it without a value.
  emit(SocialSdkEvent{.type = kSocialDialog, .response = script.response, .didComplete = script.didComplete});
}

void SocialSdk::publishInstall() { calls_.push_back({"publishInstall"}); }

void SocialSdk::emit(SocialSdkEvent event) { pending_.push_back(std::move(event)); }

int SocialSdk::count(const std::string& name) const {
  return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [&](const SocialCall& c) { return c.name == name; }));
}

void SocialSdk::pump() {
  // Only the events already waiting: those a listener causes arrive at the next frame.
  std::deque<SocialSdkEvent> now;
  now.swap(pending_);
  for (const SocialSdkEvent& e : now) {
    // Events that come due while no listener is set are dropped, not kept for a later init.
    if (!listener_) continue;
    engine_.guard([&] { listener_(e); }, "social sdk listener");
  }
}

SocialSdk& socialSdk() { return engine().service<SocialSdk>(); }

}  // namespace eng
