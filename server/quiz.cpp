// The question request of every mode, the jar, logos and question sets.
#include "server/game_server.hpp"

#include <algorithm>
#include <set>

namespace morvane::server {

namespace {

constexpr int kMaxRounds = 30;

std::vector<int> idList(const std::string& text) {
  std::vector<int> ids;
  for (const std::string_view token : splitText(text, ',')) {
    // Nine digits at most keep std::stoi within int: 999999999 fits, while a ten-digit number may
    // not.
    if (!isDigits(token) || token.size() > 9) refuseField("qid");
    ids.push_back(std::stoi(std::string(token)));
  }
  return ids;
}

// The levels a draw picks from, each entry weighing once ("1,1,2" favours level 1); all four by default.
std::vector<int> levelList(const std::string& qlv) {
  // Entries outside 1..4 are dropped without an error: "1,1,7" becomes {1, 1}, and "7" alone falls
  // back to all four levels. The result is never empty, which Picker::draw relies on.
  std::vector<int> levels;
  for (int id : idList(qlv))
    if (id >= 1 && id <= 4) levels.push_back(id);
  if (levels.empty()) levels = {1, 2, 3, 4};
  return levels;
}

bool isCode(const std::string& s) {
  // The cast to unsigned char is needed because std::islower and std::isdigit are undefined for
  // negative char values.
  return !s.empty() && s.size() <= 32 &&
         std::all_of(s.begin(), s.end(), [](char c) { return std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '_'; });
}

// Collects the questions of one request in the order they were picked, with used_ keeping out
// repeats. It holds references, so the bank and the generator must outlive it, and each roll moves
// the caller's generator on.
class Picker {
 public:
  Picker(const QuestionBank& bank, Rng& rng) : bank_(bank), rng_(rng) {}

  void take(const Question* q) {
    // Unknown ids (null) and repeats are skipped silently, so fewer questions may be picked than
    // ids were offered.
    if (q && used_.insert(q->id).second) picked_.push_back(q);
  }
  // One unused question of one of the levels, else of any level; none when the bank is used up.
  void draw(const std::vector<int>& levels) {
    // Rolls a position in the list, not a level, which gives repeated entries their weight: {1, 1,
    // 2} yields level 1 two times in three.
    const int lv = levels[static_cast<std::size_t>(rng_.dice(0, static_cast<int>(levels.size()) - 1))];
    if (drawFrom(bank_.idsOfLevel(lv))) return;
    for (int other = 1; other <= 4; ++other)
      if (drawFrom(bank_.idsOfLevel(other))) return;
  }
  // Draws until `rounds` questions are picked or the bank is used up.
  void fillTo(int rounds, const std::vector<int>& levels) {
    while (static_cast<int>(picked_.size()) < rounds) {
      const std::size_t before = picked_.size();
      draw(levels);
      // No growth means that each level is used up; without this check the loop would never end.
      if (picked_.size() == before) break;
    }
  }
  void drawFromSet(std::vector<int> ids) {
    // Works on its own copy of the set, removing ids already used or absent from the bank, so the
    // roll below can only hit a question that take() accepts.
    std::erase_if(ids, [&](int id) { return used_.contains(id) || !bank_.find(id); });
    if (!ids.empty()) take(bank_.find(ids[static_cast<std::size_t>(rng_.dice(0, static_cast<int>(ids.size()) - 1))]));
  }
  std::size_t size() const { return picked_.size(); }
  const std::vector<const Question*>& picked() const { return picked_; }

 private:
  bool drawFrom(const std::vector<int>& ids) {
    // Filtering first lets a single roll decide. Rolling over the full list would need retries
    // once many ids are used.
    std::vector<int> free;
    for (int id : ids)
      if (!used_.contains(id)) free.push_back(id);
    if (free.empty()) return false;
    take(bank_.find(free[static_cast<std::size_t>(rng_.dice(0, static_cast<int>(free.size()) - 1))]));
    return true;
  }

