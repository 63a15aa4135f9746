/*
 * Fetches what a match is played with: questions, logos and, for some modes, the opponent. getQuiz
 * merges the options into the match rule, picks one of three fetches and writes the outcome into
 * the match record. A stage fetch first draws question ids from a local jar of unused ones and
 * sends them along. Replies are checked and cut to known shapes before their parts enter the
 * record. Requests and downloads share one HTTP slot and wait in turn, so replies are copied out
 * of it, and a guard frees it if the task is stopped during a wait.
 */
#include "src/ext/_SESSION/session_quiz.hpp"

#include <algorithm>
#include <cmath>

#include "engine/text/utf8.hpp"
#include "lib/_APP.hpp"
#include "lib/_HTTP.hpp"
#include "lib/cowork.hpp"
#include "lib/fileSystem.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/data/avatar.hpp"
#include "src/data/c1.hpp"
#include "src/data/skill.hpp"
#include "src/ext/_LIVE_CONFIG.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ext/_USER/user_server.hpp"

namespace morvane {

namespace {

constexpr const char* kTag = "_SESSION";
// The bank used when neither the options nor the rule name one.
constexpr const char* kDefaultBank = "zh_tw_2";
// cleanOption removes these eight bytes only as a whole group; a shorter run stays in the text.
constexpr const char* kNbsp4 = "\xC2\xA0\xC2\xA0\xC2\xA0\xC2\xA0";
// A limit in bytes: a longer uid is refused, not cut, while names are cut by whole characters.
constexpr std::size_t kMaxUidBytes = 32;
constexpr std::size_t kMaxNameChars = 32;

// The code becomes part of a file name unchanged; loadJar tests it with isBankCode before it gets
// here.
std::string jarFile(const std::string& qdb) { return "jar-" + qdb + ".es"; }

// A failure record: the format failure of a reply that cannot be used.
HttpEvent formatFailure(HttpEvent e = {}) {
  // invalidReply sets the flags and the texts, and only the code is replaced, so the player sees
  // the same message with another error code.
  e = invalidReply(std::move(e));
  e.error = "json_is_nil";
  return e;
}

// A fetch for a bank whose code cannot become a file name or URL.
HttpEvent bankFailure() {
  HttpEvent e = formatFailure();
  e.error = "qdb_is_invalid";
  return e;
}

const Json* replyData(const HttpEvent& e) {
  if (!e.json || !e.json->is_object()) return nullptr;
  const auto it = e.json->find("data");
  return it == e.json->end() ? nullptr : &*it;
}

// Borrows from the record instead of copying, so the pointer is valid while the record is not
// changed. Null means no such key or no object.
const Json* member(const Json& record, const char* key) {
  if (!record.is_object()) return nullptr;
  const auto it = record.find(key);
  return it == record.end() ? nullptr : &*it;
}

// A list option as the text the server takes: its elements joined with ",".
std::string joinedText(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) return numberToText(v.get<double>());
  if (!v.is_array()) return {};
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (i) out += ",";
    // Calls itself for each element, so nested lists are flattened: ["1",["2","3"]] gives "1,2,3".
    // An element of another type adds empty text but keeps its comma.
    out += joinedText(v[i]);
  }
  return out;
}

std::optional<double> wholeNonNegative(const Json& v) {
  const auto n = toNumber(v);
  // The finite test is needed because infinity equals its own floor. 0 and 3 pass; -1 and 2.5 do
  // not.
  if (!n || !std::isfinite(*n) || std::floor(*n) != *n || *n < 0) return std::nullopt;
  return n;
}

// The HTTP slot is freed when the fetch's task unwinds in the middle of a wait (a cancelled
// matchmaking stops its command thread there): the abandoned request must not keep the slot busy.
class SlotRelease {
 public:
  // Looks at the slot before the fetch starts, and takes responsibility only for one that exists
  // and is idle. Without a loaded "_HTTP" there is nothing to watch and the destructor does
  // nothing.
  SlotRelease() {
    const std::any* v = globals().peek("_HTTP");
    const auto* held = v ? std::any_cast<std::shared_ptr<HttpSlot>>(v) : nullptr;
    if (held) slot_ = *held;
    const auto slot = slot_.lock();
    armed_ = slot && !slot->isWaiting;  // a slot busy already is someone else's
  }
  ~SlotRelease() {
    const auto slot = slot_.lock();
    // After a normal end the slot is no longer waiting, so cancel() runs only when a wait was cut
    // short.
    if (!armed_ || !slot || !slot->isWaiting) return;
    // A download's handle is in its start record; a request's is the slot's own.
    slot->cancel(slot->lastNetworkHandle != 0 ? slot->lastNetworkHandle : slot->event.handle);
  }
  // A copy would run the destructor's release a second time, so copying is ruled out.
  SlotRelease(const SlotRelease&) = delete;
  SlotRelease& operator=(const SlotRelease&) = delete;

 private:
  // Weak, so the guard never keeps the slot alive by itself.
  std::weak_ptr<HttpSlot> slot_;
  bool armed_ = false;
};

// Returned by value for a reason: stageFetch still reads the reply after downloadQuizLogo has used
// the same slot for its downloads.
HttpEvent postQuiz(Json fields) {
  HttpSlot& slot = HTTP();
  slot.request({.url = APP().url.api + "quiz/", .method = "POST", .data = std::move(fields), .json = true});
  WAIT(slot);
  return slot.event;
}

