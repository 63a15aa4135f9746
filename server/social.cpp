// Friend rows, other players' profiles and invite codes.
#include "server/game_server.hpp"

#include "server/secure_random.hpp"

#include <algorithm>

namespace morvane::server {

namespace {

constexpr std::size_t kMaxFriends = 500;

Json friendRow(const Database::Row& r) {
  const auto num = [&](std::size_t i) { return std::stod(r[i].value_or("0")); };
  return Json{{"fbid", r[0].value_or("")}, {"uid", r[1].value_or("")}, {"name", r[2].value_or("")},
              {"lv", num(3)}, {"stage", num(4)}, {"win", num(5)}, {"play", num(6)}, {"collection", num(7)}};
}

// Ranked by stage, level and collection (higher first), then uid (lower first).
bool rankedBefore(const Json& a, const Json& b) {
  for (const char* k : {"stage", "lv", "collection"})
    if (a[k].get<double>() != b[k].get<double>()) return a[k].get<double>() > b[k].get<double>();
  return std::stoll(a["uid"].get<std::string>()) < std::stoll(b["uid"].get<std::string>());
}

}  // namespace

Reply GameServer::friendList(const Call& c) {
  const std::optional<Account> self = account(c.fields.get("uid", 32));
  if (!self) throw refusal("user_not_found");
  std::vector<std::string> ids = c.fields.list("f", kMaxFriends, 32);
  std::erase_if(ids, [](const std::string& id) { return !isUsableSocialId(id); });
  if (!self->fbid.empty()) ids.push_back(self->fbid);
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  Json rows = Json::array();
  for (const std::string& id : ids) {
    const auto r = db_->one("SELECT fbid, uid, name, lv, stage, win, play, collection FROM accounts WHERE fbid = ?",
                            {id});
    if (r) rows.push_back(friendRow(*r));
  }
  std::sort(rows.begin(), rows.end(), rankedBefore);
  return ok(Json{{"friendlist", rows}});
}

// Another player's card: only the level and the category answers of the record, never the record.
Reply GameServer::profile(const Call& c) {
  const std::optional<Account> a = account(c.fields.get("uid", 32));
  if (!a) throw refusal("user_not_found");
  const Json record = Json::parse(a->userdata.empty() ? "{}" : a->userdata, nullptr, false);
  Json card{{"uid", a->uid}, {"lv", a->lv}};
  Json c1 = Json::array();
  for (int i = 0; i < 6; ++i) c1.push_back(Json::array({"0", "0"}));
  if (record.is_object()) {
    if (record.contains("lv") && (record["lv"].is_number() || record["lv"].is_string())) card["lv"] = record["lv"];
    if (record.contains("c1") && record["c1"].is_array()) c1 = record["c1"];
    for (const char* k : {"nick", "avatar"})
      if (record.contains(k) && record[k].is_string()) card[k] = record[k];
  }
  card["c1"] = c1;
  return ok(jsonText(card));
}

Reply GameServer::setInvite(const Call& c) {
  const Fields& f = c.fields;
  const std::string pwd = f.get("pwd", 64);
  const std::string iid = f.get("iid", 6);
  return db_->transaction([&] {
    if (!iid.empty()) {
      const auto row = db_->one("SELECT pwd FROM invites WHERE iid = ?", {iid});
      if (!row || row->at(0).value_or("") != pwd) throw refusal("invite_not_found");
      if (f.has("rid")) {
        const std::string rid = f.get("rid", 64);
        if (rid.empty() || !std::all_of(rid.begin(), rid.end(), [](char ch) {
              return std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_';
            }))
          refuseField("rid");
        // A code leads to one room: only an unbound code is bound (two guests of a new code race to
        // create it); "0" releases it.
        const auto bound = db_->one("SELECT rid FROM invites WHERE iid = ?", {iid});
        const std::string current = bound ? bound->at(0).value_or("0") : "0";
        if (rid != "0" && current != "0" && current != rid) throw refusal("invite_is_bound");
        db_->exec("UPDATE invites SET rid = ? WHERE iid = ?", {rid, iid});
      }
      if (f.has("status"))
        db_->exec("UPDATE invites SET status = ?, extra = ? WHERE iid = ?", {f.get("status", 16), jsonText(f.json()), iid});
      return ok(Json{{"iid", iid}});
    }
    const long long mode = f.number("mode", 2, 3, f.has("status") ? 2 : 0);
    if (mode == 0) refuseField("mode");
    // Whoever holds the code finds the room: it comes from the random source, not the seed.
    std::string code;
    do {
      code = std::to_string(randomBetween(100000, 999999));
    } while (db_->one("SELECT 1 FROM invites WHERE iid = ?", {code}));
    db_->exec("INSERT INTO invites(iid, rid, mode, pwd, status, extra, created) VALUES(?, '0', ?, ?, ?, ?, ?)",
              {code, static_cast<std::int64_t>(mode), pwd, f.get("status", 16), jsonText(f.json()), now()});
    return ok(Json{{"iid", code}});
  });
}

// An unknown code and a wrong password look the same: no `iid`.
Reply GameServer::getInvite(const Call& c) {
  const std::string iid = c.fields.get("iid", 6);
  const std::string pwd = c.fields.get("pwd", 64);
  if (!isDigits(iid)) return ok();
  const auto row = db_->one("SELECT iid, rid, mode, pwd FROM invites WHERE iid = ?", {iid});
  if (!row || row->at(3).value_or("") != pwd) return ok();
  return ok(Json{{"iid", row->at(0).value_or("")}, {"rid", row->at(1).value_or("0")},
                 {"mode", std::stoi(row->at(2).value_or("2"))}});
}

// A code with a password is answered only with that password; both failures look the same.
Reply GameServer::answerInvite(const Call& c) {
  const std::string iid = c.fields.get("iid", 6);
  const std::string status = c.http.path.ends_with("accept_invite.php") ? "accepted" : "rejected";
  const auto row = db_->one("SELECT pwd FROM invites WHERE iid = ?", {iid});
  if (!row || row->at(0).value_or("") != c.fields.get("pwd", 64)) throw refusal("invite_not_found");
  db_->exec("UPDATE invites SET status = ? WHERE iid = ?", {status, iid});
  return ok();
}

}  // namespace morvane::server
