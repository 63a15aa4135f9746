// A stand-in for the social network's Graph API (profiles, permissions, friends, pictures) and the
// room service's lookup, both answered from seeded people.
#include "server/game_server.hpp"

namespace morvane::server {

namespace {

Reply graphError(int status, const std::string& message, int code) {
  return rawJson(Json{{"error", {{"message", message}, {"type", "OAuthException"}, {"code", code}}}}, status);
}

}  // namespace

// The local server cannot ask the social network whether a sign-in is real, so the fixture decides:
// a social id is one of the seeded people, and only that person's business token signs in as it.
void GameServer::checkSocialToken(const std::string& fbid, const std::string& btoken) const {
  for (const Json& p : seed_.at("graph").at("persons"))
    if (p.value("id", "") == fbid) {
      if (!btoken.empty() && p.value("token_for_business", "") == btoken) return;
      break;
    }
  throw refusal("facebook_not_verified");
}

// The person whose access token the call carries; an empty record when the token is unknown.
Json GameServer::graphPerson(const Call& c) {
  const std::string token = c.fields.get("access_token", 512);
  if (token.empty()) return Json::object();
  for (const Json& p : seed_.at("graph").at("persons"))
    if (p.value("token", "") == token) return p;
  return Json::object();
}

Reply GameServer::graphMe(const Call& c) {
  const Json p = graphPerson(c);
  if (p.empty()) return graphError(400, "Invalid OAuth access token.", 190);
  Json me{{"id", p["id"]}};
  const std::string fields = c.fields.get("fields", 512, "id,name");
  for (const std::string_view field : splitText(fields, ',')) {
    const std::string name(field);
    if (name != "token" && name != "permissions" && name != "friends" && p.contains(name)) me[name] = p[name];
  }
  return rawJson(me);
}

Reply GameServer::graphPermissions(const Call& c) {
  const Json p = graphPerson(c);
  if (p.empty()) return graphError(400, "Invalid OAuth access token.", 190);
  Json data = Json::array();
  for (const auto& r : db_->query("SELECT permission, status FROM graph_permissions WHERE fbid = ? ORDER BY permission",
                                  {p["id"].get<std::string>()}))
    data.push_back(Json{{"permission", r[0].value_or("")}, {"status", r[1].value_or("")}});
  return rawJson(Json{{"data", data}});
}

Reply GameServer::graphRevoke(const Call& c) {
  const Json p = graphPerson(c);
  if (p.empty()) return graphError(400, "Invalid OAuth access token.", 190);
  const std::string id = p["id"].get<std::string>();
  if (c.captures.empty()) db_->exec("UPDATE graph_permissions SET status = 'declined' WHERE fbid = ?", {id});
  else db_->exec("UPDATE graph_permissions SET status = 'declined' WHERE fbid = ? AND permission = ?", {id, c.captures[0]});
  return rawJson(Json{{"success", true}});
}

Reply GameServer::graphFriends(const Call& c) {
  const Json p = graphPerson(c);
  if (p.empty()) return graphError(400, "Invalid OAuth access token.", 190);
  const long long limit = c.fields.number("limit", 1, 5000, 25);
  const std::string id = p["id"].get<std::string>();
  Json data = Json::array();
  const auto granted = db_->one("SELECT 1 FROM graph_permissions WHERE fbid = ? AND permission = 'user_friends' "
                                "AND status = 'granted'", {id});
  if (granted) {
    for (const auto& r : db_->query("SELECT friend FROM friends WHERE fbid = ? ORDER BY rowid LIMIT ?", {id, limit})) {
      Json row{{"id", r[0].value_or("")}};
      for (const Json& other : seed_.at("graph").at("persons"))
        if (other["id"] == row["id"]) row["name"] = other["name"];
      data.push_back(std::move(row));
    }
  }
  return rawJson(Json{{"data", data}});
}

// Only people of the graph fixture (its persons and the friends they list) have a picture; any other
// id is unknown to the network, as a deleted or made-up account is.
Reply GameServer::graphPicture(const Call& c) {
  if (c.captures.empty() || !pictureIds_.contains(c.captures[0])) return plain(404, "no such person");
  return plain(200, pictureJpeg_, "image/jpeg");
}

Reply GameServer::lookup(const Call& c) {
  if (c.fields.get("api", 256).empty()) return rawJson(Json{{"error", "api key missing"}}, 400);
  const int port = roomPort_.load();
  return rawJson(Json{{"address", port ? options_.roomAddress + ":" + std::to_string(port) : options_.roomAddress}});
}

std::optional<std::string> GameServer::signedInDevice(const std::string& uid) {
  const auto a = account(uid);
  if (!a) return std::nullopt;
  return a->loginDid;
}

Json GameServer::roomIdentity(const std::string& uid) {
  const auto a = account(uid);
  if (!a) return nullptr;
  const Json record = Json::parse(a->userdata.empty() ? "{}" : a->userdata, nullptr, false);
  const auto field = [&](const char* key) {
    const auto it = record.is_object() ? record.find(key) : record.end();
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  std::string name = field("nick");
  if (name.empty()) name = field("name");
  if (name.empty()) name = a->name;
  constexpr std::size_t kNameBytes = 128;
  if (name.size() > kNameBytes) {
    std::size_t cut = kNameBytes;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // a whole character
    name.resize(cut);
  }
  return Json{{"fbid", isUsableSocialId(a->fbid) ? a->fbid : ""}, {"name", name}};
}

}  // namespace morvane::server
