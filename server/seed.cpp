// Seeded records: fixture accounts, invite codes, question sets, redeem codes and the social graph.
// Inserted once; what players change afterwards (claims, records) is kept across restarts.
#include "server/game_server.hpp"

#include <fstream>
#include <stdexcept>

namespace morvane::server {

namespace {

// The fallback serves only an absent key. A value that is not a string comes back as its JSON
// text, so uid 1002 and uid "1002" both give "1002", while a null gives "null".
std::string text(const Json& j, const char* key, const std::string& fallback = "") {
  if (!j.contains(key)) return fallback;
  return j[key].is_string() ? j[key].get<std::string>() : j[key].dump();
}

// The invite code of the settings' test table (`iid`): the mode test scenes bind it to their rooms.
std::string settingsInvite(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Parsing with exceptions off yields a discarded value for malformed text, and a file that does
  // not open yields null. Neither is an object, so both end as "", meaning no test invite.
  const Json settings = in ? Json::parse(in, nullptr, false) : Json();
  if (!settings.is_object()) return "";
  const std::string iid = text(settings, "iid");
  // One to six ASCII digits pass: "0042" is kept as text with its zeros, "12a" and "1234567" are
  // dropped.
  const bool usable = !iid.empty() && iid.size() <= 6 && iid.find_first_not_of("0123456789") == std::string::npos;
  return usable ? iid : "";
}

}  // namespace

// Checks the shape of the seed first, then inserts its tables in one transaction. It needs the
// question banks and seed_ loaded beforehand.
void GameServer::seedDatabase() {
  const QuestionBank* main = bank("zh_tw_2");
  if (!main) throw std::runtime_error("[server] the question bank zh_tw_2 is missing");
  // Handlers read these while serving many requests at once: they must be there from the start.
  for (const char* key : {"accounts", "invites", "quizsets", "redeem", "graph", "opponents", "finLines", "roundLines",
                          "tutorLine", "weather"})
    if (!seed_.contains(key)) throw std::runtime_error(std::string("[server] seed.json lacks ") + key);
  for (const char* key : {"opponents", "finLines", "roundLines"})
    if (!seed_[key].is_array() || seed_[key].empty()) throw std::runtime_error(std::string("[server] seed.json: empty ") + key);
  if (!seed_["graph"].contains("persons")) throw std::runtime_error("[server] seed.json lacks graph.persons");
  for (const auto& [stage, words] : seed_["weather"].items())
    if (!words.is_array() || words.empty()) throw std::runtime_error("[server] no weather for " + stage);
  db_->transaction([&] {
    for (const Json& a : seed_["accounts"]) {
      const std::string uid = text(a, "uid"), did = text(a, "did");
      // OR IGNORE skips a row that conflicts with a unique key, so an edited seed value does not
      // reach a row already stored. std::stoll throws on a uid that does not start with a number.
      db_->exec("INSERT OR IGNORE INTO accounts(uid, userdata, login_did, fbid, name, btoken, lv, stage, created) "
                "VALUES(?, ?, ?, ?, ?, ?, ?, ?, 0)",
                {std::stoll(uid), text(a, "userdata"), did, text(a, "fbid"), text(a, "name"), text(a, "btoken"),
                 a.value("lv", 1.0), a.value("stage", 0.0)});
      db_->exec("INSERT OR IGNORE INTO devices(did, uid, bound) VALUES(?, ?, 0)", {did, std::stoll(uid)});
    }
    for (const Json& i : seed_["invites"])
      db_->exec("INSERT OR IGNORE INTO invites(iid, rid, mode, pwd, created) VALUES(?, '0', ?, ?, 0)",
                {text(i, "iid"), static_cast<std::int64_t>(i.value("mode", 2)), text(i, "pwd")});
    // Unbound and without a password, like the seeded codes.
    const std::string testInvite =
        settingsInvite(options_.settingsPath.empty() ? defaultSettingsPath() : options_.settingsPath);
    if (!testInvite.empty())
      db_->exec("INSERT OR IGNORE INTO invites(iid, rid, mode, pwd, created) VALUES(?, '0', 2, '', 0)", {testInvite});
    std::int64_t position = 0;
    for (const Json& s : seed_["quizsets"]) {
      // Each question id must exist in the main bank before its set is stored.
      for (const Json& id : s["qids"])
        if (!main->find(id.get<int>())) throw std::runtime_error("[server] question set " + text(s, "id") + " names " + id.dump());
      // The position counts from 1 in file order and advances even when the insert is ignored.
      db_->exec("INSERT OR IGNORE INTO quizsets(id, name, type, owner, qids, position) VALUES(?, ?, ?, ?, ?, ?)",
                {text(s, "id"), text(s, "name"), text(s, "type"), text(s, "owner"), s["qids"].dump(), ++position});
    }
    // The content is stored as JSON text, which redeem parses again. An empty receiver leaves the
    // code open to any account; otherwise only that uid sees it.
    for (const Json& r : seed_["redeem"])
      db_->exec("INSERT OR IGNORE INTO redeem_codes(code, content, receiver, title, time_create) VALUES(?, ?, ?, ?, ?)",
                {text(r, "code"), r["content"].dump(), text(r, "receiver"), text(r, "title"),
                 text(r, "time_create", "2018-03-24 00:00:00")});
    for (const Json& p : seed_["graph"]["persons"]) {
      const std::string id = text(p, "id");
      // This set lives in memory, so it is filled on every run, whether or not the rows below
      // already exist.
      pictureIds_.insert(id);
      for (const auto& [permission, status] : p["permissions"].items())
        db_->exec("INSERT OR IGNORE INTO graph_permissions(fbid, permission, status) VALUES(?, ?, ?)",
                  {id, permission, status.get<std::string>()});
      for (const Json& f : p["friends"]) {
        // The row goes one way: the reverse friendship needs its own entry under the friend.
        db_->exec("INSERT OR IGNORE INTO friends(fbid, friend) VALUES(?, ?)", {id, f.get<std::string>()});
        // A friend may have no entry among the persons, so its id is added here too.
        pictureIds_.insert(f.get<std::string>());
      }
    }
  });
}

}  // namespace morvane::server
