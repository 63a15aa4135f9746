// Duels on a cluster of clients: each client with the duel's room service on its own match engine,
// the player record's prize operations kept in a small ledger, and the queued commands read back.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/_BOT.hpp"
#include "lib/_CMD.hpp"
#include "lib/_NET.hpp"
#include "src/ext/pvf/service_pvf.hpp"
#include "tests/harness/match_cluster.hpp"

namespace morvane::testing {

using Cmds = std::vector<std::string>;

inline Json duelSeat(const std::string& uid, const std::string& fbid = "") {
  return Json{{"uid", uid}, {"fbid", fbid}, {"name", "n" + uid}, {"avatar", "user_1"}};
}

// One client of a duel: its service, the chests it holds and its one pledge, and what the service
// asked of the screens.
struct Duelist {
  ClusterClient* c = nullptr;
  std::shared_ptr<pvf::DuelService> svc;
  int chests = 3, saves = 0, alerts = 0, leaves = 0;
  std::string pledge;
  std::vector<std::string> banned, bots;
  std::optional<Json> friends;

  GameRecord& g() { return *c->game; }

  match::ServiceHooks hooks() {
    match::ServiceHooks h;
    ClusterClient* client = c;
    h.engine = [client] { return client->matchEngine.get(); };
    h.ownUid = [uid = c->uid] { return uid; };
    h.banInvite = [this](const std::string& iid) { banned.push_back(iid); };
    h.user = [this](const std::string& op, const Json& args) -> Json {
      const std::string prize = args.is_array() && !args.empty() && args[0].is_string() ? args[0].get<std::string>() : "";
      if (op == "getOnlinePrizeInfo") {
        const auto colon = prize.find(':');
        return colon == std::string::npos ? Json() : Json{{"uid", prize.substr(0, colon)}};
      }
      if (op == "removeOnlinePrize" && pledge.empty()) --chests, pledge = prize, g().prizeMortgage = prize;
      if (op == "returnsOnlinePrize" && !pledge.empty()) ++chests, pledge.clear(), g().prizeMortgage.clear();
      return nullptr;
    };
    h.saveUser = [this] { ++saves; };
    h.alertTimeout = [this] { ++alerts; };
    h.leaveGame = [this] { ++leaves; };
    h.roomRow = [](const std::string& code) -> Json {
      return code == "tutor" || code == "room_2" ? Json{{"code", code}} : Json();
    };
    h.friendList = [this] { return friends; };
    h.wallClock = [client] { return client->engine->wall().now(); };
    return h;
  }

  // Joins the cluster as `uid`: a duel record in "lobby" with the invite code "777", the service
  // installed in the room layer and a bot noting what it is told.
  Duelist(MatchCluster& cluster, const std::string& uid) : c(&cluster.add(uid)) {
    c->installMatchEngine();
    cluster.with(*c, [&] {
      GAME().mode = "pvf";
      GAME().state = "lobby";
      GAME().iid = "777";
      svc = pvf::makeDuelService(hooks());
      NET().setService(svc->netService());
      auto bot = std::make_shared<Bot>();
      bot->exec = [this](const Command& cmd) { bots.push_back(cmd.action()); };
      BOT().add("probe", bot);
    });
  }

  // The commands queued since the last call, as "action" or "action:role/round", then cleared.
  Cmds drain(MatchCluster& cluster) {
    return cluster.with(*c, [&] {
      Cmds out;
      for (const CommandRef& cmd : CMD().pending()) {
        if (cmd->status == Command::Done) continue;
        std::string s = cmd->action();
        if (cmd->data.contains("role")) s += ":" + cmd->data["role"].get<std::string>();
        if (cmd->data.contains("round")) s += ":" + cmd->data["round"].dump();
        out.push_back(s);
      }
      CMD().clear();
      return out;
    });
  }
  // The room writes this client made since `from` in its run log: {set, remove}.
  std::vector<Json> writes(std::size_t from = 0) const {
    std::vector<Json> out;
    for (std::size_t i = from; i < c->runLog.size(); ++i)
      if (c->runLog[i].value("room", "") == "updateProperties") out.push_back(c->runLog[i]);
    return out;
  }
};

}  // namespace morvane::testing
