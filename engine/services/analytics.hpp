// The analytics service as a fake that only records: its initialisation (build and debug flag, and
// whether keys were given, never the keys themselves) and the events sent after it. Nothing of it
// reaches a log.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.hpp"

namespace eng {

struct AnalyticsCall {
  std::string name;                  // "init" or the event call's name
  std::vector<std::string> values;   // the call's arguments, keys left out
};

class Analytics {
 public:
  explicit Analytics(Engine&) {}
  Analytics(const Analytics&) = delete;
  Analytics& operator=(const Analytics&) = delete;

  void init(const std::string& gameKey, const std::string& secretKey, const std::string& build, bool debug);
  bool isInit() const { return init_; }
  // Event calls; before `init` they are recorded as refused and go nowhere.
  void addDesignEvent(const std::string& eventId, double value = 0);
  void addProgressionEvent(const std::string& status, const std::string& progression);
  void addBusinessEvent(const std::string& currency, double amount, const std::string& itemType,
                        const std::string& itemId);

  // --- test controls
  const std::vector<AnalyticsCall>& calls() const { return calls_; }
  int count(const std::string& name) const;
  // Whether `init` was given exactly these keys (tests check the settings reached it).
  bool keysAre(const std::string& gameKey, const std::string& secretKey) const {
    return gameKey_ == gameKey && secretKey_ == secretKey;
  }

 private:
  void event(const std::string& name, std::vector<std::string> values);
  bool init_ = false;
  std::string gameKey_, secretKey_;
  std::vector<AnalyticsCall> calls_;
};

Analytics& analytics();

}  // namespace eng
