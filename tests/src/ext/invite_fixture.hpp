// The server's side of invite codes for matchmaking tests: replies, refusals and the codes as the
// local server keeps them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "lib/httpEx.hpp"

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

}  // namespace morvane::testing