// ---------------------------------------------------------------- reply checks

bool isQuestion(const Json& q) {
  const Json* text = member(q, "q");
  const Json* options = member(q, "o");
  // Exactly four options are required and all must be texts; an empty text passes.
  if (!text || !text->is_string() || !options || !options->is_array() || options->size() != 4) return false;
  return std::all_of(options->begin(), options->end(), [](const Json& o) { return o.is_string(); });
}

// A question list a match can be played with: at least one question, each with its text and four
// option texts.
bool isQuizList(const Json* list) {
  // The empty test matters because all_of is true for an empty list.
  return list && list->is_array() && !list->empty() && std::all_of(list->begin(), list->end(), isQuestion);
}

// A reply's rule may name the bank of the next fetches: only a usable code.
bool isUsableRule(const Json* rule) {
  // A reply need not carry a rule, and a rule need not name a bank; both cases pass. Only a bank
  // given as text is tested.
  if (!rule) return true;
  const Json* qdb = member(*rule, "qdb");
  return !qdb || !qdb->is_string() || isBankCode(qdb->get_ref<const std::string&>());
}

// The parts of a reply's data that the fetches read.
struct ReplyParts {
  // All four point into the event's json, so the event must outlive them. Once storeQuiz has moved
  // the list out, quiz must not be read for it again, while the others stay usable.
  const Json* data = nullptr;
  const Json* p2 = nullptr;
  const Json* quiz = nullptr;
  const Json* rule = nullptr;
};

// The reply's parts, or nothing when one that the fetch needs cannot be used: the question list,
// the opponent when asked for, and a rule naming no bank that could leave its folder.
std::optional<ReplyParts> usableReply(const HttpEvent& e, bool withOpponent) {
  ReplyParts r;
  r.data = replyData(e);
  if (!r.data) return std::nullopt;
  r.p2 = member(*r.data, "p2");
  r.quiz = member(*r.data, "quiz");
  r.rule = member(*r.data, "rule");
  // When no opponent was asked for, p2 may be null here, so such a caller must not follow it.
  if ((withOpponent && (!r.p2 || !r.p2->is_object())) || !isQuizList(r.quiz) || !isUsableRule(r.rule))
    return std::nullopt;
  return r;
}

// The rule with the reply's merged in, when the reply has a question for each of its rounds; the
// tutorial and question-set fetches do not recount them, so a short list would leave rounds
// without a question.
std::optional<MatchRule> ruleForEveryRound(const MatchRule& rule, const ReplyParts& reply) {
  // Works on a copy, so a refused reply leaves the match rule as it was. With 5 rounds in the
  // merged rule, 4 questions give nothing and 6 are accepted.
  MatchRule merged = rule;
  if (reply.rule) merged.merge(*reply.rule);
  if (static_cast<int>(reply.quiz->size()) < merged.round) return std::nullopt;
  return merged;
}

// ---------------------------------------------------------------- the opponent from a reply

std::optional<std::string> replyUid(const Json& p2) {
  // An unusable uid gives nothing, which lets the caller keep the seated one or use a placeholder.
  const Json* v = member(p2, "uid");
  if (!v || !v->is_string() || v->get_ref<const std::string&>().empty() ||
      v->get_ref<const std::string&>().size() > kMaxUidBytes)
    return std::nullopt;
  return v->get<std::string>();
}

std::optional<std::string> replyText(const Json& p2, const char* key) {
  const Json* v = member(p2, key);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

// The name without control characters, cut to kMaxNameChars characters.
std::optional<std::string> replyName(const Json& p2) {
  const auto text = replyText(p2, "name");
  if (!text) return std::nullopt;
  std::vector<char32_t> kept;
  // Counts code points and not bytes, so a multi-byte character is never split. Control characters
  // are skipped before the length test and do not use up the 32 places.
  for (const char32_t cp : eng::utf8::codepoints(*text)) {
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) continue;
    if (kept.size() == kMaxNameChars) break;
    kept.push_back(cp);
  }
  return eng::utf8::encode(kept);
}

std::optional<std::string> replyAvatar(DS& ds, const Json& p2) {
  const auto code = replyText(p2, "avatar");
  // Only codes found in the avatar table are accepted; for others the caller keeps or chooses a
  // local avatar.
  if (!code || !data::findAvatar(ds, *code)) return std::nullopt;
  return code;
}

// Skill levels by subject id: keys that are subject ids, levels that are whole; other entries are dropped.
std::map<int, double> replySkill(DS& ds, const Json& p2) {
  std::map<int, double> out;
  const Json* skill = member(p2, "skill");
  if (!skill || !skill->is_object()) return out;
  // Subject ids run from 1 to the number of skill rows, so this is the upper bound for the keys
  // below: with 6 rows, "6" is kept while "0", "7" and "2.5" are dropped.
  const double subjects = static_cast<double>(data::skills(ds).size());
  for (auto it = skill->begin(); it != skill->end(); ++it) {
    const auto id = parseDecimal(it.key());
    const auto level = wholeNonNegative(it.value());
    if (!id || std::floor(*id) != *id || *id < 1 || *id > subjects || !level) continue;
    out[static_cast<int>(*id)] = *level;
  }
  return out;
}

// A line the screens can say: a text, or three texts (win, draw, lose).
bool isLine(const Json& line) {
  if (line.is_string()) return true;
  return line.is_array() && line.size() == 3 &&
         std::all_of(line.begin(), line.end(), [](const Json& t) { return t.is_string(); });
}

