/*
 * Plays a scripted player over a room connection of its own and times what it does. The seat claim
 * and the property writes go through `join`, which connects on first use, follows the device to
 * its present room and lets one caller join at a time. Because `join` waits, these calls belong
 * inside a task, which `botAfter` supplies for delayed steps. A factory beside the player turns
 * scenario tables into bots.
 */
#include "src/ext/match/bot_player.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "lib/_NET.hpp"
#include "lib/cowork.hpp"
#include "lib/timing.hpp"
#include "lib/vantleEx.hpp"
#include "lib/_APP.hpp"
#include "src/ext/_SESSION/game_record.hpp"

namespace morvane::match {

BotPlayer::BotPlayer(std::string u, std::string n, std::string f, std::string a)
    : uid(std::move(u)), name(std::move(n)), fbid(std::move(f)), avatar(std::move(a)) {}

// The connection closes without a word: the room frees the player's presence by its own limits.
BotPlayer::~BotPlayer() = default;

Json BotPlayer::entry() const {
  Json e{{"uid", uid}};
  if (!fbid.empty()) e["fbid"] = fbid;
  e["name"] = name;
  if (!avatar.empty()) e["avatar"] = avatar;
  return e;
}

// Being connected is not enough: a player still in an earlier room has another `rid`, which makes
// `join` move it.
bool BotPlayer::isInRoom(const std::string& rid) const {
  return tessel_ && tessel_->isConnected() && tessel_->isJoinRoom && tessel_->rid == rid;
}

bool BotPlayer::join() {
  // Holds a second task while a first one is joining; otherwise both could start a join on the
  // same connection. The room id is read only after this wait, so a room change in the meantime is
  // noticed.
  WAIT(std::function<bool()>([this] { return joining_; }));
  const std::string rid = NET().rid;
  if (rid.empty()) return false;
  if (isInRoom(rid)) return true;
  joining_ = true;
  // Clears the flag on every way out, a failed join or an exception included; left set, it would
  // hold the next caller at the wait above.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{joining_};
  if (!tessel_) {
    // The same room service as the device's connection: its server (or in-process hub) and the
    // lookup it made, so the player needs no lookup of its own.
    Tessel& device = NET().tessel();
    tessel_ = std::make_unique<Tessel>(eng::engine());
    tessel_->init();
    if (device.client && device.client->hub()) tessel_->client->useHub(device.client->hub());
    if (!device.host.empty()) {
      tessel_->host = device.host;
      tessel_->timeLookup = device.timeLookup;
      tessel_->client->setHost(device.host);
    }
    // A seeded test account signs in with its own id as its device.
    tessel_->hooks.playerUid = [u = uid] { return u; };
    tessel_->hooks.credential = [u = uid] { return u; };
  } else if (tessel_->isConnected()) {
    // Connected but in another room, so it leaves that one first; a dropped connection goes
    // straight to the join.
    tessel_->leave(false);
  }
  const Json joined = tessel_->join(uid, rid, std::nullopt);
  if (joined.value("isError", false)) {
    ps("[bot] " + uid + " could not join " + rid + ":", joined);
    return false;
  }
  return true;
}

void BotPlayer::claim(const std::string& key) {
  if (!join()) return;
  const Json r = tessel_->lock(Json{{key, entry()}});
  if (r.value("isError", false)) ps("[bot] " + uid + " lock " + key + " refused:", r);
}

void BotPlayer::publish(const Json& properties) {
  if (join()) tessel_->setRoomInfo(properties);
}

void BotPlayer::remove(const std::string& key) {
  if (join()) tessel_->removeRoomInfo({key});
}

// The list grows before the join is tried, so an answer whose publishing fails still goes out with
// the next one. After {1, 4} and {2, 7} the key gets [[1, 4], [2, 7]].
void BotPlayer::answer(const std::string& key, int code, int tick) {
  answers.push_back(Json::array({code, tick}));
  publish(Json{{key, answers}});
}

BotConstructor botConstructor(std::string tag, std::map<std::string, BotScenario> scenarios, int account) {
  return [tag = std::move(tag), scenarios = std::move(scenarios), account](const std::string& scenario) {
    const auto it = scenarios.find(scenario);
    if (it == scenarios.end()) throw ProgrammingError(tag, "no scenario " + scenario);
    const AppConfig& app = APP();
    const std::string* const ids[][3] = {{&app.uid_1, &app.name_1, &app.fbid_1}, {&app.uid_2, &app.name_2, &app.fbid_2},
                                         {&app.uid_3, &app.name_3, &app.fbid_3}, {&app.uid_4, &app.name_4, &app.fbid_4}};
    // Accounts count from 1 and the clamp keeps the index inside the four rows: 3 gives index 2, 0
    // gives index 0, 9 gives index 3.
    const auto& id = ids[std::clamp(account, 1, 4) - 1];
    auto bot = std::make_shared<Bot>(Bot{.uid = *id[0], .name = *id[1], .fbid = *id[2], .iid = app.iid});
    bot->init = it->second.init;
    bot->exec = it->second.exec;
    bot->init();
    return bot;
  };
}

int ruleSeconds() {
  const auto g = findGame();
  return g && g->rule.time >= 1 ? static_cast<int>(g->rule.time) : 1;
}

bool playSecondSeat(const std::shared_ptr<BotPlayer>& b, const Command& c, int code, int tick, double delayMs) {
  // The timers hold the player weakly, so a delay does not keep a dropped bot and its connection
  // alive; the step then does nothing.
  const std::weak_ptr<BotPlayer> weak = b;
  const std::string action = c.action();
  if (action == "user_enter_game" && c.data.value("role", Json()) == "pa") {
    // Joining now lets the connection come up during the 1000 ms. The claim calls `join` again,
    // which waits for a join under way and retries a failed one.
    SYNC([b] { b->join(); }, "bot:join");
    botAfter(1000, [weak] {
      if (const auto b = weak.lock()) b->claim("pb");
    });
    return true;
  }
  if (action == "round_start") {
    botAfter(delayMs, [weak, code, tick] {
      if (const auto b = weak.lock()) b->answer("ab", code, tick);
    });
    return true;
  }
  return false;
}

void botAfter(double ms, std::function<void()> fn) {
  // The timer callback only starts a task, because `fn` may wait, as `BotPlayer::join` does.
  timer::delay(ms, [fn = std::move(fn)](const eng::TimerEvent&) { SYNC(fn, "bot"); });
}

}  // namespace morvane::match
