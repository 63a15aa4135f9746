/*
 * Reads the rule table and builds the opponent's answers for a match from it. A level picks a row,
 * and ruleRoom rolls that row's chances round by round; scenarioRoom replaces it when a test
 * forces an outcome. All chance comes from the generator passed in, so the order and number of
 * rolls are part of the result: adding a roll changes the later answers for the same seed.
 */
#include "server/replay.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace morvane::server {

std::uint64_t Rng::next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

int Rng::dice(int lo, int hi) {
  // An empty or single-value range returns without using up a number. Otherwise dice(2, 5) is 2
  // plus next() % 4.
  if (hi <= lo) return lo;
  return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1));
}

std::uint64_t hashText(std::string_view text, std::uint64_t seed) {
  std::uint64_t h = seed;
  // Reading bytes as unsigned char gives non-ASCII text the same hash whether or not char is
  // signed.
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

namespace {

std::optional<RuleRow> parseRow(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  RuleRow r;
  try {
    // A level list given as a number becomes text, so 1 is read as "1".
    if (j.contains("qlv")) r.qlv = j["qlv"].is_string() ? j["qlv"].get<std::string>() : j["qlv"].dump();
    r.round = j.value("round", r.round);
    r.time = j.value("time", r.time);
    if (j.contains("ai")) r.ai = j["ai"].get<std::vector<int>>();
    if (j.contains("ai2")) r.ai2 = j["ai2"].get<std::vector<int>>();
    r.bet = j.value("bet", 0);
    r.player = j.contains("player") && j["player"] == 1;
  } catch (const Json::exception&) {
    return std::nullopt;
  }
  // ruleRoom indexes these lists without checking, so the sizes must be settled here. Columns left
  // out keep RuleRow's defaults and pass.
  if (r.ai.size() != 4 || (r.ai2.size() != 3 && r.ai2.size() != 5) || r.round < 1 || r.time < 1)
    return std::nullopt;
  return r;
}

std::vector<RuleRow> readRows(const std::string& path) {
  std::vector<RuleRow> rows;
  if (path.empty() || !std::filesystem::exists(path)) return rows;
  std::ifstream in(path, std::ios::binary);
  const Json j = Json::parse(in, nullptr, false);
  std::vector<Json> list;
  if (j.is_object() && (j.contains("init") || j.contains("data"))) {
    const Json& rows = j.contains("init") ? j["init"] : j["data"];  // a data set's file form
    if (rows.is_array()) list.assign(rows.begin(), rows.end());
  } else if (j.is_array()) {
    list.assign(j.begin(), j.end());
  } else if (j.is_object()) {
    // Reads keys "1", "2" and so on up to the first gap; later levels are not read.
    for (long long level = 1; j.contains(std::to_string(level)); ++level) list.push_back(j[std::to_string(level)]);
  }
  for (const Json& row : list) {
    std::optional<RuleRow> r = parseRow(row);
    if (!r) return {};  // a damaged file is not half used
    rows.push_back(*r);
  }
  return rows;
}

}  // namespace

RuleTable::RuleTable(const std::string& clientPath, const std::string& builtInPath) {
  rows_ = readRows(clientPath);
  if (rows_.empty()) rows_ = readRows(builtInPath);
  // From here on the table has at least one row, which the clamp in row() needs for a valid range.
  if (rows_.empty()) throw std::runtime_error("[server] no rule table at " + builtInPath);
}

const RuleRow& RuleTable::row(long long level) const {
  const long long i = std::clamp<long long>(level, 1, static_cast<long long>(rows_.size()));
  return rows_[static_cast<std::size_t>(i - 1)];
}

namespace {

Json entry(int code, int tick) { return Json::array({code, tick}); }

// std::clamp needs its upper bound not below the lower: with minTick 2 and time 1 the result is 2.
int clampTick(int tick, const ReplayInput& in) { return std::clamp(tick, in.minTick, std::max(in.minTick, in.time)); }

}  // namespace

Json ruleRoom(const RuleRow& rule, const ReplayInput& in, Rng& rng) {
  int know = rng.dice(rule.ai[0], rule.ai[1]);
  // Integer arithmetic: 5 levels above the rule with a growth of 15 add 5 * 15 / 10 = 7 points.
  // The row's five-entry ai2 turns this on, not its player flag.
  if (rule.ai2.size() == 5 && in.ulv > in.rlv)
    know += static_cast<int>(std::min<long long>(in.ulv - in.rlv, rule.ai2[3])) * rule.ai2[4] / 10;
  // Keeps either outcome possible in each round, however large the growth or the reduction.
  know = std::clamp(know - in.easier, 5, 95);
  Json room = Json::array();
  for (int r = 0; r < in.rounds; ++r) {
    if (rng.dice(1, 100) <= know) {
      room.push_back(entry(1, clampTick(rng.dice(rule.ai[2], rule.ai[3]), in)));
    } else if (rng.dice(1, 100) <= rule.ai2[2]) {
      room.push_back(entry(rng.dice(2, 4), clampTick(rng.dice(rule.ai2[0], rule.ai2[1]), in)));
    } else {
      room.push_back(entry(0, in.time + 1));
    }
  }
  return room;
}

std::optional<Json> scenarioRoom(const std::string& scenario, const ReplayInput& in, Rng& rng) {
  int correctFirst = 0;
  if (scenario.size() == 9 && scenario.ends_with("_correct") && scenario[0] >= '1' && scenario[0] <= '4')
    correctFirst = scenario[0] - '0';
  // "3_correct" answers the first three rounds right and the rest with code 2; "all_wrong" is the
  // same with none right.
  const bool wrongKind = scenario == "all_wrong" || correctFirst > 0;
  if (!wrongKind && scenario != "random" && scenario != "all_timeout" && scenario != "all_correct" &&
      scenario != "all_min")
    return std::nullopt;
  Json room = Json::array();
  for (int r = 0; r < in.rounds; ++r) {
    if (scenario == "random") room.push_back(entry(rng.dice(1, 4), rng.dice(in.minTick, in.time)));
    else if (scenario == "all_timeout") room.push_back(entry(0, in.time + 1));
    else if (scenario == "all_correct") room.push_back(entry(1, in.minTick));
    else if (scenario == "all_min") room.push_back(entry(1, in.time));
    else room.push_back(entry(r < correctFirst ? 1 : 2, rng.dice(in.minTick, in.time)));
  }
  return room;
}

}  // namespace morvane::server