// A replay that fits the match: at most `rounds` entries, each with a code 0..4 and a whole tick
// 0..time + 1 (else the round has no entry), chat entries [tick, line] with a usable line, and closing
// scripts of [delay, line] entries.
ReplayRecord checkedReplay(const Json& replay, int rounds, int time) {
  Json room = Json::array();
  if (const Json* list = member(replay, "room"); list && list->is_array()) {
    for (const Json& e : *list) {
      // Entries beyond the last round are not read, so a long replay cannot grow the record.
      if (static_cast<int>(room.size()) == rounds) break;
      const bool pair = e.is_array() && e.size() >= 2;
      // -1 stands for an unusable code or tick, so the range test below also catches entries of
      // the wrong shape. With a time of 20, ticks 0 to 21 pass and 22 does not.
      const double code = pair ? wholeNonNegative(e[0]).value_or(-1) : -1;
      const double tick = pair ? wholeNonNegative(e[1]).value_or(-1) : -1;
      if (code < 0 || code > 4 || tick < 0 || tick > time + 1) {
        // A null holds the place, so the entries after a bad one still belong to their own rounds.
        room.push_back(nullptr);
        continue;
      }
      // Two numbers in braces make a Json array, to which the chat object may be added as a third
      // element.
      Json entry{numberJson(code), numberJson(tick)};
      if (e.size() > 2 && e[2].is_object()) {
        Json chat = Json::object();
        for (auto it = e[2].begin(); it != e[2].end(); ++it) {
          const Json& say = it.value();
          // Judged line by line: a bad one is left out and the rest of the entry is kept.
          if (say.is_array() && say.size() == 2 && wholeNonNegative(say[0]) && isLine(say[1])) chat[it.key()] = say;
        }
        entry.push_back(std::move(chat));
      }
      room.push_back(std::move(entry));
    }
  }
  Json fin = Json::array();
  if (const Json* scripts = member(replay, "fin"); scripts && scripts->is_array()) {
    for (const Json& script : *scripts) {
      Json kept = Json::array();
      if (script.is_array())
        for (const Json& e : script)
          if (e.is_array() && e.size() == 2 && toNumber(e[0]) && std::isfinite(*toNumber(e[0])) && isLine(e[1]))
            kept.push_back(e);
      // Pushed even when empty, so the scripts keep their positions. Delays need only be finite
      // numbers, unlike the whole, non-negative ticks of the rounds.
      fin.push_back(std::move(kept));
    }
  }
  return ReplayRecord::fromJson(Json{{"room", std::move(room)}, {"fin", std::move(fin)}});
}

std::string userText(const char* name) { return fieldText(USER().data().attrs.get(name)); }

// ---------------------------------------------------------------- the request bodies

Json commonBody(const Session& session, const GameRecord& g, const std::string& mode) {
  // The fields shared by all three kinds of fetch. The account id comes from the player's record
  // and the device id from the session.
  return Json{{"mode", mode},
              {"version", APP().version},
              {"language", APP().language.active},
              {"did", session.did},
              {"uid", userText("uid")},
              {"qdb", g.rule.qdb.value_or(kDefaultBank)}};
}

// Takes the record as non-const because it may mark it as a boss battle. The rule's qid must be
// drawn before this, as stageFetch does.
Json stageBody(const Session& session, GameRecord& g) {
  User& user = USER();
  Json body = commonBody(session, g, "pve");
  body["qid"] = g.rule.qid;
  body["qlv"] = g.rule.qlv;
  body["round"] = g.rule.round;
  body["time"] = g.rule.time;
  body["rtid"] = numberJson(user.data().attrs.number("rtid"));
  body["ulv"] = numberJson(user.data().lv());
  body["time_booster"] = g.timeBooster;
  // The quest's level comes first, then the stage's, and 0 means none. A quest with 0 on a stage
  // with 3 sends 3; with both 0 the field is left out.
  const int rlv = g.quest && g.quest->rlv ? g.quest->rlv : g.stage && g.stage->rlv ? g.stage->rlv : 0;
  if (rlv) body["rlv"] = rlv;
  if (g.stage) body["weather"] = g.stage->code;
  // An unfinished quest makes this a boss battle. The flag outlives the request: stageFetch reads
  // it again after the reply to decide how the opponent is filled.
  if (g.quest && g.quest->status != data::status::finished) g.isBossBattle = true;
  if (g.isBossBattle && g.quest) {
    const auto boss = data::findAvatar(user.ds(), g.quest->code);
    const Json& stat = user.data().stat;
    body["rname"] = boss ? boss->name : std::string();
    body["ravatar"] = g.quest->code;
    body["rtype"] = "boss";
    body["goal"] = g.quest->goal;
    body["win"] = g.quest->win;
    body["play"] = g.quest->play;
    // A missing or unreadable count is sent as 0.
    body["combo_lose"] = numberJson(toNumber(stat.value("loseCombo", Json(0))).value_or(0));
    body["combo_win"] = numberJson(toNumber(stat.value("winCombo", Json(0))).value_or(0));
    // One text with the three boosters in the fixed order answer, score, time, such as "1,0,2".
    body["booster"] = std::to_string(g.booster.ans) + "," + std::to_string(g.booster.score) + "," +
                      std::to_string(g.booster.time);
    // The eight numbers as the record keeps them; a player who never fought a boss has none.
    const Json log = user.data().attrs.get("bossLog");
    body["bossLog"] = (log.is_array() ? log : Json::array()).dump();
  }
  return body;
}

