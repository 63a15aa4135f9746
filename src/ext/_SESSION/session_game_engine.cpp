/*
 * Works on the session's own `game` and `series`, held by reference, so the session sees each
 * change at once. initGame makes a new record, setGame layers options, stage, quest and level rows
 * on it, seats the user and an avatar in stage mode through setPlayer, and publishes the result.
 * Seats pa and pb are the fixed ones; p1 and p2 point to the same records as seen by the local
 * user. Scores and streaks are computed afresh from the record's answer lists and written back to
 * the seat. Replays take the same path: getReplayFinalResult copies one into an answer list, then
 * scores it. The record has to exist first, which installMatchEngine sees to.
 */
#include "src/ext/_SESSION/session_game_engine.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/engine.hpp"
#include "lib/helpers.hpp"
#include "lib/vantleEx.hpp"
#include "src/_USER.hpp"
#include "src/data/chat.hpp"

namespace morvane {

namespace {

constexpr const char* kTag = "_SESSION";

// Names that stand for a seat rather than a uid. "user" is not among them, so the lookups below
// handle it on its own.
bool isSeatName(const std::string& who) { return who == "p1" || who == "p2" || who == "pa" || who == "pb"; }

// Null both when `_USER` is not loaded and when it has no record yet; callers then go on without a
// user. The engine makes its first record through here, so it can't count on a user being there.
User* loadedUser() {
  if (!globals().peek("_USER")) return nullptr;
  User& user = USER();
  return user.hasRecord() ? &user : nullptr;
}

// An attribute that is missing or not a string reads as an empty string, so callers need no type
// check of their own.
std::string textAttr(const User& user, const char* name) {
  const Json v = user.data().attrs.get(name);
  return v.is_string() ? v.get<std::string>() : std::string();
}

// The neutral coin multiplier of a best streak, in fifths: (streak + 4) / 5 from a streak of 1.
int coinFifths(int streak) { return streak >= 1 ? streak + 4 : 5; }

}  // namespace

// Multiplies first and divides by 5 last, which keeps whole bets exact until the rounding. A bet
// of 7 with a best streak of 3 gives 7 × 2 × 7 / 5 = 19.6, so 20.
double streakStake(double bet, int streak) { return std::ceil(bet * 2 * coinFifths(streak) / 5); }

// `game_` is bound to the session's pointer itself, not to a copy of it. Assigning it in initGame
// therefore replaces the session's record too.
SessionGame::SessionGame(DS& ds, std::shared_ptr<GameRecord>& game, Json& series, MatchHooks hooks)
    : ds_(&ds), game_(game), series_(series), hooks_(std::move(hooks)) {}

// The methods dereference `game_` without a check, so the first record is made here, before the
// engine is handed out.
std::unique_ptr<SessionGame> installMatchEngine(DS& ds, std::shared_ptr<GameRecord>& game, Json& series,
                                                MatchHooks hooks) {
  auto engine = std::make_unique<SessionGame>(ds, game, series, std::move(hooks));
  engine->initGame();
  return engine;
}

// Empty when no user record is loaded; code that compares uids with it has to allow for that.
std::string SessionGame::userUid() const {
  const User* user = loadedUser();
  return user ? textAttr(*user, "uid") : std::string();
}

// The global is given the current pointer, so it has to be declared again once initGame has put a
// new record in place; setGame does so as its last step.
void SessionGame::publish() { declareGlobal("_GAME", game_); }

// ---------------------------------------------------------------- record, rules and seats

void SessionGame::initGame(const GameOptions& options) {
  // The record is replaced, not reset, so whoever still holds the old pointer keeps the old match.
  // The series tally starts again at 0 as well; initRematch has to save it beforehand and put it
  // back.
  auto record = std::make_shared<GameRecord>();
  record->uid = userUid();
  game_ = std::move(record);
  setGame(options);
  series_ = Json{{"total", 0}};
}

void SessionGame::setGame(const GameOptions& o) {
  // This reference stays valid throughout, because setPlayer and seatAvatar, called below, change
  // the current record and don't replace it.
  GameRecord& g = *game_;
  // 1. The options themselves; a rule or booster is merged key by key.
  if (o.mode) g.mode = *o.mode;
  if (o.rlv) g.rlv = *o.rlv;
  if (o.iid) g.iid = o.iid;
  if (o.rid) g.rid = o.rid;
  if (o.backSceneId) g.backSceneId = o.backSceneId;
  if (o.isHost) g.isHost = *o.isHost;
  if (o.isPlayer) g.isPlayer = *o.isPlayer;
  if (o.isAudience) g.isAudience = *o.isAudience;
  if (o.isTutor) g.isTutor = *o.isTutor;
  if (o.booster) g.booster = *o.booster;
  g.rule.merge(o.rule);
  // 2. and 3. Stage by code or row, quest by index or row.
  if (const auto* code = std::get_if<std::string>(&o.stage))
    g.stage = rowAs<data::StageRecord>(ds_->find("stage", *code));
  else if (const auto* row = std::get_if<std::shared_ptr<data::StageRecord>>(&o.stage))
    g.stage = *row;
  // An index that fits no quest clears the quest instead of keeping the old one: index 3 on a
  // stage with two quests, or an index without a stage, leaves none. With no quest option at all
  // the earlier quest stays.
  if (const auto* index = std::get_if<int>(&o.quest)) {
    g.quest = nullptr;
    if (g.stage && *index >= 1 && *index <= static_cast<int>(g.stage->quest.size()))
      g.quest = g.stage->quest[*index - 1];
  } else if (const auto* row = std::get_if<std::shared_ptr<data::QuestRecord>>(&o.quest)) {
    g.quest = *row;
  }
  // 4. Rule rows: stage, quest, then the record's level; later rows win. The rule table is read only
  // when there is a level to look up (a first empty record is made before the table is loaded).
  for (const std::optional<int> level : {g.stage ? std::optional<int>(g.stage->rlv) : std::nullopt,
                                         g.quest ? std::optional<int>(g.quest->rlv) : std::nullopt, g.rlv})
    if (level)
      if (auto row = data::RULE().level(*level)) g.rule.merge(*row);
  // 5. Room and music: the stage's, then the top-level options.
  if (g.stage) {
    g.rule.room = g.stage->code;
    if (!g.stage->music.empty()) g.rule.music = g.stage->music;
  }
  // These come after the stage so that an explicit option beats it. The defaults below fill only
  // what neither the options, the rule nor the stage has set.
  if (o.room) g.rule.room = *o.room;
  if (o.music) g.rule.music = *o.music;
  if (!g.rule.room) g.rule.room = "tutor";
  if (!g.rule.music) g.rule.music = "play_2";
  // 6. Stage mode seats the user in pa and, for the tutorial or a boss, the avatar in pb.
  if (g.mode == "pve") {
    g.isHost = true;
    g.isPlayer = true;
    // Without a loaded user seat pa is left as it is, but the opponent in pb is still seated
    // below.
    if (const User* user = loadedUser()) {
      SeatOptions seat;
      seat.uid = textAttr(*user, "uid");
      seat.fbid = textAttr(*user, "fbid");
      const std::string nick = textAttr(*user, "nick");
      seat.name = nick.empty() ? textAttr(*user, "name") : nick;
      seat.avatar = user->data().avatar ? user->data().avatar->code : std::string();
      seat.skill = user->getSkillCompact();
      const auto buff = user->getBuffCompact();
      seat.buff = std::vector<std::optional<double>>(buff.begin(), buff.end());
      seat.isPlayer = true;
      seat.pa = true;
      setPlayer(seat);
    }
    // The tutorial throws away the rule built above, merged options included, and starts again
    // from a bare rule and the level 1 row. It has to come before seatAvatar, which may set the
    // music on the new rule.
    if (g.isTutor) {
      g.stage = nullptr;
      g.quest = nullptr;
      g.rule = MatchRule::bare();
      if (auto row = data::RULE().level(1)) g.rule.merge(*row);
      g.rule.room = "tutor";
      seatAvatar("tutor");
    } else if (g.quest && g.quest->status != data::status::finished) {
      // A finished quest gets no opponent here. For an unfinished one the quest's code serves as
      // the avatar's code and so as the uid in seat pb.
      g.isBossBattle = true;
      seatAvatar(g.quest->code);
    }
  }
  // 7.
  publish();
}

// Seats an avatar as if it were a player, with its code as uid, so that seat, answer and score
// lookups treat it like a person. An unknown code still takes the seat, with an empty name and no
// closing lines.
void SessionGame::seatAvatar(const std::string& code) {
  auto avatar = data::findAvatar(*ds_, code);
  SeatOptions seat;
  seat.uid = code;
  seat.fbid = "";
  seat.avatar = code;
  seat.name = avatar ? avatar->name : std::string();
  seat.isPlayer = true;
  seat.pb = true;
  ReplayRecord replay;
  if (avatar) replay.fin = Json::array({createChatFromAvatar(*avatar)});
  seat.replay = std::move(replay);
  setPlayer(seat);
  // Set last, so an avatar's own music beats the stage's and the options' choice.
  if (avatar && avatar->music) game_->rule.music = *avatar->music;
}

void SessionGame::setBooster(const Booster& booster) {
  GameRecord& g = *game_;
  g.booster = booster;
  // The extra time goes on top of the rule's current time, so 20 becomes 22, and a second call
  // would add 2 more. `timeBooster` also limits replays: it is the default earliest tick in
  // createReplay, and boostDownReplay returns nothing while it is set.
  if (booster.time > 0) {
    g.timeBooster = 2;
    g.rule.merge(Json{{"time", g.rule.time + 2}});
  }
  if (auto seat = getPlayerData("user")) seat->booster = booster;
}

// Runs in a fixed order: settle the identity, set host, player or audience status, update the
// player's entry, fill pa and pb, and only then derive p1 and p2 and the role from them.
void SessionGame::setPlayer(const std::optional<SeatOptions>& options) {
  if (!options) throw ProgrammingError(kTag, "opt 不能為空值");
  const SeatOptions& o = *options;
  GameRecord& g = *game_;
  std::optional<std::string> uid = o.uid, fbid = o.fbid, name = o.name, avatar;
  if (const auto* code = std::get_if<std::string>(&o.avatar)) avatar = *code;
  if (const auto* row = std::get_if<std::shared_ptr<const data::AvatarRecord>>(&o.avatar); row && *row)
    avatar = (*row)->code;
  // Takes the uid out of the player map only; a seat that points to the record keeps it. Without a
  // uid nothing happens, and the check for a missing uid further down is not reached.
  if (o.remove) {
    if (uid) g.player.erase(*uid);
    return;
  }
  if (o.user) {
    if (!uid) uid = o.user->uid;
    if (!fbid) fbid = o.user->fbid;
    if (!name) name = o.user->name;
    if (!avatar) avatar = o.user->avatar;
  }
  if (!uid) throw ProgrammingError(kTag, "opt.uid 不能為空值");
  const std::string me = userUid();
  if (o.isHost) {
    g.host = HostRecord{*uid, fbid.value_or(""), name.value_or(""), avatar.value_or("")};
    if (*uid == me) {
      g.role = "host";
      g.isHost = true;
    }
  }
  // Always makes a new record, so score, skill, buff, booster and replay start over for a uid
  // already known. To change an existing player without losing these, leave `isPlayer` off. A seat
  // keeps the earlier record until `pa` or `pb` is given as well.
  if (o.isPlayer) {
    auto record = std::make_shared<PlayerRecord>();
    record->uid = *uid;
    record->fbid = fbid.value_or("");
    record->name = name.value_or("");
    record->avatar = avatar.value_or("");
    g.player[*uid] = std::move(record);
    if (*uid == me) g.isPlayer = true;
  }
  // Audience status applies only when the uid is the local user's. It comes after the player step
  // and so wins when both flags are given.
  if (o.isAudience && *uid == me) {
    g.role = "audience";
    g.isAudience = true;
    g.isPlayer = false;
    g.isHost = false;
  }
  // Looked up again because the entry may be new or from an earlier call. The optional parts below
  // overwrite only where given.
  const auto it = g.player.find(*uid);
  std::shared_ptr<PlayerRecord> entry = it == g.player.end() ? nullptr : it->second;
  if (entry) {
    if (o.skill) entry->skill = o.skill;
    if (o.buff) entry->buff = o.buff;
    if (o.booster) entry->booster = o.booster;
    if (o.replay) entry->replay = o.replay;
  }
  // A uid without an entry in the player map empties the seat it is given for.
  if (o.pa) g.pa = entry;
  if (o.pb) g.pb = entry;
  // A player sees himself as p1: a user in pb gets p1 = pb and p2 = pa. If he sits in neither seat
  // yet, p1, p2 and the role stay as they were. Someone who isn't playing sees pa as p1.
  if (g.isPlayer) {
    if (g.pa && g.pa->uid == me) {
      g.p1 = g.pa, g.p2 = g.pb, g.role = "pa";
    } else if (g.pb && g.pb->uid == me) {
      g.p1 = g.pb, g.p2 = g.pa, g.role = "pb";
    }
  } else {
    g.p1 = g.pa;
    g.p2 = g.pb;
  }
}

// Clears just the named places; the player map and p1 and p2 keep their own references to the
// records.
void SessionGame::removePlayer(const RemoveFlags& flags) {
  GameRecord& g = *game_;
  if (flags.pa) g.pa = nullptr;
  if (flags.pb) g.pb = nullptr;
  if (flags.host) g.host.reset();
}

std::shared_ptr<PlayerRecord> SessionGame::getPlayerData(const std::string& who) const {
  const GameRecord& g = *game_;
  // A seat name is first turned into its uid, and then pa and pb are searched, so a player who is
  // in the map but not seated is not found. The name of an empty seat stays as the uid and
  // normally matches nobody.
  std::string uid = who;
  if (who == "user") {
    uid = userUid();
  } else if (isSeatName(who)) {
    const auto& seat = who == "p1" ? g.p1 : who == "p2" ? g.p2 : who == "pa" ? g.pa : g.pb;
    if (seat) uid = seat->uid;
  }
  if (g.pa && g.pa->uid == uid) return g.pa;
  if (g.pb && g.pb->uid == uid) return g.pb;
  return nullptr;
}

// Translates both ways between fixed and local seats. For a user in pb, "pa" gives "p2" and "p2"
// gives "pa". Names other than these and "host" give the user's own role, empty when none is set.
std::string SessionGame::getLocalRole(const std::string& role) const {
  const std::string mine = game_->role.value_or("");
  const bool flipped = mine == "pb";
  if (role == "host") return "host";
  if (role == "pa") return flipped ? "p2" : "p1";
  if (role == "pb") return flipped ? "p1" : "p2";
  if (role == "p1") return flipped ? "pb" : "pa";
  if (role == "p2") return flipped ? "pa" : "pb";
  return mine;
}

bool SessionGame::isHost(const std::string& uid) const { return game_->host && game_->host->uid == uid; }

bool SessionGame::isPlayer(const std::string& uid) const {
  const GameRecord& g = *game_;
  return (g.p1 && g.p1->uid == uid) || (g.p2 && g.p2->uid == uid);
}

bool SessionGame::isAudience(const Json& uid) const { return isAudience(*game_, uid); }

bool SessionGame::isAudience(const GameRecord& g, const Json& uid) {
  if (uid.is_null() || (uid.is_number() && uid.get<double>() == 0) || uid == Json("0")) return false;
  // Uids are stored as text, so a number is compared in its printed form: 42 matches a player
  // "42".
  const std::string text = uid.is_string() ? uid.get<std::string>() : uid.dump();
  const bool host = g.host && g.host->uid == text;
  const bool player = (g.p1 && g.p1->uid == text) || (g.p2 && g.p2->uid == text);
  return !host && !player;
}

void SessionGame::initRematch() {
  // 1. The old record stays alive here only.
  const std::shared_ptr<GameRecord> old = game_;
  // A copy, because initGame below resets the tally through the same reference.
  const Json series = series_;
  const std::optional<std::string> oldMusic = old->rule.music;
  // 2.
  GameOptions o;
  // Stage and quest go over as rows, so they aren't looked up again. The rule goes over as JSON,
  // the form in which setGame merges it.
  o.mode = old->mode;
  o.rule = old->rule.toJson();
  if (old->stage) o.stage = old->stage;
  if (old->quest) o.quest = old->quest;
  o.iid = old->iid;
  o.rid = old->rid;
  o.isHost = old->isHost;
  o.isPlayer = old->isPlayer;
  o.isAudience = old->isAudience;
  initGame(o);
  // 3.
  series_ = series;
  // 4.
  GameRecord& g = *game_;
  g.aa.clear();
  g.ab.clear();
  g.au.clear();
  g.isRematch = true;
  g.backSceneId = old->backSceneId;
  // Replaces the seats setGame may just have filled in stage mode. The player records are shared
  // with the old match, not copied, so clearing score and comboMax below changes them there too.
  g.player = old->player;
  g.host = old->host;
  g.pa = old->pa, g.pb = old->pb, g.p1 = old->p1, g.p2 = old->p2;
  g.role = old->role;
  g.stepNo = old->stepNo;
  g.stepAction = old->stepAction;
  g.host_rematch = old->host_rematch, g.pa_rematch = old->pa_rematch, g.pb_rematch = old->pb_rematch;
  g.prize = old->prize;
  // A host's pledge must outlive a failed preparation of the next game.
  g.prizeMortgage = old->prizeMortgage;
  // 5.
  if (g.mode == "pvf" || g.mode == "live") {
    const std::optional<std::string> theme = hooks_.themeMusic ? hooks_.themeMusic() : std::nullopt;
    if (theme) {
      g.rule.music = *theme;
    } else if (oldMusic) {
      const std::string& m = *oldMusic;
      // Without theme music three tracks take turns: live_1, pvf_1, pvf_2 and back to live_1. Any
      // other track stays.
      g.rule.music = m == "live_1" ? "pvf_1" : m == "pvf_1" ? "pvf_2" : m == "pvf_2" ? "live_1" : m;
    }
  }
  // 6.
  for (const auto& seat : {g.pa, g.pb})
    if (seat) seat->score = 0, seat->comboMax = 0;
  // 7.
  g.onlineUser = old->onlineUser;
  g.banUserList = old->banUserList;
}

// ---------------------------------------------------------------- answers and scores

AnswerList& SessionGame::getAnswerList(const std::string& who) {
  // "user" reads a list of its own. Otherwise the choice is between two lists: the uid in pa gets
  // `aa`, and everything else, unknown names included, gets `ab`. The reference points into the
  // current record, so don't keep it across initGame.
  GameRecord& g = *game_;
  if (who == "user") return g.au;
  std::string uid = who;
  if (isSeatName(who)) {
    const auto& seat = who == "p1" ? g.p1 : who == "p2" ? g.p2 : who == "pa" ? g.pa : g.pb;
    if (seat) uid = seat->uid;
  }
  return g.pa && g.pa->uid == uid ? g.aa : g.ab;
}

// An answer counts only once its tick has been reached, which keeps a replayed opponent's later
// answers hidden. One given at tick 7 is absent at tick 5 and shows from tick 7 on.
std::optional<int> SessionGame::getAnswer(const std::string& who, std::optional<int> round, std::optional<int> tick) {
  const auto entry = answerAt(getAnswerList(who), round.value_or(game_->roundNow));
  if (!entry || entry->tick > tick.value_or(game_->timeNow)) return std::nullopt;
  return entry->code;
}

// Unlike getAnswer, this gives the tick even when it lies ahead of the current time.
std::optional<int> SessionGame::getAnswerTime(const std::string& who, std::optional<int> round) {
  const auto entry = answerAt(getAnswerList(who), round.value_or(game_->roundNow));
  if (!entry) return std::nullopt;
  return entry->tick;
}

// A missing answer ends the count and leaves the streak standing; a wrong one sets it to 0. Codes
// 1, 1, 2, 1 give a current streak of 1 and a best of 2.
std::pair<int, int> SessionGame::getCombo(const AnswerList& list, int rounds) {
  int streak = 0, best = 0;
  for (int i = 1; i <= rounds; ++i) {
    const auto entry = answerAt(list, i);
    if (!entry) break;
    streak = entry->code == 1 ? streak + 1 : 0;
    best = std::max(best, streak);
  }
  return {streak, best};
}

std::pair<int, int> SessionGame::getCombo(const std::string& who, std::optional<int> rounds) {
  const auto result = getCombo(getAnswerList(who), rounds.value_or(game_->roundNow));
  if (auto seat = getPlayerData(who)) seat->comboMax = result.second;
  return result;
}

int SessionGame::getScore(const std::string& who, std::optional<MatchRule> rule, std::optional<Json> quiz,
                          std::optional<int> rounds) {
  auto player = getPlayerData(who);
  if (!player) return 0;
  // Copies: the record may change under a hook.
  const MatchRule r = rule ? *rule : game_->rule;
  const Json q = quiz ? *quiz : game_->quiz;
  return getScore(*player, r, q, rounds);
}

// Worked example with time 20, a right answer at tick 5 and a bonus of 10 percent: n = 16 × 200 ×
// 110 = 352000 and d = 2000, which makes 176. The score booster adds 60, giving 236, and the
// rule's last round doubles that to 472.
int SessionGame::getScore(PlayerRecord& player, const MatchRule& rule, const Json& quiz, std::optional<int> rounds) {
  const AnswerList& list = getAnswerList(player.uid);
  const int count = rounds.value_or(rule.round);
  // At least 1, as the time is a divisor below and the upper bound of the clamp.
  const std::int64_t time = std::max(rule.time, 1);
  const bool hasBuff = player.buff && !player.buff->empty() && (*player.buff)[0].has_value();
  const bool scoreBooster = player.booster && player.booster->score > 0;
  std::int64_t total = 0;
  int streak = 0, best = 0;
  for (int i = 1; i <= count; ++i) {
    const auto entry = answerAt(list, i);
    // Rounds after the first missing answer earn nothing, while a wrong answer costs only its own
    // round and the streak.
    if (!entry) break;
    if (entry->code != 1) {
      streak = 0;
      continue;
    }
    best = std::max(best, ++streak);
    // Tick 0 scores like tick 1, and a right answer past the limit like one on the last tick, so
    // the base never drops to zero or below.
    const std::int64_t t = std::clamp<std::int64_t>(entry->tick, 1, time);
    // In whole numbers over time × 100: base (time - t + 1) × 200 ÷ time, times (100 + pct) ÷ 100,
    // plus 60 for the score booster; the last round of the rule doubled; rounded up.
    std::int64_t pct = 0;
    // The first buff value switches on both bonuses: without it the skill bonus is skipped too,
    // while a value of 0 lets it through. A question without a usable `c2id` adds no skill bonus.
    if (hasBuff) {
      if (player.skill && i - 1 < static_cast<int>(quiz.size()) && quiz.is_array()) {
        const Json& question = quiz[static_cast<std::size_t>(i - 1)];
        if (question.is_object())
          if (const auto c2id = toNumber(question.value("c2id", Json(nullptr))); c2id && hooks_.getSkillPlus)
            pct += std::llround(hooks_.getSkillPlus(static_cast<int>(*c2id)));
      }
      pct += std::llround(*(*player.buff)[0]);
    }
    std::int64_t n = (time - t + 1) * 200 * (100 + pct);
    if (scoreBooster) n += 60 * time * 100;
    // Compares with the rule's round count, not with `count`, so a score taken partway through a
    // match has no doubled round.
    if (i == rule.round) n *= 2;
    const std::int64_t d = time * 100;
    // Rounds each round up on its own before adding, so 580000 / 3000 counts as 194. The second
    // branch rounds up for a negative n, where plain division already cuts towards zero.
    total += n >= 0 ? (n + d - 1) / d : -((-n) / d);
  }
  player.score = static_cast<int>(total);
  player.comboMax = best;
  return player.score;
}

std::string SessionGame::getGameSituration(std::optional<std::string> uid, const std::string& phase,
                                           std::optional<int> round) {
  // A recorded winner or loser settles the answer at once. Otherwise `standing` is worked out from
  // pa's side and turned round at the end for the user in pb.
  const std::string who = uid ? *uid : userUid();
  GameRecord& g = *game_;
  if (g.winner == who) return "win";
  if (g.loser == who) return "lose";
  std::string standing;
  if (g.reason == "dc" || g.reason == "calloff") {
    standing = "draw";
  } else if (g.reason == "giveup") {
    standing = "lose";
  } else {
    int rounds = round.value_or(g.roundNow);
    // During the explain phase the current round isn't counted yet.
    if (phase == "explain") --rounds;
    // Scoring writes to the seats, so after this call `score` and `comboMax` hold the values for
    // `rounds`, not for the whole match.
    const int a = getScore("pa", std::nullopt, std::nullopt, rounds);
    const int b = getScore("pb", std::nullopt, std::nullopt, rounds);
    const int margin = a - b;
    // The draw band: a tenth of the most a match can score without bonuses.
    const int band = 20 * (game_->rule.round + 1);
    // With five rounds the band is 20 × 6 = 120: a lead of 119 is still a draw, one of 120 a win.
    standing = std::abs(margin) < band ? "draw" : margin > 0 ? "win" : "lose";
  }
  if (game_->pb && game_->pb->uid == who) {
    if (standing == "win") return "lose";
    if (standing == "lose") return "win";
  }
  return standing;
}

// ---------------------------------------------------------------- replays, chat, unfinished games

ReplayResultRecord SessionGame::getReplayFinalResult(const std::string& who, std::optional<MatchRule> rule,
                                                     std::optional<Json> quiz) {
  const MatchRule r = rule ? *rule : game_->rule;
  const Json q = quiz ? *quiz : game_->quiz;
  auto seat = getPlayerData(who);
  // The answer list takes copies of the (code, tick) pairs; the chat stays in the replay.
  AnswerList list;
  // An empty entry stays an unanswered round and ends the scoring there. A seat without a replay
  // gives an empty list, which replaces the answers stored before.
  if (seat && seat->replay)
    for (const auto& e : seat->replay->room)
      list.push_back(e ? std::optional<AnswerEntry>(AnswerEntry{e->code, e->tick}) : std::nullopt);
  (who == "p1" || who == "pa" || who == "user" ? game_->aa : game_->ab) = list;
  ReplayResultRecord result;
  result.bet = r.bet;
  result.time = r.time;
  result.round = r.round;
  // getScore reads the record's answer lists, not the local copy, so the assignment above has to
  // come first.
  result.score = seat ? getScore(*seat, r, q) : 0;
  result.comboMax = getCombo(list, r.round).second;
  const int fifths = coinFifths(result.comboMax);
  result.coinPlus = hooks_.getCoinPlusByCombo ? hooks_.getCoinPlusByCombo(result.comboMax) : fifths / 5.0;
  // Negative when the streak wins more than the bet: a bet of 100 with a best streak of 3 has a
  // stake of 280, so `lose` is -180.
  result.lose = -streakStake(r.bet, result.comboMax) + r.bet;
  if (result.lose == 0) result.lose = 0;  // no negative zero
  return result;
}

ReplayRecord SessionGame::createReplay(const PlayerRecord& player, const std::string& scenario,
                                       std::optional<MatchRule> rule, std::optional<int> minTick) {
  const MatchRule r = rule ? *rule : game_->rule;
  // The user's own replay may start at tick 0; for others the given minimum applies, or else the
  // record's time booster.
  const int low = player.uid == userUid() ? 0 : minTick.value_or(game_->timeBooster);
  ReplayRecord replay;
  const bool nCorrect = scenario.size() == 9 && scenario.substr(1) == "_correct" && scenario[0] >= '1' &&
                        scenario[0] <= '4';
  const bool known = nCorrect || scenario == "random" || scenario == "all_timeout" || scenario == "all_correct" ||
                     scenario == "all_min" || scenario == "all_wrong";
  // An unknown scenario gives no rounds, only the closing lines copied at the end.
  if (known) {
    for (int i = 1; i <= r.round; ++i) {
      ReplayEntry e;
      e.chat = Json::object();
      if (scenario == "random") {
        e.code = static_cast<int>(dice(1, 4));
        e.tick = static_cast<int>(dice(low, r.time));
      } else if (scenario == "all_timeout") {
        // One tick past the limit, with a code that isn't the right answer, stands for a round
        // that ran out.
        e.code = 0;
        e.tick = r.time + 1;
      } else if (scenario == "all_correct") {
        e.code = 1;
        e.tick = low;
      } else if (scenario == "all_min") {
        // Right on the last tick, the lowest score a right answer can get without bonuses: 200 /
        // 20 = 10 with a time of 20.
        e.code = 1;
        e.tick = r.time;
      } else {
        // The counted scenarios also start out all wrong; the step after the loop then turns their
        // first rounds right and keeps the ticks. "3_correct" over five rounds gives codes 1, 1,
        // 1, 2, 2.
        e.code = 2;
        e.tick = static_cast<int>(dice(low, r.time));
      }
      replay.room.push_back(std::move(e));
    }
    if (nCorrect)
      for (int i = 0; i < scenario[0] - '0' && i < static_cast<int>(replay.room.size()); ++i) replay.room[i]->code = 1;
  }
  if (player.replay) replay.fin = player.replay->fin;
  return replay;
}

void SessionGame::simulate(const std::optional<std::string>& p1, const std::optional<std::string>& p2) {
  if (hooks_.getQuiz) hooks_.getQuiz();
  // The fetch may have waited: the record is read afresh from here on.
  game_->roundNow = game_->rule.round;
  // A seat with no scenario, or "none", keeps the replay it has but is still scored. The result is
  // dropped, as the call is made for the answers, score and comboMax it writes to the record.
  for (const auto& [seatName, scenario] : {std::pair{"p2", p2}, std::pair{"p1", p1}}) {
    if (scenario && *scenario != "none")
      if (auto seat = seatName == std::string("p2") ? game_->p2 : game_->p1)
        seat->replay = createReplay(*seat, *scenario, game_->rule);
    getReplayFinalResult(seatName);
  }
}

// Returns the replay unchanged, or nothing while the record has a time booster.
std::optional<ReplayRecord> SessionGame::boostDownReplay(const ReplayRecord& replay) const {
  if (game_->timeBooster > 0) return std::nullopt;
  return replay;
}

std::optional<std::string> SessionGame::getChat(const Json& line) const {
  if (line.is_string()) return line.get<std::string>();
  if (!line.is_number()) return std::nullopt;
  // Numbered lines come from the quick-chat module's `user` list, when it has one.
  const data::Chat chat;
  const Json list = chat.init().is_object() ? chat.init().value("user", Json(nullptr)) : Json(nullptr);
  const double n = line.get<double>();
  // Lines count from 1 and must be whole: with three lines, 0, 4 and 2.5 all give nothing. The
  // floor test also turns away a NaN before it is used as an index.
  if (!list.is_array() || n < 1 || n > static_cast<double>(list.size()) || std::floor(n) != n) return std::nullopt;
  const Json& text = list[static_cast<std::size_t>(n) - 1];
  if (!text.is_string()) return std::nullopt;
  return text.get<std::string>();
}

// Not a plain getter: each call that finds a game with a `lose` entry counts as one more leave,
// and the stored game is not cleared here. Call it once per check.
std::optional<Json> SessionGame::getUnfinishedGame() {
  User* user = loadedUser();
  if (!user) return std::nullopt;
  const Json game = user->data().attrs.get("game");
  if (!game.is_object() || !game.contains("lose")) return std::nullopt;
  Json& stat = user->data().stat;
  const auto num = [&](const char* k) { return toNumber(stat.value(k, Json(0))).value_or(0); };
  stat["leaveTotal"] = num("leaveTotal") + 1;
  stat["leaveCombo"] = num("leaveCombo") + 1;
  // Reads the streak after it was raised above: a leaveCombo of 2 with a maximum of 2 makes both
  // 3.
  if (num("leaveCombo") > num("leaveComboMax")) stat["leaveComboMax"] = num("leaveCombo");
  return game;
}

Json SessionGame::createChatFromAvatar(const data::AvatarRecord& avatar) {
  eng::Rng& rng = eng::engine().rng();
  // The lines are drawn once, when the avatar is seated, and kept in its replay; createReplay
  // carries them over, so they don't change during a match.
  auto win = avatar.chat.pick("win", rng), draw = avatar.chat.pick("draw", rng), lose = avatar.chat.pick("lose", rng);
  if (!win || !draw || !lose) return Json::array();
  return Json::array({Json::array({0, Json::array({*win, *draw, *lose})})});
}

}  // namespace morvane
