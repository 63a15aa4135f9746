/*
 * Connects the match engine to the session and the player record. `installSessionGame` hands the
 * engine callbacks for the skill bonus, the streak multiplier and the question fetch, stores the
 * resulting match in the session, then defines the session operations that start, change or repeat
 * a match. Their JSON arguments pass through `gameOptionsFromJson`, which ignores fields of the
 * wrong type.
 */
#include "src/ext/_SESSION/session_game.hpp"

#include "lib/helpers.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"

namespace morvane {

namespace {

// The user's own score bonus of a subject: `getSkillPlus` of the player record, 0 without one.
double userSkillPlus(int subjectId) {
  if (!globals().peek("_USER")) return 0;
  User& user = USER();
  if (!user.hasRecord()) return 0;
  // A result that is no number counts as no bonus.
  return toNumber(user.call("getSkillPlus", Json::array({subjectId}))).value_or(0);
}

// The coin multiplier of a best streak: `getCoinPlusByCombo` of the player record; without one the
// same rule, 1 below a streak of 1, else (streak + 4) / 5.
double userCoinPlusByCombo(int streak) {
  // Dividing by 5.0 keeps the fraction: a streak of 2 gives 1.2 and a streak of 6 gives 2. It also
  // serves as the fallback when the player record's own call returns no number.
  const double plain = streak < 1 ? 1 : (streak + 4) / 5.0;
  if (!globals().peek("_USER")) return plain;
  User& user = USER();
  if (!user.hasRecord()) return plain;
  return toNumber(user.call("getCoinPlusByCombo", Json::array({streak}))).value_or(plain);
}

}  // namespace

GameOptions gameOptionsFromJson(const Json& j) {
  GameOptions o;
  if (!j.is_object()) return o;
  const auto text = [&](const char* key, std::optional<std::string>& out) {
    if (const auto it = j.find(key); it != j.end() && it->is_string()) out = it->get<std::string>();
  };
  const auto flag = [&](const char* key, std::optional<bool>& out) {
    if (const auto it = j.find(key); it != j.end() && it->is_boolean()) out = it->get<bool>();
  };
  const auto whole = [&](const char* key) -> std::optional<int> {
    const auto it = j.find(key);
    // Stricter than `MatchRule::merge`: a numeric text such as "3" or a float such as 3.0 is
    // treated as absent.
    if (it == j.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<int>();
  };
  text("mode", o.mode);
  if (const auto it = j.find("stage"); it != j.end() && it->is_string()) o.stage = it->get<std::string>();
  if (const auto quest = whole("quest")) o.quest = *quest;
  o.rlv = whole("rlv");
  // Taken over as raw JSON; only its being an object is checked here, not the keys inside.
  if (const auto it = j.find("rule"); it != j.end() && it->is_object()) o.rule = *it;
  text("room", o.room);
  text("music", o.music);
  text("iid", o.iid);
  text("rid", o.rid);
  text("backSceneId", o.backSceneId);
  flag("isHost", o.isHost);
  flag("isPlayer", o.isPlayer);
  flag("isAudience", o.isAudience);
  flag("isTutor", o.isTutor);
  return o;
}

void installSessionGame(Session& session) {
  MatchHooks hooks;
  hooks.getSkillPlus = userSkillPlus;
  hooks.getCoinPlusByCombo = userCoinPlusByCombo;
  // Holds the session by reference, so the session must outlive the match that keeps this hook.
  hooks.getQuiz = [&session] { session.getQuiz(); };
  // The match is set before the operations below are defined, since each of them goes through
  // `s.match()`.
  session.setMatch(installMatchEngine(session.ds(), session.game, session.series, std::move(hooks)));
  // The operations act on the session passed to them rather than a captured one, and return null
  // because their effect is on the match.
  session.define("initGame", [](Session& s, const Json& args) {
    s.match().initGame(gameOptionsFromJson(args));
    return Json(nullptr);
  });
  session.define("setGame", [](Session& s, const Json& args) {
    s.match().setGame(gameOptionsFromJson(args));
    return Json(nullptr);
  });
  session.define("initRematch", [](Session& s, const Json&) {
    s.match().initRematch();
    return Json(nullptr);
  });
}

}  // namespace morvane