// ---------------------------------------------------------------- the fetches

// Each gives the failure that ends it, or nothing.
using Failure = std::optional<HttpEvent>;

// The reply's question list (checked before) is moved out of the event and cleaned in place.
void storeQuiz(DS& ds, GameRecord& g, HttpEvent& e) {
  // The indexing relies on usableReply having found this path. The list is gone from the event
  // afterwards, so its length must be read before this call or from g.quiz.
  CleanedQuiz cleaned = cleanQuiz(ds, std::move((*e.json)["data"]["quiz"]));
  g.quiz = std::move(cleaned.quiz);
  g.logo = std::move(cleaned.logo);
}

// The reply's replay cursor, kept only when it is larger than the stored one.
void keepCursor(const Json* rtid) {
  if (!rtid) return;
  const auto n = wholeNonNegative(*rtid);
  User& user = USER();
  // The cursor only moves forward: with 120 stored, 130 is taken and saved at once, while 120 and
  // 90 are ignored. The next stage request sends the saved value.
  if (!n || *n <= user.data().attrs.number("rtid")) return;
  user.data().attrs.set("rtid", numberJson(*n));
  ps("[rtid] new:", *n);
  user.save();
}

// Prepares the ids, posts the request, stores the questions, then seats the opponent. Every return
// with a failure comes before storeQuiz, so a failed fetch stores no questions.
Failure stageFetch(Session& session, GameRecord& g) {
  // One bank for the jar, the ids and the logos of this fetch, whatever bank the reply's rule
  // names for later ones.
  const std::string qdb = g.rule.qdb.value_or(kDefaultBank);
  JarResult jar = session.loadJar(qdb);
  if (jar.isError) return static_cast<HttpEvent>(jar);
  // The draw takes the ids out of the jar and saves it before the request goes out, so a failed
  // request does not put them back.
  g.rule.qid = session.getReservedIdFromJar(qdb, g.rule.round, g.rule.qlv, &jar.jar).value_or("");
  g.rule.rtid = numberJson(USER().data().attrs.number("rtid"));
  ps("[rtid] old:", g.rule.rtid);

  HttpEvent e = postQuiz(stageBody(session, g));
  if (e.isError) return e;
  const auto reply = usableReply(e, true);
  if (!reply) return formatFailure(e);
  const Json* data = reply->data;
  const Json* p2 = reply->p2;
  const Json* rule = reply->rule;

  // Comes before the download, since it is what fills g.logo with the names to fetch.
  storeQuiz(session.ds(), g, e);
  g.logoInfo = session.downloadQuizLogo(qdb, g.logo);
  keepCursor(member(*data, "rtid"));
  g.weather = weatherOf(data->value("weather", Json()));
  ps("weather:", *g.weather);
  if (rule) g.rule.merge(*rule);
  // The questions that really arrived decide the number of rounds, over the rule just merged: a
  // rule of 7 with 5 questions plays 5. It must precede the replay check, which cuts the replay to
  // this number.
  g.rule.round = static_cast<int>(g.quiz.size());
  g.round = g.rule.round;

  // The opponent: the seated boss takes the reply's fields, a recorded player is seated anew.
  DS& ds = session.ds();
  const Json* replay = member(*p2, "replay");
  // The boss was seated before the fetch, so each field is replaced only by a usable one from the
  // reply and otherwise stays.
  if (g.isBossBattle && g.p2) {
    PlayerRecord& boss = *g.p2;
    if (const auto uid = replyUid(*p2)) boss.uid = *uid;
    if (const auto name = replyName(*p2)) boss.name = *name;
    if (const auto fbid = replyText(*p2, "fbid")) boss.fbid = *fbid;
    if (const auto avatar = replyAvatar(ds, *p2)) boss.avatar = *avatar;
    if (replay && replay->is_object()) {
      // The reply's replay is laid over the boss's own, and the merged whole is checked, because
      // either part may not fit this match's rounds and time.
      Json merged = boss.replay ? boss.replay->toJson() : Json::object();
      extend(merged, *replay);
      boss.replay = checkedReplay(merged, g.rule.round, g.rule.time);
    }
  } else {
    SeatOptions seat;
    // Nothing was seated for this player, so missing fields get fallbacks: "?" for the uid and
    // empty texts for fbid and name.
    seat.uid = replyUid(*p2).value_or("?");
    seat.fbid = replyText(*p2, "fbid").value_or("");
    seat.name = replyName(*p2).value_or("");
    const Json gender = p2->value("gender", Json());
    // value_or evaluates its argument first, so the local choice is rolled even when the reply's
    // avatar is then used.
    seat.avatar = replyAvatar(ds, *p2).value_or(localAvatarChoice(ds, g.stage, gender));
    seat.isPlayer = true;
    seat.pb = true;
    seat.skill = replySkill(ds, *p2);
    seat.replay = checkedReplay(replay ? *replay : Json(), g.rule.round, g.rule.time);
    // setPlayer seats into the current record: a record replaced during the wait gets no opponent.
    if (session.game.get() == &g) session.match().setPlayer(seat);
  }
  return std::nullopt;
}

