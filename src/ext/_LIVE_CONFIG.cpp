#include "src/ext/_LIVE_CONFIG.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "lib/fileSystem.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

namespace {

constexpr const char* kFile = "live_config.es";

// The seconds the settings dialog offers; a tie goes to the longer time.
double nearestTime(const Json& v) {
  const std::optional<double> t = v.is_number() ? toNumber(v) : std::nullopt;
  if (!t || !std::isfinite(*t)) return 10;
  double best = 10;
  for (const double choice : {10.0, 8.0, 5.0})
    if (std::fabs(*t - choice) < std::fabs(*t - best)) best = choice;
  return best;
}

double roundCount(const Json& v) {
  const std::optional<double> r = v.is_number() ? toNumber(v) : std::nullopt;
  if (!r || !std::isfinite(*r)) return 5;
  return std::clamp(std::round(*r), 3.0, 7.0);
}

Json cursorValue(const Json& v) {
  const std::optional<double> c = v.is_number() ? toNumber(v) : std::nullopt;
  if (!c || !std::isfinite(*c) || *c < 1) return 1;
  return numberJson(std::floor(*c));
}

bool hasId(const Json& entry) {
  if (!entry.is_object()) return false;
  const auto it = entry.find("id");
  return it != entry.end() && (it->is_string() || it->is_number());
}

std::string textOf(const Json& file, const char* name, const char* def) {
  const auto it = file.find(name);
  return it != file.end() && it->is_string() ? it->get<std::string>() : std::string(def);
}

std::string quizsetId(const Json& entry) {
  const Json& id = entry["id"];
  return id.is_string() ? id.get<std::string>() : numberToText(id.get<double>());
}

Json* entryWithId(Json& list, const std::string& id) {
  if (!list.is_array()) return nullptr;
  for (Json& entry : list)
    if (hasId(entry) && quizsetId(entry) == id) return &entry;
  return nullptr;
}

}  // namespace

Json LiveConfig::defaultList() {
  return Json::array({Json{{"id", "default"}, {"name", _("Morvane題庫")}, {"type", "default"}}});
}

void LiveConfig::init() {
  Json file = fileLayer().loadData(kFile, Json::object(), "doc", true, false);
  if (!file.is_object()) file = Json::object();
  if (file.contains("activeQuizsetId")) file["activeQsid"] = file["activeQuizsetId"];
  pwd = textOf(file, "pwd", "");
  activeQsid = textOf(file, "activeQsid", "default");
  time = file.contains("time") ? nearestTime(file["time"]) : 10;
  round = file.contains("round") ? roundCount(file["round"]) : 5;
  quizsetList = Json::array();
  if (const auto list = file.find("quizsetList"); list != file.end() && list->is_array())
    for (Json entry : *list) {
      if (!hasId(entry)) continue;
      if (entry.contains("cursor")) entry["cursor"] = cursorValue(entry["cursor"]);
      quizsetList.push_back(std::move(entry));
    }
  if (quizsetList.empty()) quizsetList = defaultList();
}

void LiveConfig::save() const {
  const Json file{{"pwd", pwd},
                  {"time", numberJson(time)},
                  {"round", numberJson(round)},
                  {"activeQsid", activeQsid},
                  {"quizsetList", quizsetList}};
  fileLayer().saveData(kFile, file, "doc", true, false);
}

std::string LiveConfig::getActiveQsid() {
  if (!entryWithId(quizsetList, activeQsid)) activeQsid = "default";
  return activeQsid;
}

void LiveConfig::setActiveQsid(const std::string& id) { activeQsid = entryWithId(quizsetList, id) ? id : "default"; }

Json& LiveConfig::getActiveQuizset() {
  if (!quizsetList.is_array() || quizsetList.empty()) quizsetList = defaultList();
  Json* found = entryWithId(quizsetList, activeQsid);
  if (!found) {
    activeQsid = "default";
    found = &quizsetList[0];
  }
  if (!found->contains("cursor")) (*found)["cursor"] = 1;
  return *found;
}

LiveConfig& loadLiveConfig() { return declareGlobal("_LIVE_CONFIG", std::make_shared<LiveConfig>()); }

LiveConfig& LIVE_CONFIG() { return singleton<LiveConfig>("_LIVE_CONFIG"); }

LiveConfig* findLiveConfig() {
  const std::any* v = globals().peek("_LIVE_CONFIG");
  const auto* p = v ? std::any_cast<std::shared_ptr<LiveConfig>>(v) : nullptr;
  return p ? p->get() : nullptr;
}

}  // namespace morvane
