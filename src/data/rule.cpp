#include "src/data/rule.hpp"

#include "lib/_DS.hpp"
#include "lib/vantleEx.hpp"
#include "src/data/data_rows.hpp"

#include <charconv>
#include <cmath>
#include <map>

namespace morvane::data {

namespace {

std::vector<int> intList(const Json& list) {
  std::vector<int> out;
  for (const Json& v : list)
    if (v.is_number()) out.push_back(v.get<int>());
  return out;
}

RuleRecord ruleOf(const Json& r) {
  RuleRecord rule;
  rule.qlv = textOf(r, "qlv");
  rule.round = static_cast<int>(numberOf(r, "round"));
  rule.time = static_cast<int>(numberOf(r, "time"));
  rule.ai = intList(valueOf(r, "ai"));
  rule.ai2 = intList(valueOf(r, "ai2"));
  rule.bet = numberOf(r, "bet");
  rule.expWin = numberOf(r, "expWin");
  Json lose = valueOf(r, "expLose");
  rule.expLose = lose.is_number() ? lose.get<double>() : defaultExpLose(rule.expWin);
  if (Json p = valueOf(r, "player"); p.is_number_integer()) rule.player = p.get<int>();
  return rule;
}

}  // namespace

double defaultExpLose(double expWin) { return std::ceil(expWin <= 5 ? expWin / 4 : expWin / 8); }

Json RuleRecord::toJson() const {
  Json j{{"qlv", qlv}, {"round", round}, {"time", time}, {"ai", ai}, {"ai2", ai2},
         {"bet", bet}, {"expWin", expWin}, {"expLose", expLose}};
  if (player) j["player"] = *player;
  return j;
}

RuleTable RuleTable::load() { return fromJson(readDataFile("src/data/rule.json")); }

RuleTable RuleTable::fromJson(const Json& rows) {
  std::map<int, const Json*> byLevel;
  if (rows.is_object()) {
    for (auto it = rows.begin(); it != rows.end(); ++it) {
      int level = 0;
      const std::string& key = it.key();
      auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), level);
      if (ec != std::errc() || end != key.data() + key.size() || level < 1)
        throw ProgrammingError("", "rule 沒有定義");
      byLevel[level] = &it.value();
    }
  }
  RuleTable table;
  const int count = byLevel.empty() ? 0 : byLevel.rbegin()->first;
  for (int level = 1; level <= count; ++level) {
    auto it = byLevel.find(level);
    if (it == byLevel.end() || !it->second->is_object()) throw ProgrammingError("", "rule 沒有定義");
    table.rows_.push_back(std::make_shared<const RuleRecord>(ruleOf(*it->second)));
  }
  return table;
}

std::shared_ptr<const RuleRecord> RuleTable::level(int rlv) const {
  if (rlv < 1 || rlv > size()) return nullptr;
  return rows_[rlv - 1];
}

Json RuleTable::toJson() const {
  Json j = Json::object();
  for (int level = 1; level <= size(); ++level) j[std::to_string(level)] = rows_[level - 1]->toJson();
  return j;
}

const RuleTable& loadRule() {
  ModuleLoad loading;
  return declareGlobal("_RULE", std::make_shared<RuleTable>(RuleTable::load()));
}

const RuleTable& RULE() { return singleton<RuleTable>("_RULE"); }

}  // namespace morvane::data