// Asks for a match against the tutor. The opponent's fields in the request are fixed, and the
// reply may adjust the coach already seated.
Failure tutorialFetch(Session& session, GameRecord& g) {
  const std::string qdb = g.rule.qdb.value_or(kDefaultBank);
  Json body = commonBody(session, g, "tutor");
  const auto coach = data::findAvatar(session.ds(), "tutor");
  body["rlv"] = 1;
  body["rname"] = coach ? coach->name : std::string();
  body["ruid"] = "tutor";
  body["ravatar"] = "tutor";
  HttpEvent e = postQuiz(std::move(body));
  if (e.isError) return e;
  const auto reply = usableReply(e, true);
  if (!reply) return formatFailure(e);
  const Json* p2 = reply->p2;
  // Must come before storeQuiz, which moves the list it counts. Until this passes, the match
  // record is unchanged.
  std::optional<MatchRule> merged = ruleForEveryRound(g.rule, *reply);
  if (!merged) return formatFailure(e);

  storeQuiz(session.ds(), g, e);
  g.logoInfo = session.downloadQuizLogo(qdb, g.logo);
  if (g.p2) {
    PlayerRecord& coachSeat = *g.p2;
    if (const auto uid = replyUid(*p2)) coachSeat.uid = *uid;
    if (const auto name = replyName(*p2)) coachSeat.name = *name;
    if (const auto fbid = replyText(*p2, "fbid")) coachSeat.fbid = *fbid;
    if (const auto avatar = replyAvatar(session.ds(), *p2)) coachSeat.avatar = *avatar;
    // Without a replay in the reply, the coach keeps the one it was seated with.
    if (const Json* replay = member(*p2, "replay"); replay && replay->is_object())
      coachSeat.replay = checkedReplay(*replay, merged->round, merged->time);
  }
  // Handed over last, because the replay check above still reads the merged rounds and time.
  g.rule = std::move(*merged);
  return std::nullopt;
}

// Serves the modes "pvf" and "live", where questions come from a chosen set and the reply needs no
// opponent. Without a live config the default set is asked for.
Failure questionSetFetch(Session& session, GameRecord& g) {
  LiveConfig* config = findLiveConfig();
  Json body = commonBody(session, g, g.mode);
  if (config) {
    Json& set = config->getActiveQuizset();
    const std::string type = set.value("type", "default");
    if (type == "user" || type == "official") {
      // These two kinds of set supply their own question ids, and trouble in getting them ends the
      // fetch before any request. Other kinds send no qid.
      const QuizIds ids = type == "user" ? config->getQuizUser(set, g.rule.round) : config->getQuizOfficial(set, g.rule.round);
      if (ids.isError || ids.isFailed) return static_cast<HttpEvent>(ids);
      g.rule.qid = ids.ids;
      body["qid"] = ids.ids;
    }
    body["qsid"] = set.value("id", Json(""));
    body["qstype"] = type;
  } else {
    body["qsid"] = "default";
    body["qstype"] = "default";
  }
  body["qlv"] = g.rule.qlv;
  body["round"] = g.rule.round;
  body["time"] = g.rule.time;
  HttpEvent e = postQuiz(std::move(body));
  if (logEnabled()) logText("[_SESSION] getQuiz: " + eventLogRecord(e).dump());
  if (e.isError) return e;
  // No opponent is demanded, and p2 is not read below.
  const auto reply = usableReply(e, false);
  if (!reply) return formatFailure(e);
  // Counts the questions while the list is still in the event; storeQuiz takes it away.
  std::optional<MatchRule> merged = ruleForEveryRound(g.rule, *reply);
  if (!merged) return formatFailure(e);
  storeQuiz(session.ds(), g, e);
  g.rule = std::move(*merged);
  return std::nullopt;
}

// Fields of the wrong type are skipped, as if not given. The ids and levels are taken in any
// shape, since joinedText flattens them later.
QuizOptions quizOptionsFromJson(const Json& j) {
  QuizOptions o;
  if (!j.is_object()) return o;
  if (const Json* v = member(j, "qdb"); v && v->is_string()) o.qdb = v->get<std::string>();
  if (const Json* v = member(j, "mode"); v && v->is_string()) o.mode = v->get<std::string>();
  if (const Json* v = member(j, "qid")) o.qid = *v;
  if (const Json* v = member(j, "qlv")) o.qlv = *v;
  // Only integers count: 5 is taken, while 5.0 is a floating-point number and is skipped.
  for (const char* key : {"round", "time"})
    if (const Json* v = member(j, key); v && v->is_number_integer())
      (std::string(key) == "round" ? o.round : o.time) = v->get<int>();
  return o;
}

}  // namespace

// ---------------------------------------------------------------- pieces

bool isBankCode(std::string_view code) {
  // The code becomes part of file names and URLs. With just small letters, digits and underscores
  // it can hold no dot or slash, so "zh_tw_2" passes and "../x" or "ZH" does not.
  return !code.empty() && code.size() <= 32 && std::all_of(code.begin(), code.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
         });
}

bool isLogoName(std::string_view name) {
  // No leading dot and no ".." anywhere, so "a.png" passes while ".a" and "a..b" are refused.
  if (name.empty() || name.size() > 128 || name.front() == '.' || name.find("..") != std::string_view::npos)
    return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    // Without the cast, bytes of non-English letters would be negative where char is signed and
    // would count as control characters.
    return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
  });
}

