/*
 * Keeps alerts in two lists, the open ones with the newest last and a lasting history, and raises
 * a version number when the open list changes. Pressing a button takes the alert off the open list
 * and then runs its handler. Addresses to open are recorded first, then checked by scheme, and
 * reach the system opener only when launching is switched on.
 */
#include "engine/services/native.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>


extern char** environ;

namespace eng {

namespace {

// Only the address is lowercased, so scheme must be given in lowercase: "HTTP:" matches "http",
// while "https:" does not, as its fifth character is not the colon.
bool hasScheme(const std::string& url, std::string_view scheme) {
  if (url.size() <= scheme.size() || url[scheme.size()] != ':') return false;
  return std::equal(scheme.begin(), scheme.end(), url.begin(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// Hands the address to the desktop's opener as one argument; no shell sees it.
void launchBrowser(const std::string& url) {
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char**>(argv), environ) == 0) {
    // xdg-open returns at once after handing over; reap it so no zombie stays.
    int status = 0;
    waitpid(pid, &status, 0);
  }
}

}  // namespace

AlertId Native::showAlert(std::string title, std::string message, std::vector<std::string> buttons,
                          std::function<void(int)> onClick) {
  // Incremented before use, so ids start at 1 and 0 stays free to mean none.
  Alert a{++lastAlert_, std::move(title), std::move(message), std::move(buttons), std::move(onClick)};
  // The history copy is made before the move below empties a, and carries no handler.
  shown_.push_back({a.id, a.title, a.message, a.buttons, nullptr});
  alerts_.push_back(std::move(a));
  ++alertsVersion_;
  return lastAlert_;
}

void Native::dismissAlert(AlertId id) {
  // An unknown or already closed id removes nothing and leaves the version alone.
  if (std::erase_if(alerts_, [&](const Alert& a) { return a.id == id; })) ++alertsVersion_;
}

bool Native::pressAlertButton(int index, AlertId id) {
  auto it = id == 0 ? (alerts_.empty() ? alerts_.end() : std::prev(alerts_.end()))
                    : std::find_if(alerts_.begin(), alerts_.end(), [&](const Alert& a) { return a.id == id; });
  // With two buttons, 1 and 2 are accepted; 0 or 3 returns false and the alert stays open.
  if (it == alerts_.end() || index < 1 || index > static_cast<int>(it->buttons.size())) return false;
  // Taken out first because erasing the alert destroys its handler.
  auto onClick = std::move(it->onClick);
  alerts_.erase(it);  // closed before the handler runs, which may show the next alert
  ++alertsVersion_;
  if (onClick) engine().guard([&] { onClick(index); }, "alert");
  return true;
}

bool Native::openUrl(const std::string& url) {
  openedUrls_.push_back(url);
  const bool allowed = hasScheme(url, "http") || hasScheme(url, "https") || hasScheme(url, "mailto");
  if (allowed && launchesBrowser_) launchBrowser(url);
  // Tells whether the scheme is allowed, not whether a browser started.
  return allowed;
}

Native& native() { return engine().service<Native>(); }

std::string withoutQuery(const std::string& url) {
  // A fragment is cut too: "page?t=1#top" becomes "page". With neither mark the whole address is
  // returned.
  return url.substr(0, url.find_first_of("?#"));
}

}  // namespace eng