  const QuestionBank& bank_;
  Rng& rng_;
  std::set<int> used_;
  std::vector<const Question*> picked_;
};

Json quizList(const Picker& p, Rng* seqRng) {
  Json list = Json::array();
  for (const Question* q : p.picked()) {
    Json r = questionRecord(*q);
    if (seqRng) {
      std::vector<int> seq{1, 2, 3, 4};
      // Fisher-Yates shuffle from the last slot down. The roll includes i itself, so an entry may
      // stay in place and all orders can occur.
      for (int i = 3; i > 0; --i) std::swap(seq[static_cast<std::size_t>(i)], seq[static_cast<std::size_t>(seqRng->dice(0, i))]);
      r["seq"] = seq;
    }
    list.push_back(std::move(r));
  }
  return list;
}

}  // namespace

// Common steps come first: mode, bank and seeded picker. Tutor and pve then return from their own
// blocks, while live and pvf share the rest, the only path that sends a shuffled "seq" with each
// question.
Reply GameServer::quiz(const Call& c) {
  const Fields& f = c.fields;
  const std::string mode = f.need("mode", 8);
  if (mode != "pve" && mode != "tutor" && mode != "live" && mode != "pvf") throw refusal("mode_not_supported");
  const QuestionBank* b = bank(f.get("qdb", 32, "zh_tw_2"));
  if (!b) throw refusal("qdb_not_found");
  // One request gives one answer: the draw is seeded by what the request says.
  const std::string salt = mode + "|" + f.get("uid", 32) + "|" + f.get("rtid", 20) + "|" + f.get("rlv", 8) + "|" +
                           f.get("qid", 512) + "|" + f.get("qsid", 64);
  // The same fields and server seed repeat the same draw. The round count is not part of the salt,
  // so in pve asking for 5 instead of 4 draws keeps the first four and adds one.
  Rng rng(options_.seed ^ hashText(salt));
  Picker picker(*b, rng);

  if (mode == "tutor") {
    const RuleRow& first = rules_.row(1);
    for (int r = 0; r < first.round; ++r) picker.draw(levelList(first.qlv));
    // The opponent is built for the number of questions really picked, which is below the rule's
    // round count when the bank runs out.
    return ok(Json{{"quiz", quizList(picker, nullptr)}, {"p2", tutorOpponent(c, static_cast<int>(picker.size()))}});
  }

  const int rounds = static_cast<int>(f.number("round", 1, kMaxRounds, mode == "pve" ? 4 : 5));
  const int time = static_cast<int>(f.number("time", 1, 120, 10));
  const std::vector<int> levels = levelList(f.get("qlv", 64));

  if (mode == "pve") {
    // The reserved ids first; a jar that ran low is topped up with draws of the asked levels.
    for (int id : idList(f.get("qid", 512))) picker.take(b->find(id));
    // Adds only what is missing: with 4 rounds and three valid ids it draws one. Six valid ids all
    // stay, as nothing is cut, so the opponent again goes by the picker's size.
    picker.fillTo(rounds, levels);
    // The reply carries this number plus one. It is part of both the question seed and the
    // opponent seed, so a client that sends the new number next time gets a new draw.
    const long long rtid = f.number("rtid", 0, 1'000'000'000'000LL, 0);
    Json data{{"quiz", quizList(picker, nullptr)}, {"p2", stageOpponent(c, static_cast<int>(picker.size()), time)},
              {"rtid", rtid + 1}};
    const std::string stage = f.get("weather", 32);
    const Json& table = seed_.at("weather");
    const Json cities = table.contains(stage) ? table[stage] : Json::array({"clear"});
    // The day number picks the entry, so it stays the same for a whole UTC day: day 20000 with
    // three entries gives 20000 % 3 = 2, the third. A listed stage must have at least one entry,
    // or the remainder divides by zero.
    data["weather"] = cities[static_cast<std::size_t>((now() / 86400) % static_cast<std::int64_t>(cities.size()))];
    return ok(data);
  }

  // Live and duel: exactly `round` questions, from the active set when it has enough.
  const std::string type = f.get("qstype", 16, "default");
  const std::string qsid = f.get("qsid", 64);
  if (type == "official" || type == "user") {
    const auto row = db_->one("SELECT qids FROM quizsets WHERE id = ? AND type = ?", {qsid, type});
    if (!row) throw refusal("quizset_not_found");
    const std::vector<int> set = Json::parse(row->at(0).value_or("[]")).get<std::vector<int>>();
    for (int asked : idList(f.get("qid", 512))) {
      // Official sets are asked by position from 1, user sets by question id. For the official set
      // [14005, 2003], asking 2 takes question 2003; positions past the end and ids outside a user
      // set are ignored.
      if (type == "official") {
        if (asked >= 1 && asked <= static_cast<int>(set.size())) picker.take(b->find(set[static_cast<std::size_t>(asked - 1)]));
      } else if (std::find(set.begin(), set.end(), asked) != set.end()) {
        picker.take(b->find(asked));
      }
      // Stops at the round count, since a longer list of asked ids would otherwise give too many
      // questions.
      if (static_cast<int>(picker.size()) == rounds) break;
    }
    // One try per entry is enough, as a try either takes an unused question or finds none left.
    // The bound ends the loop when the set is smaller than the round count.
    for (std::size_t tries = 0; static_cast<int>(picker.size()) < rounds && tries < set.size(); ++tries)
      picker.drawFromSet(set);
  }
  // Fills up from the whole bank, both when the set is too small and when no set was asked for.
  picker.fillTo(rounds, levels);
  // The shuffle goes on with the generator that drew the questions, so the option order repeats
  // with the request too.
  return ok(Json{{"quiz", quizList(picker, &rng)}});
}

Json GameServer::stageOpponent(const Call& c, int rounds, int time) {
  const Fields& f = c.fields;
  ReplayInput in;
  in.rounds = rounds;
  in.time = time;
  in.minTick = static_cast<int>(f.number("time_booster", 0, 10, 0));
  in.ulv = f.number("ulv", 0, 100000, 1);
  in.rlv = f.number("rlv", 1, 100000, 1);
  // Each point of "combo_lose" takes 5 points off the boss's knowing chance, up to four: 3 gives
  // 15, and 6 still gives 20.
  const bool boss = f.get("rtype", 16) == "boss";
  // A boss beaten by the player again and again gets a little easier.
  if (boss) in.easier = static_cast<int>(std::min<long long>(f.number("combo_lose", 0, 1000000, 0), 4)) * 5;
  // A generator of its own, with its own prefix, keeps the opponent independent of how many rolls
  // the question draw used.
  Rng rng(options_.seed ^ hashText("replay|" + f.get("uid", 32) + "|" + f.get("rtid", 20) + "|" + f.get("rlv", 8)));
  const std::string scenario = switches_.replayScenario();
  // A scenario name that scenarioRoom does not know gives an empty room, not an error.
  Json room = scenario.empty() ? ruleRoom(rules_.row(in.rlv), in, rng)
                               : scenarioRoom(scenario, in, rng).value_or(Json::array());
  if (boss) {
    const std::string avatar = f.get("ravatar", 32);
    // The avatar becomes part of the uid. An absent one is refused too, because isCode rejects
    // empty text.
    if (!isCode(avatar)) refuseField("ravatar");
    // Merged into the boss's own replay by position: the boss keeps its closing lines.
    return Json{{"uid", "boss_" + avatar}, {"name", f.get("rname", 64)}, {"fbid", ""}, {"avatar", avatar},
                {"replay", {{"room", room}}}};
  }
  const Json& opponents = seed_.at("opponents");
  // A copy, so the fields added below do not change the shared seed data.
  Json p2 = opponents[static_cast<std::size_t>(rng.dice(0, static_cast<int>(opponents.size()) - 1))];
  Json skill = Json::object();
  // The highest skill level grows with the rule level: 1 gives 1, 45 gives 3, and 97 or more gives
  // 5.
  const int top = 1 + static_cast<int>(std::min<long long>(in.rlv, 97) / 20);
  // Three rolls, but a repeated key overwrites the earlier one, so the opponent has one to three
  // skills.
  for (int k = 0; k < 3; ++k) skill[std::to_string(rng.dice(1, 36))] = rng.dice(1, top);
  p2["skill"] = skill;
  const Json& lines = seed_.at("finLines");
  const Json line = lines[static_cast<std::size_t>(rng.dice(0, static_cast<int>(lines.size()) - 1))];
  Json replay{{"room", room}, {"fin", Json::array({Json::array({Json::array({1, line})})})}};
  // Now and then a line during a round, at the tick the opponent answers.
  if (!room.empty() && rng.dice(1, 100) <= 50) {
    const std::size_t r = static_cast<std::size_t>(rng.dice(0, static_cast<int>(room.size()) - 1));
    // A round without an answer has tick time + 1; the cut brings it back into the round, from 11
    // to 10 when time is 10.
    const int tick = std::min(room[r][1].get<int>(), time);
    const Json& chat = seed_.at("roundLines");
    room[r].push_back(Json{{std::to_string(tick),
                            Json::array({tick, chat[static_cast<std::size_t>(rng.dice(0, static_cast<int>(chat.size()) - 1))]})}});
    // The replay took its copy of the room before the line was added, so the changed room has to
    // be stored again.
    replay["room"] = room;
  }
  p2["replay"] = replay;
  return p2;
}

Json GameServer::tutorOpponent(const Call& c, int rounds) {
  ReplayInput in;
  in.rounds = rounds;
  in.time = rules_.row(1).time;
  // With RuleRow's default chances of 60..75 this leaves 20..35 percent. Both levels in the input
  // stay 1, so no growth is added.
  in.easier = 40;  // the coach lets a new player win most of the time
  Rng rng(options_.seed ^ hashText("tutor|" + c.fields.get("uid", 32)));
  const std::string scenario = switches_.replayScenario();
  const Json room = scenario.empty() ? ruleRoom(rules_.row(1), in, rng)
                                     : scenarioRoom(scenario, in, rng).value_or(Json::array());
  // The coach's replay is replaced whole, so it brings its closing line.
  const Json fin = Json::array({Json::array({Json::array({0, seed_.at("tutorLine")})})});
  return Json{{"uid", "tutor"}, {"name", c.fields.get("rname", 64, "教練")}, {"fbid", ""}, {"avatar", "tutor"},
              {"replay", {{"room", room}, {"fin", fin}}}};
}

Reply GameServer::jar(const Call& c) {
  const QuestionBank* b = bank(c.captures[0]);
  // The path names the bank twice, and both parts must agree.
  if (!b || c.captures[0] != c.captures[1]) return plain(404, "Not Found");
  return rawJson(b->jar());
}

Reply GameServer::logo(const Call& c) {
  const QuestionBank* b = bank(c.captures[0]);
  // The name is joined to a file path, so anything but a bare file name is answered with 404.
  if (!b || !isBareFileName(c.captures[1])) return plain(404, "Not Found");
  return fileReply(b->dir() + "/logo/" + c.captures[1], "image/png");
}

Reply GameServer::quizsetList(const Call& c) {
  const std::string fbid = c.fields.get("fbid", 32);
  Json list = Json::array();
  // An unusable social id is bound as empty text, and the owner <> '' test then leaves only the
  // official sets.
  for (const auto& r : db_->query("SELECT id, name, type, qids FROM quizsets WHERE type = 'official' OR "
                                  "(type = 'user' AND owner = ? AND owner <> '') ORDER BY position",
                                  {isUsableSocialId(fbid) ? fbid : std::string()})) {
    list.push_back(Json{{"id", r[0].value_or("")}, {"name", r[1].value_or("")}, {"type", r[2].value_or("")},
                        {"size", Json::parse(r[3].value_or("[]")).size()}});
  }
  return ok(list);
}

// A user's set goes only to the account linked to its owner's social id; any other caller hears that
// there is no such set.
Reply GameServer::userQuizset(const Call& c) {
  const std::string qsid = c.fields.need("qsid", 64);
  const Account caller = deviceAccount(c.fields);
  const auto row = db_->one("SELECT qids, owner FROM quizsets WHERE id = ? AND type = 'user'", {qsid});
  // The empty check matters because a missing owner reads as "" and would match an account without
  // a social id.
  if (!row || caller.fbid.empty() || row->at(1).value_or("") != caller.fbid) throw refusal("quizset_not_found");
  return ok(Json::parse(row->at(0).value_or("[]")));
}

}  // namespace morvane::server
