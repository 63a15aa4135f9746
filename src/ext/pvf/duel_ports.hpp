// What the duel's screen plug-ins (rounds, results, the box) use of the session, the player record
// and the theme, reached through one table per engine. Each entry defaults to the loaded `_SESSION`,
// `_USER` and `_THEME`; a client without them (a test cluster) fills the entries it needs.
#pragma once

#include <functional>
#include <string>

#include "engine/core/engine.hpp"
#include "lib/base.hpp"

namespace morvane {
class SessionGame;
}

namespace morvane::pvf {

struct DuelPorts {
  explicit DuelPorts(eng::Engine&) {}
  // The match engine on the current record; default `_SESSION`'s.
  std::function<SessionGame*()> engine;
  // An operation of the player record (`returnsOnlinePrize`, `getOnlinePrizeInfo`); default `_USER`.
  std::function<Json(const std::string& op, const Json& args)> user;
  std::function<void()> saveUser;
  // Fetches the questions of the current record's rule into it (inside a task); whether it worked.
  std::function<bool()> getQuiz;
  // Today's theme's room look and music codes ({room, music}; a missing one is left out).
  std::function<Json()> theme;
  // Plays a sound by name; default through `_AUDIO` when loaded.
  std::function<void(const std::string&)> sound;
};

DuelPorts& duelPorts();

// The entries with their defaults applied; a missing engine raises.
SessionGame& duelEngine();
Json duelUser(const std::string& op, const Json& args);
void duelSaveUser();
bool duelGetQuiz();
Json duelTheme();
void duelSound(const std::string& name);

}  // namespace morvane::pvf
