/*
 * Turns answers, replays and match rules into JSON and back, and gives access to the current
 * `_GAME` record. Reading goes through a few strict helpers that yield nothing for a malformed
 * value, and each caller turns that into an empty round, a default or a refused key. Rounds count
 * from 1 for callers while the lists are indexed from 0, so an empty slot has to survive both
 * directions or later answers would shift to the wrong round.
 */
#include "src/ext/_SESSION/game_record.hpp"

#include <cmath>

#include "lib/helpers.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

namespace {

// A whole number (or a numeric text of one) that fits an int; nothing otherwise.
std::optional<int> wholeOf(const Json& v) {
  const auto n = toNumber(v);
  // The range test comes before the cast because converting a double that does not fit an int is
  // undefined. NaN fails the floor comparison, since it never equals itself, and infinity fails
  // the 1e9 limit.
  if (!n || std::floor(*n) != *n || std::fabs(*n) > 1e9) return std::nullopt;
  return static_cast<int>(*n);
}

// All or nothing: one bad element rejects the whole list, so [1, "x", 3] gives nothing rather than
// [1, 3].
std::optional<std::vector<int>> wholeList(const Json& v) {
  if (!v.is_array()) return std::nullopt;
  std::vector<int> out;
  for (const Json& e : v) {
    auto n = wholeOf(e);
    if (!n) return std::nullopt;
    out.push_back(*n);
  }
  return out;
}

std::optional<AnswerEntry> pairOf(const Json& v) {
  // Elements after the second are ignored, which lets replay entries with a third chat element use
  // the same parser.
  if (!v.is_array() || v.size() < 2) return std::nullopt;
  auto code = wholeOf(v[0]), tick = wholeOf(v[1]);
  if (!code || !tick) return std::nullopt;
  return AnswerEntry{*code, *tick};
}

}  // namespace

std::optional<AnswerEntry> answerAt(const AnswerList& list, int round) {
  if (round < 1 || round > static_cast<int>(list.size())) return std::nullopt;
  return list[round - 1];
}

void setAnswerAt(AnswerList& list, int round, AnswerEntry entry) {
  if (round < 1) return;
  // Only grows, so writing an earlier round keeps the later ones. Round 3 on an empty list makes
  // three slots, the first two empty, and fills index 2.
  if (static_cast<int>(list.size()) < round) list.resize(round);
  list[round - 1] = entry;
}

Json answerListToJson(const AnswerList& list) {
  Json j = Json::array();
  for (const auto& e : list) j.push_back(e ? Json{e->code, e->tick} : Json(nullptr));
  return j;
}

AnswerList answerListFromJson(const Json& j) {
  AnswerList list;
  if (!j.is_array()) return list;
  // A bad slot is pushed as an empty one, not skipped: [[1, 4], "x", [2, 7]] keeps [2, 7] at round
  // 3.
  for (const Json& e : j) list.push_back(pairOf(e));
  return list;
}

Json ReplayRecord::toJson() const {
  Json rounds = Json::array();
  for (const auto& e : room) {
    if (!e) {
      rounds.push_back(nullptr);
      continue;
    }
    Json entry{e->code, e->tick};
    // The chat is added only when present, so an entry is [code, tick] or [code, tick, chat];
    // `fromJson` tells the two apart by size.
    if (!e->chat.is_null()) entry.push_back(e->chat);
    rounds.push_back(std::move(entry));
  }
  return Json{{"room", std::move(rounds)}, {"fin", fin}};
}

ReplayRecord ReplayRecord::fromJson(const Json& j) {
  ReplayRecord r;
  if (!j.is_object()) return r;
  if (const auto it = j.find("room"); it != j.end() && it->is_array()) {
    for (const Json& e : *it) {
      auto pair = pairOf(e);
      if (!pair) {
        r.room.push_back(std::nullopt);
        continue;
      }
      ReplayEntry entry{pair->code, pair->tick, nullptr};
      // Chat of another type is dropped while the answer itself is kept.
      if (e.size() > 2 && e[2].is_object()) entry.chat = e[2];
      r.room.push_back(std::move(entry));
    }
  }
  if (const auto it = j.find("fin"); it != j.end() && it->is_array()) r.fin = *it;
  return r;
}

Json ReplayResultRecord::toJson() const {
  return Json{{"mode", mode},   {"bet", bet},           {"time", time},         {"round", round},
              {"score", score}, {"comboMax", comboMax}, {"coinPlus", coinPlus}, {"lose", lose}};
}

// Clears the optional fields that have a default, so `toJson` leaves them out until a merge sets
// them. `round` and `time` are not optional and still start at 5 and 10.
MatchRule MatchRule::bare() {
  MatchRule r;
  r.qdb.reset();
  r.privacy.reset();
  r.room.reset();
  return r;
}

// Keys are judged one by one, so a refusal does not stop the rest: {"round": 0, "time": 20} sets
// `time` to 20, leaves `round` alone and returns ["round"].
std::vector<std::string> MatchRule::merge(const Json& patch) {
  std::vector<std::string> refused;
  if (!patch.is_object()) return refused;
  for (auto it = patch.begin(); it != patch.end(); ++it) {
    const std::string& key = it.key();
    const Json& v = it.value();
    bool ok = true;
    if (key == "round" || key == "time") {
      const auto n = wholeOf(v);
      ok = n && *n >= 1;
      if (ok) (key == "round" ? round : time) = *n;
    } else if (key == "bet" || key == "expWin" || key == "expLose") {
      const auto n = toNumber(v);
      // Tested as a double instead of through `wholeOf`, because these fields are doubles and may
      // pass its 1e9 limit.
      ok = n && std::isfinite(*n) && std::floor(*n) == *n && *n >= 0;
      if (ok) (key == "bet" ? bet : key == "expWin" ? expWin : expLose) = *n;
    } else if (key == "ai" || key == "ai2") {
      const auto list = wholeList(v);
      ok = list.has_value();
      if (ok) (key == "ai" ? ai : ai2) = *list;
    } else if (key == "player") {
      const auto n = wholeOf(v);
      ok = n.has_value();
      if (ok) player = *n;
    } else if (key == "qlv" || key == "qid") {
      ok = v.is_string();
      if (ok) (key == "qlv" ? qlv : qid) = v.get<std::string>();
    } else if (key == "qdb" || key == "privacy" || key == "room" || key == "music") {
      // Null counts as a refused value here, so a merge can replace these optional texts but never
      // clear them.
      ok = v.is_string();
      if (ok) (key == "qdb" ? qdb : key == "privacy" ? privacy : key == "room" ? room : music) = v.get<std::string>();
    } else if (key == "rtid") {
      ok = v.is_string() || v.is_number();
      if (ok) rtid = v;
    } else {
      // Skips the check below, so an unknown key is not reported as refused.
      continue;
    }
    if (!ok) refused.push_back(key);
  }
  return refused;
}

Json MatchRule::toJson() const {
  Json j{{"qlv", qlv}, {"round", round}, {"time", time},     {"ai", ai},           {"ai2", ai2},
         {"bet", bet}, {"expWin", expWin}, {"expLose", expLose}, {"qid", qid}};
  if (player) j["player"] = *player;
  if (qdb) j["qdb"] = *qdb;
  if (privacy) j["privacy"] = *privacy;
  if (room) j["room"] = *room;
  if (music) j["music"] = *music;
  if (!rtid.is_null()) j["rtid"] = rtid;
  return j;
}

std::shared_ptr<GameRecord> findGame() { return findGlobal<GameRecord>("_GAME"); }

GameRecord& GAME() { return singleton<GameRecord>("_GAME"); }

}  // namespace morvane