bool isJar(const Json& jar) {
  // One list of ids for each of the four levels. Empty lists pass, so a jar whose ids are used up
  // is still a jar.
  if (!jar.is_array() || jar.size() != 4) return false;
  return std::all_of(jar.begin(), jar.end(), [](const Json& ids) {
    return ids.is_array() && std::all_of(ids.begin(), ids.end(), [](const Json& id) {
             // The type is tested first, as reading a text as a double would throw.
             return id.is_number() && std::isfinite(id.get<double>()) && std::floor(id.get<double>()) == id.get<double>() &&
                    id.get<double>() >= 1;
           });
  });
}

// Reduces the server's word to the four kinds "snow", "storm", "rain" and "normal". "mist" gives
// "storm"; an unknown word or a missing one gives "normal".
std::string weatherOf(const Json& word) {
  if (!word.is_string()) return "normal";
  const std::string& w = word.get_ref<const std::string&>();
  if (w == "snow") return "snow";
  if (w == "mist" || w == "extreme" || w == "additional") return "storm";
  if (w == "rain" || w == "drizzle") return "rain";
  return "normal";
}

namespace {

// Matches ASCII blanks only. Bytes of multi-byte UTF-8 characters are all above these values, so
// trimming cannot cut into one.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

// Trims blanks at both ends, then drops each group of four no-break spaces. The order counts: a
// blank that stood before a removed group at the end stays in the text.
void cleanOption(std::string& text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && isBlank(text[begin])) ++begin;
  while (end > begin && isBlank(text[end - 1])) --end;
  // Kept bytes move left over the removed ones; most options have nothing to remove.
  const std::string_view group(kNbsp4);
  // out never runs ahead of i, so writing into the same text does not touch bytes still to be
  // read.
  std::size_t out = 0;
  for (std::size_t i = begin; i < end;) {
    if (text.compare(i, group.size(), group) == 0 && i + group.size() <= end) {
      i += group.size();
    } else {
      text[out++] = text[i++];
    }
  }
  // Cuts off the old bytes left behind the kept ones.
  text.resize(out);
}

// Takes the list over and edits it in place. A value that is no array gives an empty result.
CleanedQuiz cleanQuiz(DS& ds, Json list) {
  CleanedQuiz out;
  if (!list.is_array()) return out;
  out.quiz = std::move(list);
  auto& questions = out.quiz.get_ref<Json::array_t&>();
  // Done first, because the loop adds keys with q[...], which would throw on a text or a number.
  std::erase_if(questions, [](const Json& q) { return !q.is_object(); });
  for (Json& q : questions) {
    const Json* c1 = member(q, "c1");
    const Json* c2 = member(q, "c2");
    // 0 stands for a category given as no text; real subject ids start at 1.
    const int c1id = c1 && c1->is_string() ? data::categoryIdByName(ds, c1->get_ref<const std::string&>()) : 0;
    const int c2id = c2 && c2->is_string() ? data::skillIdByName(ds, c2->get_ref<const std::string&>()) : 0;
    q["c1id"] = c1id;
    q["c2id"] = c2id;
    // A logo name that could leave the logo folder is no logo.
    Json& p = q["p"];
    // The index above creates a missing "p" as null, so from here on every question has a text
    // there, empty for no logo.
    if (!p.is_string() || !isLogoName(p.get_ref<const std::string&>())) p = "";
    const std::string& name = p.get_ref<const std::string&>();
    // Each name is listed once, in the order of first use, so questions sharing a logo cause one
    // download.
    if (!name.empty() && std::find(out.logo.begin(), out.logo.end(), p) == out.logo.end()) out.logo.push_back(name);
    if (Json* options = &q["o"]; options->is_array())
      for (Json& o : *options)
        if (o.is_string()) cleanOption(o.get_ref<std::string&>());
  }
  return out;
}

// Picks a likely avatar for an opponent whose own is unknown: one of eight generic pictures, or on
// a stage with an active quest an avatar ranked around its boss. The choice is random, so two
// calls may differ.
std::string localAvatarChoice(DS& ds, const std::shared_ptr<data::StageRecord>& stage, const Json& gender) {
  // Anything but the number 1, a missing gender included, takes the other branch throughout.
  const bool male = toNumber(gender) == 1.0;
  const auto generic = [&] {
    // Chooses between user_1 to user_4 and user_5 to user_8. The upper group comes up one time in
    // five for male and two times in three otherwise.
    const bool high = male ? dice(1, 5) == 1 : dice(1, 3) != 1;
    return "user_" + std::to_string(high ? dice(5, 8) : dice(1, 4));
  };
  if (!stage) return "user_1";
  if (stage->quest.empty()) return generic();
  const Json quest = USER().call("getFirstActiveQuest", Json(stage->code));
  const Json code = quest.is_object() ? quest.value("code", Json()) : Json();
  const auto boss = code.is_string() ? data::findAvatar(ds, code.get<std::string>()) : nullptr;
  if (!boss) return generic();
  const int b = boss->id;
  // The avatar's gender mostly follows the player's: 1 in four of five cases for male, 0 in three
  // of four otherwise.
  const int target = male ? (dice(1, 5) <= 4 ? 1 : 0) : (dice(1, 4) <= 3 ? 0 : 1);
  // Decides how near to the boss the choice may go. For boss 20, a roll of 81 to 100 gives limit
  // 19, 51 to 80 gives 8, 21 to 50 gives 12, and 20 or less gives a generic picture.
  const std::int64_t r = dice(1, 100);
  int limit = 0;
  if (r > 80)
    limit = b - 1;
  else if (r > 50)
    limit = (2 * b + 4) / 5;  // ceil(B - 0.6 B)
  else if (r > 20)
    limit = (3 * b + 4) / 5;  // ceil(B - 0.4 B)
  else
    return generic();
  // The search starts at row 11, so a lower limit, such as the 8 above, is raised to leave at
  // least one row to look at.
  limit = std::max(limit, 11);
  std::vector<std::string> candidates;
  const Rows& rows = ds.load("avatar").data;
  // Ids count from 1 and rows from 0, hence the minus one. The second test stops at the table's
  // end when the boss's limit is higher.
  for (int id = 11; id <= limit && id <= static_cast<int>(rows.size()); ++id)
    if (const auto row = rowAs<data::AvatarRecord>(rows[id - 1]); row && row->gender == target)
      candidates.push_back(row->code);
  if (candidates.empty()) return generic();
  return candidates[static_cast<std::size_t>(dice(1, static_cast<std::int64_t>(candidates.size())) - 1)];
}

