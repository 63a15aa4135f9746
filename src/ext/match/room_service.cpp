/*
 * Keeps the local game record in step with a shared room table and turns the differences into
 * queued commands. Network events enter through the handlers that netService binds; a table change
 * first passes filter, which checks each changed key for form and for the writer's right and
 * merges it into accepted_. The handlers then compare accepted_ with the record: seats first, then
 * answers, rematch flags, rule and prize, and the game step last. Messages are judged against the
 * same accepted_ table. Recovery after an absence replays the fetched table through this path, so
 * a missed change and a live one are handled alike.
 */
#include "src/ext/match/room_service.hpp"

#include <algorithm>
#include <any>
#include <cmath>
#include <limits>
#include <set>

#include "engine/core/engine.hpp"
#include "engine/rooms/core.hpp"
#include "engine/text/utf8.hpp"
#include "lib/_BOT.hpp"
#include "lib/_CMD.hpp"
#include "lib/cowork.hpp"
#include "lib/vantleEx.hpp"
#include "src/ext/match/match_screens.hpp"
#include "src/ext/match/room_fields.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ext/match/round_rules.hpp"

namespace morvane::match {

namespace {

using namespace fields;

const std::set<std::string> kStepActions{"lobby", "game_start", "round_start", "reveal", "fin"};
const char* const kSeatKeys[] = {"host", "pa", "pb"};

std::string text(const Json& v) { return v.is_string() ? v.get<std::string>() : ""; }

// A missing seat, a seat that is no object and a uid that is no string all read as "". Since ""
// stands for nobody, a caller comparing uids has to rule out an empty one itself.
std::string seatUid(const Json& table, const std::string& key) {
  const auto it = table.find(key);
  return it != table.end() && it->is_object() ? text(it->value("uid", Json())) : "";
}

// The seat a uid holds in a table ("pa", "pb"), or "".
std::string seatOfUid(const Json& table, const std::string& uid) {
  // Without this check an empty uid would match a free seat, because seatUid gives "" for that
  // too.
  if (uid.empty()) return "";
  for (const char* s : {"pa", "pb"})
    if (seatUid(table, s) == uid) return s;
  return "";
}

// A whole number at `key` that fits an int, or none.
std::optional<int> roundOf(const Json& table, const char* key) {
  const auto it = table.find(key);
  if (it == table.end()) return std::nullopt;
  return wholeIn(*it, std::numeric_limits<int>::min());
}

// Rule fields that check 16 compares and copies.
const char* const kRuleFields[] = {"time", "round", "privacy", "room", "music"};

}  // namespace

namespace {
// Slot in the engine that owns the installed service. The network handlers hold weak pointers, so
// it is this shared pointer that keeps the service alive once the caller of installModeService
// drops its own.
struct InstalledService {
  explicit InstalledService(eng::Engine&) {}
  std::shared_ptr<RoomService> service;
};
}  // namespace

std::shared_ptr<RoomService> installModeService(const std::string& mode) {
  const std::string path = servicePluginPath(mode);
  if (path.empty() || !hasModule(path)) return nullptr;
  std::any module = loadModule(path);
  // The pointer form of any_cast gives null on a type mismatch instead of throwing. The module
  // must hold exactly a shared_ptr<RoomService>; a shared_ptr to a derived class does not match
  // and ends in the error below.
  auto* made = std::any_cast<std::shared_ptr<RoomService>>(&module);
  if (!made || !*made) throw ProgrammingError("[service]", path + " gives no room service");
  NET().setService((*made)->netService());
  eng::engine().service<InstalledService>().service = *made;
  return *made;
}

std::shared_ptr<RoomService> installedService() {
  const auto* slot = eng::engine().findService<InstalledService>();
  return slot ? slot->service : nullptr;
}

// Length of the last absence in the unit of the clock. Suspended at 100 with an older resume at 90
// and now at 130, the absence is still running and gives 30; suspended at 100 and resumed at 125
// gives 25 whatever now is. No suspend time gives 0.
double awayTime(const GameRecord& g, double now) {
  if (g.timeSuspend <= 0) return 0;
  if (g.timeSuspend > g.timeResume) return now - g.timeSuspend;
  return g.timeResume - g.timeSuspend;
}

RoomService::RoomService(ModeConfig config, ServiceHooks hooks) : config_(std::move(config)), hooks_(std::move(hooks)) {}

NetService RoomService::netService() {
  NetService s;
  // Needs the object to be owned by a shared_ptr already; otherwise the weak pointer is empty and
  // the handlers do nothing. Holding it weakly also lets an event that arrives after the service
  // is gone pass without effect.
  const std::weak_ptr<RoomService> weak = weak_from_this();
  auto bind = [weak](void (RoomService::*fn)(const Json&)) {
    return [weak, fn](NetService&, const Json& e) {
      if (const auto self = weak.lock()) ((*self).*fn)(e);
    };
  };
  auto bind0 = [weak](void (RoomService::*fn)()) {
    return [weak, fn](NetService&, const Json&) {
      if (const auto self = weak.lock()) ((*self).*fn)();
    };
  };
  s.handlers["on_room_info_changed"] = bind(&RoomService::on_room_info_changed);
  s.handlers["on_cmd_received"] = bind(&RoomService::on_cmd_received);
  s.handlers["on_user_join_room"] = bind0(&RoomService::on_user_join_room);
  s.handlers["on_user_leave_room"] = bind0(&RoomService::on_user_leave_room);
  s.handlers["on_self_exit_game"] = bind0(&RoomService::on_self_exit_game);
  s.handlers["on_self_recovery"] = bind0(&RoomService::on_self_recovery);
  s.handlers["on_resume_timeout"] = bind0(&RoomService::on_resume_timeout);
  return s;
}

GameRecord& RoomService::game() const { return engine().game(); }

SessionGame& RoomService::engine() const {
  // A missing engine throws here instead of giving null, and game() goes through this too, so a
  // handler that reads the record relies on the engine hook being set.
  SessionGame* e = hooks_.engine ? hooks_.engine() : nullptr;
  if (!e) throw ProgrammingError("[service]", "match engine missing");
  return *e;
}

std::string RoomService::ownUid() const { return hooks_.ownUid ? hooks_.ownUid() : ""; }

// Adds the command to the command list; with toBots the same command object is also given to the
// bots, so the mode's bots see what the screens will handle later.
void RoomService::queue(Json command, bool toBots) {
  const CommandRef c = Command::make(std::move(command));
  CMD().add(c);
  if (toBots) BOT().exec(*c);
}

// Puts one seat entry of the room into the engine, then updates what the local user is. The entry
// must be an object, which checkValue ensures for tables that came through filter. The p1 and p2
// views are recomputed on each call, since seating one side can change what the other points to.
void RoomService::seat(const std::string& key, const Json& entry) {
  SeatOptions o;
  o.uid = text(entry.value("uid", Json()));
  o.fbid = text(entry.value("fbid", Json()));
  o.name = text(entry.value("name", Json()));
  o.avatar = text(entry.value("avatar", Json()));
  // The mode's host seat also seats the host (the duel's `pa` is host and player).
  if (key == config_.hostSeat) o.isHost = true;
  if (key != "host") o.isPlayer = true, o.pa = key == "pa", o.pb = key == "pb";
  engine().setPlayer(o);
  GameRecord& g = game();
  const std::string me = ownUid();
  if (!me.empty() && *o.uid == me) {
    if (key == config_.hostSeat) g.isHost = true;
    if (key == "host") {
      g.role = "host";
    } else {
      g.isPlayer = true;
      g.isAudience = false;
    }
  }
  // The local view: a player sees its own seat as p1; the host and the audience see pa as p1.
  if (g.isPlayer && g.pa && g.pa->uid == me) g.p1 = g.pa, g.p2 = g.pb, g.role = "pa";
  else if (g.isPlayer && g.pb && g.pb->uid == me) g.p1 = g.pb, g.p2 = g.pa, g.role = "pb";
  else if (!g.isPlayer) g.p1 = g.pa, g.p2 = g.pb;
}

// ---------------------------------------------------------------- the writer filter

bool RoomService::isHostUid(const std::string& uid, const Json& table) const {
  return !uid.empty() && seatUid(table, config_.hostSeat) == uid;
}

// Checks one key's value by form alone, whoever wrote it, and gives the value to store, which may
// be a rebuilt one. None means the change is dropped. `next` is the table being assembled, so a
// rule accepted earlier in the same change is already visible in it.
std::optional<Json> RoomService::checkValue(const std::string& key, const Json& v, const Json& next) const {
  const auto known = [&](const std::string& kind, const Json& code) {
    if (!code.is_string() || !bareCode(code.get<std::string>())) return false;
    // The hook sees a code only after bareCode has passed it; with no hook, a well-formed code
    // counts as known.
    return !hooks_.knownCode || hooks_.knownCode(kind, code.get<std::string>());
  };
  if (key == "host" || key == "pa" || key == "pb") {
    if (!v.is_object()) return std::nullopt;
    const Json uid = v.value("uid", Json());
    if (!uid.is_string() || uid.get_ref<const std::string&>().empty() || uid.get_ref<const std::string&>().size() > kUidBytes)
      return std::nullopt;
    Json fbid = v.value("fbid", Json(""));
    if (const auto n = whole(fbid); n && *n >= 0) fbid = std::to_string(*n);
    if (!fbid.is_string() || !digits(fbid.get<std::string>())) return std::nullopt;
    const std::string name = eng::utf8::sub(withoutControls(text(v.value("name", Json("")))), 1, kNameChars);
    const Json avatar = v.value("avatar", Json());
    // The entry is built anew from four fields, so anything else a writer put into it does not
    // reach the record. An unknown avatar falls back to "user_1" rather than costing the writer
    // the seat.
    return Json{{"uid", uid}, {"fbid", fbid}, {"name", name}, {"avatar", known("avatar", avatar) ? avatar : Json("user_1")}};
  }
  if (key == "rule") {
    if (!v.is_object()) return std::nullopt;
    Json rule = Json::object();  // the known fields only
    // An unlisted field is left out quietly, but a bad value in a listed one refuses the whole
    // rule, so a rule is never taken half. A time of 60 passes and 61 does not.
    for (const auto& [field, value] : v.items()) {
      if (field == "time" || field == "round" || field == "music" || field == "room" || field == "stage" ||
          field == "qdb" || field == "privacy")
        rule[field] = value;
      if (field == "time") {
        const auto n = whole(value);
        if (!n || *n < 1 || *n > 60) return std::nullopt;
      } else if (field == "round") {
        const auto n = whole(value);
        if (!n || *n < 1 || *n > 30) return std::nullopt;
      } else if (field == "music" || field == "room" || field == "stage" || field == "qdb") {
        if (!known(field, value)) return std::nullopt;
      } else if (field == "privacy") {
        if (!textUpTo(value, 16)) return std::nullopt;
      }
    }
    return rule;
  }
  if (key == "q") {
    // The replace handler matters: a plain dump throws on invalid UTF-8, while here such bytes are
    // substituted and the size can still be measured.
    if (!v.is_object() || v.dump(-1, ' ', false, Json::error_handler_t::replace).size() > kQuestionBytes)
      return std::nullopt;
    const Json o = v.value("o", Json());
    if (!o.is_array() || o.size() != 4 ||
        !std::all_of(o.begin(), o.end(), [](const Json& x) { return textUpTo(x, kOptionBytes).has_value(); }))
      return std::nullopt;
    if (v.contains("q") && !textUpTo(v["q"], kQuestionTextBytes)) return std::nullopt;
    for (const char* field : {"c1", "c2"})
      if (v.contains(field) && !textUpTo(v[field], kCategoryBytes)) return std::nullopt;
    for (const char* field : {"id", "c1id", "c2id"})
      if (v.contains(field) && !textUpTo(v[field], kIdBytes) && !wholeIn(v[field], 0)) return std::nullopt;
    if (v.contains("seq")) {
      const Json seq = v["seq"];
      if (!seq.is_array() || seq.size() != 4) return std::nullopt;
      // Four entries, each from 1 to 4, with four distinct values can only be a permutation.
      // [2,1,4,3] passes; [1,2,2,4] leaves three values in the set and is refused.
      std::set<long long> seen;
      for (const Json& x : seq) {
        const auto n = whole(x);
        if (!n || *n < 1 || *n > 4) return std::nullopt;
        seen.insert(*n);
      }
      if (seen.size() != 4) return std::nullopt;
    }
    if (v.contains("p") && !v["p"].is_null()) {
      const Json p = v["p"];
      if (!p.is_string() || (!p.get_ref<const std::string&>().empty() && !bareFileName(p.get<std::string>())))
        return std::nullopt;
    }
    return v;
  }
  if (key == "aa" || key == "ab") {
    if (!v.is_array() || v.size() > 64) return std::nullopt;
    // Ticks are bounded by the rule in `next`, or by the local record's time if the table has
    // none. With a time of 20, a tick of 21 still passes and 22 refuses the whole list. A null
    // entry marks a round without an answer and is skipped.
    int time = game().rule.time;
    const auto rule = next.find("rule");
    if (rule != next.end() && rule->is_object())
      if (const auto t = whole(rule->value("time", Json()))) time = static_cast<int>(*t);
    for (const Json& e : v) {
      if (e.is_null()) continue;
      if (!e.is_array() || e.size() != 2) return std::nullopt;
      const auto code = whole(e[0]), tick = whole(e[1]);
      if (!code || *code < 0 || *code > 4 || !tick || *tick < 0 || *tick > time + 1) return std::nullopt;
    }
    return v;
  }
  if (key == "stepNo") {
    // on_room_info_changed and on_game_step_changed read stepNo as a double and cast it to int
    // without asking again; this check is what keeps that cast in range.
    if (!wholeIn(v, 0)) return std::nullopt;
    return v;
  }
  if (key == "stepAction") {
    if (!v.is_string() || !kStepActions.count(v.get<std::string>())) return std::nullopt;
    return v;
  }
  if (key == "roundNow") {
    const auto n = whole(v);
    // One more than the 30 rounds a rule may have, because a round number past the last round is
    // how the end of a match is written.
    if (!n || *n < 0 || *n > 31) return std::nullopt;
    return v;
  }
  if (key == "prize" || key == "giveup" || key == "noresponse") {
    if (!v.is_string() || v.get_ref<const std::string&>().size() > 256) return std::nullopt;
    return v;
  }
  if (key == "host_rematch" || key == "pa_rematch" || key == "pb_rematch") {
    if (!wholeIn(v, std::numeric_limits<int>::min())) return std::nullopt;
    return v;
  }
  return std::nullopt;  // no other key is part of a room
}

// Decides whether `w` may make this change; a null `v` means the key is removed. Rights come from
// `prev`, the table before the change, so a writer cannot seat itself and use that seat's rights
// in the same write. A key without a branch here is refused.
bool RoomService::mayWrite(const std::string& w, const std::string& key, const Json* v, const Json& prev,
                           const Json& table, const Json& locks) const {
  const bool host = isHostUid(w, prev);
  const std::string seatHeld = seatOfUid(prev, w);
  const auto lockedByWriter = [&](const char* k) {
    return locks.is_object() && locks.contains(k) && text(locks[k]) == w;
  };
  // The host's game-start write: the step raised to "game_start".
  const auto gameStart = [&] {
    const auto before = prev.find("stepNo");
    const auto after = table.find("stepNo");
    // The number must really grow: from 4 to 5 counts, 5 to 5 does not. A table that had no usable
    // stepNo before counts as lower than any number.
    return host && text(table.value("stepAction", Json())) == "game_start" && after != table.end() &&
           after->is_number() &&
           (before == prev.end() || !before->is_number() || after->get<double>() > before->get<double>());
  };
  // A seat is claimed by lock, free or held by the writer before (the service refuses a lock that
  // another user holds), and not while the table names the writer in another seat: one seat each.
  const auto claim = [&](const std::string& k) {
    const std::string held = seatUid(prev, k);
    const bool elsewhere = std::any_of(std::begin(kSeatKeys), std::end(kSeatKeys), [&](const char* other) {
      return other != k && (config_.hostKey || std::string(other) != "host") && seatUid(table, other) == w;
    });
    // Reads through `v`, so the seat branches deal with a removal before they call this.
    return text(v->value("uid", Json())) == w && lockedByWriter(k.c_str()) && (held.empty() || held == w) && !elsewhere;
  };
  if (key == "host") {
    if (!config_.hostKey) return false;
    if (!v) return seatUid(prev, "host") == w;
    return claim("host") && (owner_.empty() || owner_ == w);
  }
  if (key == "pa" || key == "pb") {
    // A seat is freed by its holder or by the host; nobody else can push a player out.
    if (!v) return seatUid(prev, key) == w || host;
    // A seat that makes its holder the host is the owner's only.
    return claim(key) && (key != config_.hostSeat || owner_.empty() || owner_ == w);
  }
  if (key == "rule" || key == "stepNo" || key == "stepAction" || key == "roundNow" || key == "q") return host;
  if (key == "host_rematch") return host && (config_.hostKey || !v);  // without a host seat only removed
  if (key == "aa" || key == "ab") {
    if (!v) return false;
    if (seatUid(prev, key == "aa" ? "pa" : "pb") == w) return true;
    // The host may only reset a list to empty. Filling it is left to the player in the seat, and
    // removing the key outright is refused for everybody above.
    return host && v->is_array() && v->empty();
  }
  if (key == "giveup") {
    if (!v) return gameStart();
    // A give-up can name only its own writer, who must hold a seat and the lock; nobody can give
    // up in another's name.
    return text(*v) == w && (host || !seatHeld.empty()) && lockedByWriter("giveup");
  }
  if (key == "noresponse") {
    if (!v) return gameStart();
    const std::string side = text(*v);
    // The named side has to be "both" or the uid of a current seat holder. The empty test comes
    // first because a free seat also reads as "", and an empty side would otherwise match it.
    const bool sideOk = side == "both" || (!side.empty() && (side == seatUid(prev, "pa") || side == seatUid(prev, "pb") ||
                                                             side == seatUid(prev, config_.hostSeat)));
    // The giveup in the same table must already name this writer, so this key is tied to the end
    // claim it belongs to.
    return sideOk && (host || !seatHeld.empty()) && text(table.value("giveup", Json())) == w && lockedByWriter("noresponse");
  }
  if (key == "pa_rematch" || key == "pb_rematch") {
    if (!v) return host;
    return seatUid(prev, key.substr(0, 2)) == w;
  }
  if (key == "prize") {
    const bool member = host || !seatHeld.empty();
    const std::string old = text(prev.value("prize", Json()));
    // A prize reads as the sponsor's uid, a colon and the chest claim. For an old value starting
    // with "u7:", the colon is at 2 and the first two characters are compared with the writer, so
    // "u7" may still clear it after losing its seat.
    const auto colon = old.find(':');
    const bool sponsor = colon != std::string::npos && old.substr(0, colon) == w;
    if (!v || text(*v).empty()) return v && !v->is_string() ? false : member || sponsor;
    const std::string prize = text(*v);
    // For the writer "u7" the text must be longer than 3, start with "u7" and have the colon at
    // index 2; the rest goes to isChestClaim. A seated user can thus pledge only under its own
    // uid.
    return member && prize.size() > w.size() + 1 && prize.compare(0, w.size(), w) == 0 && prize[w.size()] == ':' &&
           eng::rooms::isChestClaim(std::string_view(prize).substr(w.size() + 1)) && lockedByWriter("prize");
  }
  return false;
}

// Merges one event into accepted_ and returns it. A refused change leaves that key as it was while
// the other keys still go through, so one bad field does not block the rest. The result is a
// reference to the member and changes with the next call.
const Json& RoomService::filter(const Json& event) {
  if (!event.is_object()) return accepted_;  // not a change at all
  const std::string rid = text(event.value("rid", Json()));
  // Another room's id throws away the table of the old room, so none of its seats can lend rights
  // in the new one. An event without an id stays with the current room.
  if (!seeded_ || (!rid.empty() && rid != acceptedRid_)) {
    accepted_ = Json::object();
    seeded_ = false;
    if (!rid.empty()) acceptedRid_ = rid;
  }
  static const Json none = Json::object();
  const auto data = event.find("data");
  if (data == event.end() || !data->is_object()) return accepted_;
  const Json& table = *data;
  const auto owner = event.find("owner");
  // The first table of a room and a fetched one are the service's own.
  const std::optional<std::string> writer =
      seeded_ && owner != event.end() && owner->is_string() ? std::optional<std::string>(owner->get<std::string>())
                                                             : std::nullopt;
  const auto lock = event.find("lock");
  const Json& locks = lock != event.end() ? *lock : none;
  const Json& prev = accepted_;  // replaced only at the end
  Json next = prev;
  std::vector<std::string> keys;
  if (table.contains("rule")) keys.push_back("rule");  // first: the answers' ticks depend on it
  for (const auto& [k, v] : table.items())
    if (k != "rule") keys.push_back(k);
  // A key the accepted table has and the event lacks is a removal, and needs the writer's right
  // like any other change.
  for (const auto& [k, v] : prev.items())
    if (!table.contains(k)) keys.push_back(k);
  for (const std::string& key : keys) {
    const auto in = table.find(key);
    const auto was = prev.find(key);
    // An event carries the whole table, not just what was altered. Skipping equal values keeps a
    // writer from needing rights to keys it merely passed along.
    if (in != table.end() && was != prev.end() && *in == *was) continue;
    if (in != table.end()) {
      const std::optional<Json> value = checkValue(key, *in, next);
      if (!value) continue;
      if (writer && !mayWrite(*writer, key, &*value, prev, table, locks)) continue;
      next[key] = *value;
    } else {
      if (writer && !mayWrite(*writer, key, nullptr, prev, table, locks)) continue;
      next.erase(key);
    }
  }
  // Swapped in at the end, so all keys of one event were judged against the same earlier table
  // regardless of their order.
  accepted_.swap(next);
  seeded_ = true;
  return accepted_;
}

// Messages with no named sender are dropped. A kick needs the host, a chat line needs the seat pa
// or pb, a "barr" is open to anyone in the room, and other actions are refused.
bool RoomService::mayReceive(const std::string& action, const std::string& sender) const {
  if (sender.empty()) return false;
  if (action == "kick") return isHostUid(sender, accepted_);
  if (action == "chat") return !seatOfUid(accepted_, sender).empty();
  return action == "barr";
}

// ---------------------------------------------------------------- property changes

void RoomService::onHostVanished(bool&) {
  const GameRecord& g = game();
  // During a running match nothing is freed here, so the host stays in the record.
  if (g.state == "lobby" || g.state == "fin") {
    engine().removePlayer({.host = true});
    queue(Json{{"action", "user_exit_game"}, {"role", "host"}});
  }
}

// False lets the common steps go on; true tells on_game_step_changed that the mode has dealt with
// the step.
bool RoomService::onModeStep(const std::string&, const Json&) { return false; }

void RoomService::onSeated(const std::string&, const Json&) {}

void RoomService::afterRecovery() {}

// Brings one seat's answers from the room into the record, or sends them back if the room holds
// fewer. With 2 local entries, 4 in the room and room round 3, rounds 1 to 3 are considered and
// the fourth entry is ignored for now.
void RoomService::mergeAnswers(const Json& T, const std::string& seatKey, const std::string& list) {
  GameRecord& g = game();
  AnswerList& mine = list == "aa" ? g.aa : g.ab;
  const AnswerList theirs = answerListFromJson(T.value(list, Json::array()));
  const std::shared_ptr<PlayerRecord> p = seatKey == "pa" ? g.pa : g.pb;
  if (theirs.size() > mine.size() && (p || seatKey == "pa")) {  // `ab` only while pb is seated
    // Append-only: what the record holds stays; new entries only up to the room's current round.
    const int roomRound = roundOf(T, "roundNow").value_or(0);
    // Taken before the loop fills the gaps: the answer is announced only when this very change
    // brought it, so a repeated table does not announce it twice.
    const bool hadNow = answerAt(mine, roomRound).has_value();
    for (int r = 1; r <= static_cast<int>(theirs.size()) && r <= roomRound; ++r)
      if (!answerAt(mine, r) && answerAt(theirs, r)) setAnswerAt(mine, r, *answerAt(theirs, r));
    const auto now = answerAt(mine, roomRound);
    if (g.state != "fin" && p && now && !hadNow && roomRound == g.roundNow)
      queue(Json{{"action", "answer"}, {"uid", p->uid}, {"answer", now->code}, {"time", now->tick}, {"round", roomRound}});
  } else if (theirs.size() < mine.size()) {
    // At "game_start" a shorter list is expected, since the host empties the lists for a new
    // match; writing the old answers back would undo that.
    if (g.state && g.state != "fin" && g.state != "game_start") writeBack(seatKey, list);
  }
}

void RoomService::writeBack(const std::string& seatKey, const std::string& list) {
  GameRecord& g = game();
  // Only the own seat's list goes back to the room: nobody else may write it.
  if (g.role != seatKey) return;
  AnswerList merged = list == "aa" ? g.aa : g.ab;
  // Gaps are filled from the user's own list `au`; entries the merged list already has are not
  // overwritten.
  for (int r = 1; r <= static_cast<int>(g.au.size()); ++r)
    if (!answerAt(merged, r) && answerAt(g.au, r)) setAnswerAt(merged, r, *answerAt(g.au, r));
  NET().setRoomInfo(Json{{list, answerListToJson(merged)}});
}

void RoomService::on_room_info_changed(const Json& event) {
  if (!event.is_object()) return;
  // The accepted table; nothing below waits, so it stays as it is while the checks run.
  const Json& T = filter(event);
  GameRecord& g = game();
  bool step = false;
  // 1-5: seats filled or changed.
  if (config_.hostKey && !g.host && T.contains("host")) {
    seat("host", T["host"]);
    queue(Json{{"action", "user_enter_game"}, {"role", "host"}}, true);
  }
  for (const char* key : {"pa", "pb"}) {
    const std::shared_ptr<PlayerRecord> held = std::string(key) == "pa" ? g.pa : g.pb;
    if (!T.contains(key)) continue;
    if (!held) {
      seat(key, T[key]);
      queue(Json{{"action", "user_enter_game"}, {"role", key}}, true);
      onSeated(key, T[key]);
    } else if (held->uid != seatUid(T, key)) {
      seat(key, T[key]);
      queue(Json{{"action", "user_enter_game"}, {"role", key}});
      onSeated(key, T[key]);
    }
  }
  // 6-8: seats freed.
  if (config_.hostKey && g.host && !T.contains("host")) onHostVanished(step);
  for (const char* key : {"pa", "pb"}) {
    const bool held = std::string(key) == "pa" ? g.pa != nullptr : g.pb != nullptr;
    if (held && !T.contains(key)) {
      // Where the mode's host seat is a player seat, freeing it removes the host as well.
      engine().removePlayer(
          {.pa = std::string(key) == "pa", .pb = std::string(key) == "pb", .host = key == config_.hostSeat});
      queue(Json{{"action", "user_exit_game"}, {"role", key}});
    }
  }
  // 9-12: answer lists.
  mergeAnswers(T, "pa", "aa");
  mergeAnswers(T, "pb", "ab");
  // 13-15: rematch flags.
  for (const char* role : {"host", "pa", "pb"}) {
    if (!config_.hostKey && std::string(role) == "host") continue;
    const std::string key = std::string(role) + "_rematch";
    // A flag goes from unset to set here, once per record; a key missing from the table does not
    // clear it.
    std::optional<int>& flag = key == "host_rematch" ? g.host_rematch : key == "pa_rematch" ? g.pa_rematch : g.pb_rematch;
    if (T.contains(key) && !flag) {
      // The dereference relies on checkValue having let only whole numbers within int into the
      // accepted table.
      flag = static_cast<int>(*whole(T[key]));
      queue(Json{{"action", "rematch"}, {"role", role}});
    }
  }
  // 16: the rule, for everybody but the host.
  if (!g.isHost && T.contains("rule") && T["rule"].is_object()) {
    const Json& rule = T["rule"];
    // Copied before the merge below, so it can serve as the old rule in the command.
    Json local = g.rule.toJson();
    bool differs = false;
    for (const char* f : kRuleFields)
      if (rule.contains(f) && rule[f] != local.value(f, Json())) differs = true;
    if (differs) {
      Json patch = Json::object();
      for (const char* f : {"privacy", "music", "time", "round", "room"})
        if (rule.contains(f)) patch[f] = rule[f];
      g.rule.merge(patch);
      if (rule.contains("room")) {
        Json row = hooks_.roomRow ? hooks_.roomRow(text(rule["room"])) : Json();
        // A code without a row falls back to the "tutor" row, so the record is not left with the
        // room of the previous rule.
        if (row.is_null() && hooks_.roomRow) row = hooks_.roomRow("tutor");
        g.room = row;
      }
      queue(Json{{"action", "rule_changed"}, {"old", local}, {"new", rule}});
    }
  }
  // 17: the prize; an absent one differs from "".
  if (!T.contains("prize") || text(T["prize"]) != g.prize) {
    const std::string old = g.prize;
    const Json now = T.value("prize", Json());
    g.prize = text(now);
    queue(Json{{"action", "prize_changed"}, {"old", old}, {"new", now}});
  }
  // 18-20: the step.
  if (T.contains("giveup") && !g.giveup) step = true;
  if (T.contains("stepNo") && T["stepNo"].get<double>() > g.stepNo) step = true;  // the step only grows
  // Runs last, when seats, answers and rule are already merged, because the step logic compares
  // rounds with the rule and may replace the whole record.
  if (step) on_game_step_changed(T);
}

void RoomService::on_game_step_changed(const Json& T) {
  GameRecord& g = game();
  // Saved before stepAction is overwritten; the game-start branch needs the earlier action to tell
  // whether the last match had ended.
  const std::optional<std::string> before = g.stepAction;
  // 1.
  if (T.contains("stepNo")) g.stepNo = static_cast<int>(T["stepNo"].get<double>());
  const std::string action = text(T.value("stepAction", Json()));
  if (T.contains("stepAction")) g.stepAction = action;
  const std::optional<int> roomRound = roundOf(T, "roundNow");
  // 2. The question of the room's round, when the record lacks it.
  if (T.contains("q") && roomRound && *roomRound >= 1 && *roomRound <= g.rule.round && g.quiz.is_array()) {
    // Rounds count from 1 and the quiz list from 0, so round 3 goes to index 2. Missing places
    // before it are padded with null, and a question already present is kept.
    const std::size_t i = static_cast<std::size_t>(*roomRound - 1);
    if (g.quiz.size() <= i || g.quiz[i].is_null()) {
      while (g.quiz.size() <= i) g.quiz.push_back(nullptr);
      g.quiz[i] = T["q"];
    }
  }
  // 3. Give-up.
  if (T.contains("giveup") && !g.giveup) {
    // Ends the step here: once somebody has given up, a round start in the same table must not be
    // queued after the "fin".
    g.giveup = text(T["giveup"]);
    if (T.contains("noresponse")) g.noresponse = text(T["noresponse"]);
    else g.noresponse.reset();
    queue(Json{{"action", "fin"}});
    return;
  }
  // 4. The mode's own steps.
  if (onModeStep(action, T)) return;
  // 5. A round or the end.
  if (action == "round_start" || action == "fin") {
    // The round before this change, kept so that a jump to a later round shows even while the
    // state is still "round_start". With 10 rounds in the rule, round 10 starts a round and round
    // 11 ends the match.
    const int running = g.roundNow;
    g.roundNow = roomRound.value_or(g.roundNow);
    if (g.roundNow <= g.rule.round) {
      // A later round than the running one is always queued; the same round only once.
      if (g.state != "round_start" || g.roundNow > running)
        queue(Json{{"action", "round_start"}, {"round", g.roundNow}}, true);
    } else if (g.state != "fin") {
      queue(Json{{"action", "fin"}});
    }
    return;
  }
  // 6. A game start, taken only once the match before it has ended.
  if (action == "game_start" && g.state != "game_start") {
    const bool ended = !before || *before == "lobby" || *before == "fin" || g.giveup.has_value();
    if (!ended) return;
    const int stepNo = g.stepNo;  // `g` is gone once a rematch made the new record
    // The host is left out, having made its own rematch before writing the step; the others follow
    // once both players have asked.
    if (!g.isHost && g.pa_rematch && g.pb_rematch) engine().initRematch();
    GameRecord& r = game();  // after a rematch, the new record
    // Carried over to the new record, so that the same table arriving again does not look like a
    // further step.
    r.stepNo = stepNo;
    // The room's rule is the new match's: a rematch's own pick of the next music would differ from
    // the one the host wrote.
    if (!r.isHost && T.contains("rule") && T["rule"].is_object()) {
      Json patch = Json::object();
      for (const char* f : {"privacy", "music", "time", "round", "room"})
        if (T["rule"].contains(f)) patch[f] = T["rule"][f];
      r.rule.merge(patch);
    }
    r.stepAction = action;
    if (T.contains("q") && r.quiz.is_array()) {
      if (r.quiz.empty()) r.quiz.push_back(nullptr);
      r.quiz[0] = T["q"];
    }
    startFresh(r);
    queue(Json{{"action", "game_start"}}, true);
  }
}

// ---------------------------------------------------------------- messages, counters

void RoomService::on_cmd_received(const Json& event) {
  // The type checks come before the reads because Json's value() throws on anything that is not an
  // object.
  if (!event.is_object()) return;
  Json m = event.value("data", Json());
  if (!m.is_object() || !m.value("action", Json()).is_string()) return;
  const std::string action = m["action"];
  const std::string sender = text(m.value("_from", Json()));
  if (!mayReceive(action, sender)) return;
  std::optional<Json> clean = cleanMessage(action, std::move(m));
  if (!clean) return;
  m = std::move(*clean);
  m.erase("_from");
  // Set after cleaning, so it replaces any uid the message itself carried, and the screens show
  // the sender the service reported.
  m["uid"] = sender;  // the sender the service names
  if (action == "barr") {
    queue(std::move(m));
  } else if (action == "chat") {
    if (sender == ownUid()) return;  // the sender shows its own line
    queue(std::move(m));
  } else if (action == "kick") {
    const GameRecord& g = game();
    // cleanMessage has refused a kick with an empty `who`, so a client without a uid does not take
    // itself for the target.
    if (text(m.value("who", Json())) == ownUid() && hooks_.banInvite && g.iid) hooks_.banInvite(*g.iid);
    m["action"] = "kick_by_host";
    queue(std::move(m), true);
  }
}

void RoomService::on_user_join_room() {
  ++game().onlineUser;
  queue(Json{{"action", "update_online_user"}});
}

void RoomService::on_user_leave_room() {
  --game().onlineUser;
  queue(Json{{"action", "update_online_user"}});
}

// ---------------------------------------------------------------- leaving and recovery

void RoomService::on_self_exit_game() {
  GameRecord& g = game();
  // The audience holds no key in the room and has nothing to remove.
  if (g.role != "host" && g.role != "pa" && g.role != "pb") return;
  const std::string key = *g.role;
  bool sponsor = false;
  // Only a prize equal to the locally mortgaged one can be the user's own pledge; the info lookup
  // then confirms the uid behind it.
  if (hooks_.user && !g.prize.empty() && g.prize == g.prizeMortgage) {
    const Json info = hooks_.user("getOnlinePrizeInfo", Json::array({g.prize}));
    sponsor = info.is_object() && text(info.value("uid", Json())) == ownUid();
  }
  // The pledge comes back only when the clearing write can be made: a write made offline is dropped,
  // and the winner would still draw the chest.
  if (sponsor && (g.state == "lobby" || g.state == "fin") && NET().isConnected()) {
    hooks_.user("returnsOnlinePrize", Json::array({"mortgage"}));
    if (hooks_.saveUser) hooks_.saveUser();
    NET().setRoomInfo(Json{{"prize", ""}}, {key});
    return;
  }
  NET().removeRoomInfo({key});
}

void RoomService::on_resume_timeout() {
  GameRecord& g = game();
  // Read now, not in the callback: by the time the claim is settled the state may have changed,
  // and both halves must agree on which case this is.
  const bool waiting = g.state == "lobby" || g.state == "fin";
  // "fin" referees the marks, so it is queued once the end claim is settled.
  NET().noresponse(ownUid(), [weak = weak_from_this(), waiting] {
    if (const auto self = weak.lock(); self && !waiting) self->queue(Json{{"action", "fin"}});
  });
  if (waiting) {
    if (hooks_.alertTimeout) hooks_.alertTimeout();
    if (hooks_.leaveGame) hooks_.leaveGame();
  }
}

// Ends the match locally when the room cannot be reached again. With giveup already set in the
// record, a giveup that later arrives in the table does not trigger the step a second time.
void RoomService::fail() {
  GameRecord& g = game();
  g.giveup = ownUid();
  g.noresponse = ownUid();
  on_resume_timeout();
}

void RoomService::on_self_recovery() {
  --game().onlineUser;
  // Rejoining comes before fetching the table; an error in either, or a reply without a property
  // table, goes to fail().
  const Json joined = NET().rejoin();
  if (joined.value("isError", false)) return fail();
  const std::optional<Json> info = NET().getRoomInfo(true);
  const Json data = info ? info->value("data", Json()) : Json();
  if (!info || info->value("isError", false) || !data.is_object() || !data.value("propertyTable", Json()).is_object())
    return fail();
  GameRecord& g = game();
  if (data.value("joinedUsersTable", Json()).is_array()) {
    // The fetched user list replaces the running count, which may have missed joins and leaves
    // during the absence.
    g.onlineUser = static_cast<int>(data["joinedUsersTable"].size());
    queue(Json{{"action", "update_online_user"}});
  }
  // Away limit; the pair is cleared once judged, so an earlier absence is not counted again.
  const double now = hooks_.wallClock ? hooks_.wallClock() : 0;
  const double away = awayTime(g, now);
  g.timeSuspend = g.timeResume = 0;
  const bool waiting = g.state == "lobby" || g.state == "fin";
  // Waiting in the lobby or after the end is given more time than a running match. Without the
  // hooks, an absence of 45 is within the 300 allowed there but over the 20 allowed in a match.
  const double limit = waiting ? (hooks_.lobbySuspend ? hooks_.lobbySuspend() : 300)
                               : (hooks_.roomSuspend ? hooks_.roomSuspend() : 20);
  if (away > limit) return on_resume_timeout();
  // Everything missed while away, as one change from the service.
  on_room_info_changed(Json{{"rid", NET().rid}, {"data", data["propertyTable"]}});
  // Fetched again because the change above may have started a rematch and replaced the record `g`
  // referred to.
  GameRecord& r = game();
  // The own answer, when the room lost it.
  if (r.answerNow && (r.role == "pa" || r.role == "pb")) {
    const AnswerList& room = r.role == "pa" ? r.aa : r.ab;
    // Differing lengths show the loss: with 3 own answers and 2 in the seat's list, the current
    // answer is sent again for the running round.
    if (r.au.size() != room.size())
      NET().answer(ownUid(), *r.answerNow, r.roundNow, r.answerTime ? Json(*r.answerTime) : Json(0));
  }
  // The own rematch flag, when the room lost it.
  if (r.state == "fin" && r.role) {
    const std::string key = *r.role + "_rematch";
    const std::optional<int>& flag = key == "host_rematch" ? r.host_rematch : key == "pa_rematch" ? r.pa_rematch : r.pb_rematch;
    // Looks at the fetched table itself, since the question is what the room holds, not what
    // filter accepted.
    if (flag && !data["propertyTable"].contains(key)) NET().rematch();
  }
  afterRecovery();
}

// ---------------------------------------------------------------- the pledge

bool RoomService::pledgePrize(const std::string& prize) {
  if (!hooks_.user) return false;
  // Returns an earlier pledge first, so that two chests are not held at the same time.
  hooks_.user("returnsOnlinePrize", Json::array({"mortgage"}));
  hooks_.user("removeOnlinePrize", Json::array({prize}));
  if (hooks_.saveUser) hooks_.saveUser();
  // Marked while the claim is asked: a foreign prize seen meanwhile must not give this chest back.
  std::optional<PledgeClaims::Hold> asking(std::in_place);
  const Json claimed = NET().lock(Json{{"prize", prize}});
  asking.reset();
  // A reply that does not say whether it failed counts as failed, so the chest is returned rather
  // than left pledged without a confirmed claim.
  if (claimed.value("isError", true)) {
    // Another pledge won the room's lock: the chest comes back.
    hooks_.user("returnsOnlinePrize", Json::array({"mortgage"}));
    if (hooks_.saveUser) hooks_.saveUser();
    return false;
  }
  // Noted before the lock is released, so the mark is in place when the room's echo of this prize
  // comes in.
  pledgeClaims().awaitEcho = prize;
  NET().unlock({"prize"});
  return true;
}

}  // namespace morvane::match
