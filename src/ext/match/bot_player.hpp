// A player that a scripted bot plays in the device's room: a test account on a room connection of
// its own (a room client object of its own, never `_NET`), joined to the room `_NET` is in. It
// claims its seat with a lock and writes only its own keys, so the room takes each write as that
// player's under the room's ordinary writer rules. Its answer list persists across matches.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "lib/_BOT.hpp"
#include "lib/base.hpp"
#include "lib/tesselEx.hpp"

namespace morvane::match {

class BotPlayer {
 public:
  BotPlayer(std::string uid, std::string name, std::string fbid = {}, std::string avatar = {});
  ~BotPlayer();
  BotPlayer(const BotPlayer&) = delete;
  BotPlayer& operator=(const BotPlayer&) = delete;

  const std::string uid, name, fbid, avatar;
  Json answers = Json::array();  // [[code, tick], ...], one entry per answered round

  // The seat entry: `uid`, then `fbid`, `name` and `avatar` where the player has them.
  Json entry() const;

  // Inside a task: joins the device's current room unless it is in it; whether it is now.
  bool join();
  // These run inside a task; each first joins the device's current room (once per room) and does
  // nothing when that fails.
  void claim(const std::string& key);                 // locks `key` with the seat entry
  void publish(const Json& properties);
  void remove(const std::string& key);
  // Appends {code, tick} to the list and publishes the whole list as `key`.
  void answer(const std::string& key, int code, int tick);

  // The player's connection, once made.
  Tessel* connection() const { return tessel_.get(); }
  bool isInRoom(const std::string& rid) const;

 private:
  std::unique_ptr<Tessel> tessel_;
  bool joining_ = false;
};

// One scenario of a bot module.
struct BotScenario {
  std::function<void()> init = [] {};
  std::function<void(const Command&)> exec = [](const Command&) {};
};

// A bot module's constructor over its scenario table (a default BotScenario is "none"): binds the
// scenario's operations to a new bot standing for test account `account` (1 to 4) with the test
// invite code, runs `init` and returns it; an unknown scenario raises.
BotConstructor botConstructor(std::string tag, std::map<std::string, BotScenario> scenarios, int account);

// The rule's seconds of a question in the current match record, at least 1: the upper end of the
// bots' random ticks and delays.
int ruleSeconds();

// The part of a first-player bot's script that plays the second seat `pb` with `b`: on `pa`'s first
// entry it joins and claims `pb` 1000 ms later; on "round_start" it answers {code, tick} after
// `delayMs`. Whether the command was one of those.
bool playSecondSeat(const std::shared_ptr<BotPlayer>& b, const Command& c, int code, int tick, double delayMs);

// Runs `fn` in a task of its own after `ms` (divided by the speed factor).
void botAfter(double ms, std::function<void()> fn);

}  // namespace morvane::match