// ---------------------------------------------------------------- operations

std::shared_ptr<GameRecord> Session::getQuiz(const QuizOptions& o) {
  const std::shared_ptr<GameRecord> record = game;  // the record this fetch is for, also if replaced meanwhile
  if (!record) throw ProgrammingError(kTag, "getQuiz: no match record");
  GameRecord& g = *record;
  // A mode in the options wins, then the record's own, then "pve".
  if (o.mode) g.mode = *o.mode;
  if (g.mode.empty()) g.mode = "pve";
  ps("[_SESSION] getQuiz:", g.mode);
  // The options through the rule's checked merge; a list of ids or levels is sent joined.
  Json patch = Json::object();
  const bool badBank = o.qdb && !isBankCode(*o.qdb);  // kept out of the rule: the fetch fails
  if (o.qdb && !badBank) patch["qdb"] = *o.qdb;
  if (!o.qid.is_null()) patch["qid"] = joinedText(o.qid);
  if (!o.qlv.is_null()) patch["qlv"] = joinedText(o.qlv);
  if (o.round) patch["round"] = *o.round;
  if (o.time) patch["time"] = *o.time;
  g.rule.merge(patch);
  // After the merge, so the default fills in only when neither the options nor the earlier rule
  // named a bank.
  if (!g.rule.qdb) g.rule.qdb = kDefaultBank;
  // Cleared before the request, so a failed fetch does not leave the questions of an earlier one
  // in the record.
  g.quiz = Json::array();
  g.logo = Json::array();

  const std::string mode = g.mode;
  // A tutorial passes with any mode, as its fetch is chosen by the flag. Other modes throw before
  // a request is made.
  if (!g.isTutor && mode != "pve" && mode != "pvf" && mode != "live")
    throw ProgrammingError(kTag, "getQuiz模式不支援:" + mode);
  Failure failure;
  {
    // Lives for this block only: the slot is released before the outcome is written, and also when
    // an exception unwinds a wait.
    const SlotRelease release;
    // The rule's bank is tested too, because it may come from an earlier reply or the record and
    // not from these options.
    if (badBank || !isBankCode(*g.rule.qdb))
      failure = bankFailure();
    else if (g.isTutor)
      failure = tutorialFetch(*this, g);
    else if (mode == "pve")
      failure = stageFetch(*this, g);
    else
      failure = questionSetFetch(*this, g);
  }
  // Reset first, so a second try on the same record does not keep the texts of an earlier failure.
  g.isError = false;
  g.errorTitle.clear();
  g.errorMsg.clear();
  if (failure) {
    g.isError = true;
    g.errorMsg = failure->errorMsg;
    g.errorTitle = failure->errorTitle;
  }
  return record;
}

// Gives the saved jar when there is one and downloads it otherwise. A result without isError holds
// a jar that passed isJar.
JarResult Session::loadJar(const std::string& qdb) {
  JarResult r;
  ps("[_SESSION] loadJar...");
  if (!isBankCode(qdb)) {
    static_cast<HttpEvent&>(r) = bankFailure();
    return r;
  }
  const FILE files = fileLayer();
  // A saved jar that is not one counts as absent.
  if (Json saved = files.loadData(jarFile(qdb), nullptr, "doc", true, true); isJar(saved)) {
    ps("[_SESSION] loadJar from cache");
    r.jar = std::move(saved);
    return r;
  }
  HttpSlot& slot = HTTP();
  slot.request({.url = APP().url.api + "quiz/db/" + qdb + "/jar-" + qdb + ".json", .method = "GET"});
  WAIT(slot);
  const HttpEvent e = slot.event;
  if (e.isError) {
    static_cast<HttpEvent&>(r) = e;
    return r;
  }
  std::optional<Json> jar = decodeJson(e.response);
  if (!jar || !isJar(*jar)) {
    static_cast<HttpEvent&>(r) = formatFailure(e);
    return r;
  }
  // Saved only after the check. Later calls use this copy, which shrinks as ids are drawn from it.
  files.saveData(jarFile(qdb), *jar, "doc", true, true);
  ps("[_SESSION] loadJar success");
  static_cast<HttpEvent&>(r) = e;
  r.isFailed = false;
  r.jar = std::move(*jar);
  return r;
}

