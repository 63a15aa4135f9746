// Matchmaking tests of the room modes: the server's side of invite codes (replies, refusals and
// the codes as the local server keeps them), the matchmaking's hooks on them and what the dialog
// showed.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lib/_NET.hpp"
#include "lib/httpEx.hpp"
#include "src/ext/match/matchmaking.hpp"
#include "tests/harness/match_cluster.hpp"
#include "tests/harness/match_standins.hpp"

namespace morvane::testing {

inline HttpEvent reply(Json data) {
  HttpEvent e;
  e.status = 200;
  e.json = Json{{"code", 1}, {"data", std::move(data)}};
  return e;
}

inline HttpEvent refused(const std::string& error, const std::string& msg = "連線伺服器錯誤",
                         const std::string& title = "請稍候再試") {
  HttpEvent e;
  e.status = 200;
  e.isFailed = true;
  e.error = error;
  e.errorMsg = msg;
  e.errorTitle = title;
  return e;
}

// A code is bound only while unbound ("0" or 0); binding "0" or 0 frees it. New codes count up
// from 123456.
struct Invites {
  std::map<std::string, Json> rid;
  std::vector<Json> sets;
  int mode = 3;          // the mode the look-up reports
  bool failNew = false;  // a new code is refused
  int next = 123456;

  static bool bound(const Json& r) { return !r.is_null() && r != Json("0") && r != Json(0); }
  HttpEvent set(const Json& f) {
    sets.push_back(f);
    if (!f.contains("iid")) {
      if (failNew) return refused("server_error");
      const std::string iid = std::to_string(next++);
      rid[iid] = "0";
      return reply(Json{{"iid", iid}});
    }
    const std::string iid = f["iid"];
    const Json room = f.value("rid", Json());
    if (bound(room) && bound(rid[iid]) && rid[iid] != room) return refused("invite_is_bound");
    rid[iid] = room;
    return reply(Json{{"iid", iid}});
  }
  HttpEvent get(const std::string& iid) {
    const auto it = rid.find(iid);
    return it == rid.end() ? reply(Json::object()) : reply(Json{{"iid", iid}, {"rid", it->second}, {"mode", mode}});
  }
};

// The matchmaking's hooks for a client `p` (its `c`, `fbid`, `friends`, `quizsetFails` and the
// `scenes` it went to) on the invite codes, the code "666666" banned.
template <class P>
match::MatchmakingHooks matchmakingHooks(P& p, std::shared_ptr<Invites> invites, std::pair<int, int> liveConfig) {
  match::MatchmakingHooks h;
  h.setInvite = [invites](const Json& f) { return invites->set(f); };
  h.getInvite = [invites](const std::string& iid) { return invites->get(iid); };
  h.getQuizsetList = [&p] { return p.quizsetFails ? refused("server_error") : reply(Json::array()); };
  h.isBanned = [](const std::string& iid) { return iid == "666666"; };
  h.userSeat = [&p] { return Json{{"uid", p.c->uid}, {"fbid", p.fbid}, {"name", "n" + p.c->uid}, {"avatar", "user_1"}}; };
  h.friendList = [&p] { return p.friends; };
  h.liveConfig = [liveConfig] { return liveConfig; };
  h.gotoScene = [&p](const std::string& s) { p.scenes.push_back(s); };
  return h;
}

// The errors the client's matchmaking dialog showed, in order.
inline std::vector<std::string> dialogErrors(MatchCluster& cluster, ClusterClient& c) {
  return cluster.with(c, [] {
    std::vector<std::string> out;
    for (const Json& call : standInLog().of("dialog.match", "showError")) out.push_back(call["args"][0]);
    return out;
  });
}

// The time from the dialog's cancel button to its first error (ms).
inline double dialogErrorDelay(MatchCluster& cluster, ClusterClient& c) {
  return cluster.with(c, [] {
    return standInLog().of("dialog.match", "showError").at(0)["at"].get<double>() -
           standInLog().of("dialog.match.bg", "showCancelButton").at(0)["at"].get<double>();
  });
}

// The property table of the client's room, as the room service has it.
inline Json roomTable(MatchCluster& cluster, ClusterClient& c) {
  return cluster.run(c, [] { return NET().getRoomInfo(true).value_or(Json())["data"]["propertyTable"]; });
}

}  // namespace morvane::testing
