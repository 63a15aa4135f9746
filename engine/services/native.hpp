// The phone's native dialogs and services as fakes that record what they were asked and
// that tests drive: the native alert (tests press a button or dismiss it; the open alerts are kept
// so the window can draw them over the game), vibration, the store page, the mail composer, the
// share sheet, the busy indicator and opening a URL in the system browser.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"

namespace eng {

using AlertId = std::uint64_t;  // 0 is none

struct Alert {
  AlertId id = 0;
  std::string title{};
  std::string message{};
  std::vector<std::string> buttons{};
  std::function<void(int)> onClick{};  // the button's position, counted from 1
};

struct StorePage {
  std::string iosAppId{};
  std::string androidPackage{};
  std::vector<std::string> stores{};
};

struct Mail {
  std::string to{}, subject{}, body{};
};

struct Share {
  std::string url{};   // shareUrl
  std::string text{};  // shareText
};

class Native {
 public:
  explicit Native(Engine&) {}

  // --- native alert: a button press closes the alert, then runs onClick on the loop's guard
  AlertId showAlert(std::string title, std::string message, std::vector<std::string> buttons,
                    std::function<void(int)> onClick = nullptr);
  // Closes without a click; onClick does not run.
  void dismissAlert(AlertId id);
  // Presses button `index` (from 1) of the alert, or of the newest one; false when there is none.
  bool pressAlertButton(int index, AlertId id = 0);
  const std::vector<Alert>& openAlerts() const { return alerts_; }
  const Alert* topAlert() const { return alerts_.empty() ? nullptr : &alerts_.back(); }
  const std::vector<Alert>& shownAlerts() const { return shown_; }  // every alert ever shown
  // Bumped whenever an alert opens or closes (the renderer redraws on it).
  std::uint64_t alertsVersion() const { return alertsVersion_; }

  // --- vibration
  void vibrate() { ++vibrations_; }
  int vibrations() const { return vibrations_; }

  // --- store page, mail, share sheet
  void openStorePage(StorePage page) { storePages_.push_back(std::move(page)); }
  const std::vector<StorePage>& storePages() const { return storePages_; }
  void composeMail(Mail mail) { mails_.push_back(std::move(mail)); }
  const std::vector<Mail>& mails() const { return mails_; }
  void shareUrl(std::string url) { shares_.push_back({std::move(url), {}}); }
  void shareText(std::string text) { shares_.push_back({{}, std::move(text)}); }
  const std::vector<Share>& shares() const { return shares_; }

  // --- busy indicator
  void setActivityIndicator(bool on) { activity_.push_back(on); }
  bool activityIndicator() const { return !activity_.empty() && activity_.back(); }
  const std::vector<bool>& activityHistory() const { return activity_; }

  // --- the system browser. Always recorded; the desktop app lets it start the browser (xdg-open),
  // tests never do. Only http, https and mailto addresses are handed on.
  bool openUrl(const std::string& url);
  const std::vector<std::string>& openedUrls() const { return openedUrls_; }
  void setLaunchesBrowser(bool on) { launchesBrowser_ = on; }

 private:
  std::vector<Alert> alerts_;
  std::vector<Alert> shown_;
  AlertId lastAlert_ = 0;
  std::uint64_t alertsVersion_ = 0;
  int vibrations_ = 0;
  std::vector<StorePage> storePages_;
  std::vector<Mail> mails_;
  std::vector<Share> shares_;
  std::vector<bool> activity_;
  std::vector<std::string> openedUrls_;
  bool launchesBrowser_ = false;
};

// The current engine's native dialogs and services.
Native& native();

// A query string (which may carry a token) cut from an address, for showing and logging it.
std::string withoutQuery(const std::string& url);

}  // namespace eng