// Draws up to count question ids at random, takes them out of the jar and saves what is left, so
// an id is not drawn twice from the same jar. Gives the ids joined with ",", empty text when none
// could be drawn, and nothing only without a usable jar.
std::optional<std::string> Session::getReservedIdFromJar(const std::string& qdb, int count, const Json& levels,
                                                         Json* jar) {
  if (!jar || !jar->is_array()) return std::nullopt;
  // The level entries; a repeated entry weighs more.
  std::vector<Json> entries;
  if (levels.is_null() || levels == "*") {
    entries = {1, 2, 3, 4};
  } else if (levels.is_string()) {
    // "1,1,3" gives three entries, so level 1 is drawn twice as often as level 3.
    for (const std::string& piece : splitAt(levels.get_ref<const std::string&>(), ',', false)) entries.emplace_back(piece);
  } else if (levels.is_array()) {
    entries.assign(levels.begin(), levels.end());
  } else {
    entries = {levels};
  }
  std::vector<std::string> ids;
  for (int round = 0; round < count && !entries.empty(); ++round) {
    const Json& entry = entries[static_cast<std::size_t>(dice(1, static_cast<std::int64_t>(entries.size())) - 1)];
    const std::optional<double> level = toNumber(entry);
    // A round with an unusable level or a used-up list is skipped without another roll, so fewer
    // ids than rounds may come back.
    if (!level || std::floor(*level) != *level || *level < 1 || *level > static_cast<double>(jar->size())) continue;
    Json& list = (*jar)[static_cast<std::size_t>(*level) - 1];
    if (!list.is_array() || list.empty()) continue;
    const auto at = static_cast<std::size_t>(dice(1, static_cast<std::int64_t>(list.size())) - 1);
    // Read before the erase, which removes the element at this place and shifts the later ones.
    const std::optional<double> id = toNumber(list[at]);
    list.erase(at);
    if (id) ids.push_back(numberToText(*id));
  }
  if (logEnabled()) {
    logText("[jar]");
    for (std::size_t lv = 0; lv < jar->size(); ++lv)
      logText(std::to_string(lv + 1) + ":" + std::to_string(morvane::count((*jar)[lv])));
  }
  // Written back even when nothing was drawn; this is what makes the draw last beyond this match.
  fileLayer().saveData(jarFile(qdb), *jar, "doc", true, true);
  std::string qid;
  for (const std::string& id : ids) qid += (qid.empty() ? "" : ",") + id;
  ps("[getReservedIdFromJar] qid:", qid);
  return qid;
}

// Fetches the logos one after another through the single slot and gives a map from logo name to
// saved path.
Json Session::downloadQuizLogo(const std::string& qdb, const Json& names) {
  Json out = Json::object();
  ps("[_SESSION] downloadQuizLogo:", qdb);
  if (!isBankCode(qdb) || !names.is_array()) return out;
  const std::string folder = "logo/" + qdb + "/";
  fileLayer().mkdir(folder, "tmp");
  HttpSlot& slot = HTTP();
  for (const Json& name : names) {
    // Checked again here, since the names can come from a caller that did not use cleanQuiz.
    if (!name.is_string() || !isLogoName(name.get_ref<const std::string&>())) continue;
    const std::string& file = name.get_ref<const std::string&>();
    slot.download({.url = APP().url.cdn + "db/" + qdb + "/logo/" + file,
                   .path = folder + file,
                   .dir = "tmp",
                   .cache = true,
                   .expire = APP().expire.logo.value_or(0)});
    WAIT(slot);
    // A reference into the slot, so it must be read before the next round of the loop starts
    // another download.
    const HttpEvent& e = slot.event;
    // A logo that cannot be fetched is left out of the map; the others go on and the match does
    // not fail for it.
    if (e.isError || e.path.empty()) continue;
    out[file] = e.path;
    ps("[_SESSION] download logo:", file, e.path);
  }
  return out;
}

// Turns rows into an object keyed by time: ["5","hi"] becomes {"5":{"time":"5","msg":"hi"}}, and a
// row of four gives separate win, draw and lose lines. Rows of another length are skipped.
Json Session::formatChat(const Json& rows) {
  Json out = Json::object();
  if (!rows.is_array()) return out;
  for (const Json& row : rows) {
    if (!row.is_array() || (row.size() != 4 && row.size() != 2)) continue;
    const Json& time = row[0];
    std::string key;
    if (time.is_string())
      key = time.get<std::string>();
    else if (time.is_number())
      key = numberToText(time.get<double>());
    else
      continue;
    // A later row with the same time replaces the earlier one.
    out[key] = row.size() == 4 ? Json{{"time", time}, {"win", row[1]}, {"draw", row[2]}, {"lose", row[3]}}
                               : Json{{"time", time}, {"msg", row[1]}};
  }
  return out;
}

void installSessionQuiz(Session& session) {
  session.define("getQuiz", [](Session& s, const Json& args) {
    const auto g = s.getQuiz(quizOptionsFromJson(args));
    // Screens that call by name get only the outcome; the questions themselves stay in the match
    // record.
    return Json{{"isError", g->isError}, {"errorTitle", g->errorTitle}, {"errorMsg", g->errorMsg}};
  });
  session.define("loadJar", [](Session& s, const Json& args) {
    const JarResult r = s.loadJar(args.is_string() ? args.get<std::string>() : kDefaultBank);
    Json j = eventLogRecord(r);
    // Added on success only, so a caller can rely on "jar" being a checked one when it is present.
    if (!r.isError) j["jar"] = r.jar;
    return j;
  });
  session.define("formatChat", [](Session&, const Json& args) { return Session::formatChat(args); });
}

}  // namespace morvane
