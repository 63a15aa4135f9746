/*
 * Keeps analytics calls in one in-memory list, each stored as a name with its arguments turned to
 * text. The public event methods build their argument list and pass it to event(), which consults
 * the flag set by init, so init has to come first for events to be accepted.
 */
#include "engine/services/analytics.hpp"

#include <algorithm>
#include <cstdio>

namespace eng {

namespace {
std::string number(double v) {
  char buf[32];
  // Up to 14 significant digits and no trailing zeros: 5.0 gives "5" and 0.1 gives "0.1".
  std::snprintf(buf, sizeof buf, "%.14g", v);
  return buf;
}
}  // namespace

void Analytics::init(const std::string& gameKey, const std::string& secretKey, const std::string& build, bool debug) {
  gameKey_ = gameKey;
  secretKey_ = secretKey;
  // Worked out afresh on each call, so a later init with an empty key turns events back to
  // refused.
  init_ = !gameKey.empty() && !secretKey.empty();
  calls_.push_back({"init", {build, debug ? "true" : "false", init_ ? "keys" : "no keys"}});
}

void Analytics::event(const std::string& name, std::vector<std::string> values) {
  // The marker goes in front, shifting the real arguments by one; count() still includes refused
  // events.
  if (!init_) values.insert(values.begin(), "refused: not initialised");
  calls_.push_back({name, std::move(values)});
}

void Analytics::addDesignEvent(const std::string& eventId, double value) {
  event("addDesignEvent", {eventId, number(value)});
}

void Analytics::addProgressionEvent(const std::string& status, const std::string& progression) {
  event("addProgressionEvent", {status, progression});
}

void Analytics::addBusinessEvent(const std::string& currency, double amount, const std::string& itemType,
                                 const std::string& itemId) {
  event("addBusinessEvent", {currency, number(amount), itemType, itemId});
}

int Analytics::count(const std::string& name) const {
  return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [&](const AnalyticsCall& c) { return c.name == name; }));
}

Analytics& analytics() { return engine().service<Analytics>(); }

}  // namespace eng
