/*
 * Each function looks up the engine's `DuelPorts` table, calls the matching entry if it is filled,
 * and otherwise turns to the loaded module. With neither, `duelEngine` throws, while the user,
 * quiz and theme calls return null, false or an empty object.
 */
#include "src/ext/pvf/duel_ports.hpp"

#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ext/_THEME.hpp"
#include "src/ext/pve/pve.hpp"

namespace morvane::pvf {

DuelPorts& duelPorts() { return eng::engine().service<DuelPorts>(); }

SessionGame& duelEngine() {
  const DuelPorts& p = duelPorts();
  // A filled entry wins even when it returns null: the session is not tried then, and the throw
  // below follows.
  SessionGame* e = p.engine ? p.engine() : findSession() ? &findSession()->match() : nullptr;
  if (!e) throw ProgrammingError("[pvf]", "match engine missing");
  return *e;
}

Json duelUser(const std::string& op, const Json& args) {
  const DuelPorts& p = duelPorts();
  if (p.user) return p.user(op, args);
  if (!globals().isDeclared("_USER")) return nullptr;
  return USER().call(op, args);
}

void duelSaveUser() {
  const DuelPorts& p = duelPorts();
  if (p.saveUser) return p.saveUser();
  if (globals().isDeclared("_USER")) USER().save();
}

bool duelGetQuiz() {
  const DuelPorts& p = duelPorts();
  if (p.getQuiz) return p.getQuiz();
  Session* session = findSession();
  if (!session) return false;
  const auto record = session->getQuiz();
  // No record and a record with `isError` both count as failure, on which `prep` shows its network
  // error.
  return record && !record->isError;
}

Json duelTheme() {
  const DuelPorts& p = duelPorts();
  if (p.theme) return p.theme();
  if (!globals().isDeclared("_THEME")) return Json::object();
  const ThemeRecord& t = THEME().getTheme();
  Json out = Json::object();
  // `prep` tests for each key, so one left out here keeps the rule's present value.
  if (!t.room.empty()) out["room"] = t.room;
  if (t.music) out["music"] = *t.music;
  return out;
}

void duelSound(const std::string& name) {
  const DuelPorts& p = duelPorts();
  if (p.sound) return p.sound(name);
  pve::playSound(name);
}

}  // namespace morvane::pvf
