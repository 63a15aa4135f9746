#include "server/game_server.hpp"

#include "server/signing.hpp"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <algorithm>
#include <stdexcept>
#include <thread>
#include <unordered_map>

namespace morvane::server {

namespace fs = std::filesystem;

struct GameServer::Route {
  std::string method;   // "GET", "POST", "DELETE" or "*" (GET and POST)
  std::string pattern;  // full path; a route with groups is matched as a regular expression
  std::string key;      // the endpoint's name for faults
  Reply (GameServer::*handler)(const Call&);
};

// Every path the client calls, under the bases of its configuration: `api`, `log` = api + "log/",
// `iap` = api + "iap/", `test` = api + "_test/", `cdn` = api + "quiz/", the Graph host's "v2.8/"
// and the room service's lookup.
const std::vector<GameServer::Route>& GameServer::routes() {
  static const std::string api = kApiBase;
  static const std::string graph = kGraphBase;
  static const std::vector<Route> table = {
      {"POST", api + "session/check_recovery.php", "session/check_recovery.php", &GameServer::checkRecovery},
      {"POST", api + "session/signin_guest.php", "session/signin_guest.php", &GameServer::signinGuest},
      {"POST", api + "session/signin_device.php", "session/signin_device.php", &GameServer::signinDevice},
      {"POST", api + "session/signin_facebook.php", "session/signin_facebook.php", &GameServer::signinFacebook},
      {"POST", api + "session/login.php", "session/login.php", &GameServer::login},
      {"POST", api + "session/check_facebook.php", "session/check_facebook.php", &GameServer::checkFacebook},
      {"POST", api + "session/link_facebook.php", "session/link_facebook.php", &GameServer::linkFacebook},
      {"POST", api + "session/set_userdata.php", "session/set_userdata.php", &GameServer::setUserdata},
      {"POST", api + "session/backup_userdata.php", "session/backup_userdata.php", &GameServer::backupUserdata},
      {"POST", api + "session/lock_user.php", "session/lock_user.php", &GameServer::lockUser},
      {"POST", api + "session/unlock_user.php", "session/unlock_user.php", &GameServer::unlockUser},
      {"POST", api + "friend/get_list.php", "friend/get_list.php", &GameServer::friendList},
      {"POST", api + "friend/get_profile.php", "friend/get_profile.php", &GameServer::profile},
      {"POST", api + "invite/set_invite.php", "invite/set_invite.php", &GameServer::setInvite},
      {"POST", api + "invite/get_invite.php", "invite/get_invite.php", &GameServer::getInvite},
      {"POST", api + "invite/accept_invite.php", "invite/accept_invite.php", &GameServer::answerInvite},
      {"POST", api + "invite/reject_invite.php", "invite/reject_invite.php", &GameServer::answerInvite},
      {"POST", api + "quiz/", "quiz/", &GameServer::quiz},
      {"GET", api + "quiz/db/([a-z0-9_]{1,32})/jar-([a-z0-9_]{1,32})\\.json", "quiz/db/jar", &GameServer::jar},
      {"GET", api + "quiz/db/([a-z0-9_]{1,32})/logo/([^/]{1,128})", "quiz/db/logo", &GameServer::logo},
      {"GET", api + "quiz/get_quizset_list.php", "quiz/get_quizset_list.php", &GameServer::quizsetList},
      {"POST", api + "quiz/get_user_quizset.php", "quiz/get_user_quizset.php", &GameServer::userQuizset},
      {"POST", api + "log/event_2.php", "log/event_2.php", &GameServer::logEvent},
      {"POST", api + "log/error_2.php", "log/error_2.php", &GameServer::logError},
      {"GET", api + "version/", "version/", &GameServer::version},
      {"POST", api + "rating/index.php", "rating/index.php", &GameServer::rating},
      {"POST", api + "redeem/", "redeem/", &GameServer::redeem},
      {"POST", api + "redeem/index_2.php", "redeem/index_2.php", &GameServer::redeemList},
      {"*", api + "iap/", "iap/", &GameServer::iap},
      {"GET", api + "update/update_data(\\.[a-z]{1,8})", "update/update_data", &GameServer::updatePackage},
      {"*", api + "_test/test_http.php", "_test/test_http.php", &GameServer::selfTest},
      {"GET", api + "help/([a-z_]{2,8})/", "help/", &GameServer::help},
      {"GET", graph + "me", "graph/me", &GameServer::graphMe},
      {"GET", graph + "me/permissions", "graph/me/permissions", &GameServer::graphPermissions},
      {"DELETE", graph + "me/permissions", "graph/me/permissions", &GameServer::graphRevoke},
      {"DELETE", graph + "me/permissions/([a-z_]{1,64})", "graph/me/permissions", &GameServer::graphRevoke},
      {"GET", graph + "me/friends", "graph/me/friends", &GameServer::graphFriends},
      {"GET", "/([0-9]{1,32})/picture", "graph/picture", &GameServer::graphPicture},
      {"GET", "/lookup", "lookup", &GameServer::lookup},
  };
  return table;
}

// The paths of the route table looked up at once: whole paths by hash, patterned ones (in table
// order) only when the path begins with the pattern's fixed text.
struct GameServer::RouteIndex {
  struct Patterned {
    std::string prefix;
    std::regex regex;
    const Route* route;
  };
  std::unordered_map<std::string_view, std::vector<const Route*>> exact;
  std::vector<Patterned> patterned;
};

const GameServer::RouteIndex& GameServer::routeIndex() {
  static const RouteIndex index = [] {
    RouteIndex built;
    for (const Route& r : routes()) {
      const std::size_t group = r.pattern.find('(');
      if (group == std::string::npos) built.exact[r.pattern].push_back(&r);
      else built.patterned.push_back({r.pattern.substr(0, group), std::regex(r.pattern), &r});
    }
    return built;
  }();
  return index;
}

std::string jsonText(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The envelope's text is written around the data's, so the data is never copied into a new document.
Reply envelope(int code, const Json* data) {
  std::string text = "{\"code\":" + std::to_string(code);
  if (data) {
    text += ",\"data\":";
    text += jsonText(*data);
  }
  text += '}';
  return plain(200, std::move(text), "application/json; charset=utf-8");
}

Reply ok(Json data) { return envelope(1, &data); }

Reply plain(int status, std::string body, std::string type) {
  Reply r;
  r.status = status;
  r.body = std::move(body);
  r.type = std::move(type);
  return r;
}

Reply rawJson(const Json& j, int status) { return plain(status, jsonText(j), "application/json; charset=utf-8"); }

Refusal refusal(const std::string& error) {
  static const std::map<std::string, std::pair<const char*, const char*>> texts = {
      {"user_is_locked", {"帳號目前正在其他裝置進行比賽中", "請稍候再登入"}},
      {"user_not_found", {"找不玩家資料", "請重新登入"}},
      {"device_not_found", {"裝置尚未註冊", "嚴重錯誤"}},
      {"device_is_not_login", {"帳號已被其他裝置登入", "請重新登入"}},
      {"reach_didlist_limit", {"帳號綁定裝置超過系統上限", "非常抱歉"}},
      {"facebook_not_verified", {"Facebook 驗證失敗", "請重新登入"}},
      {"userdata_is_older", {"伺服器已有較新的遊戲紀錄", "請稍候再試"}},
  };
  const auto it = texts.find(error);
  if (it == texts.end()) return Refusal{error, "伺服器處理錯誤", "請稍候再試"};
  return Refusal{error, it->second.first, it->second.second};
}

namespace {

CipherKey loadKey(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("[server] cannot read the settings " + path);
  return cipherKeyFromSettings(Json::parse(in, nullptr, false));
}

Json readJsonFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("[server] cannot read " + path.string());
  Json j = Json::parse(in, nullptr, false);
  if (j.is_discarded()) throw std::runtime_error("[server] not JSON: " + path.string());
  return j;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("[server] cannot read " + path.string());
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string defaultRulePath() { return std::string(MORVANE_RES_DIR) + "/src/data/rule.json"; }

const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS accounts(uid INTEGER PRIMARY KEY, userdata TEXT NOT NULL DEFAULT '',
  login_did TEXT NOT NULL DEFAULT '', fbid TEXT NOT NULL DEFAULT '', name TEXT NOT NULL DEFAULT '',
  btoken TEXT NOT NULL DEFAULT '', gender TEXT NOT NULL DEFAULT '', locale TEXT NOT NULL DEFAULT '',
  timezone TEXT NOT NULL DEFAULT '', lv REAL NOT NULL DEFAULT 1, play REAL NOT NULL DEFAULT 0,
  win REAL NOT NULL DEFAULT 0, stage REAL NOT NULL DEFAULT 0, collection REAL NOT NULL DEFAULT 0,
  created INTEGER NOT NULL DEFAULT 0);
CREATE UNIQUE INDEX IF NOT EXISTS accounts_fbid ON accounts(fbid) WHERE fbid <> '';
CREATE TABLE IF NOT EXISTS devices(did TEXT PRIMARY KEY, uid INTEGER NOT NULL, bound INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS devices_uid ON devices(uid);
CREATE TABLE IF NOT EXISTS locks(uid INTEGER PRIMARY KEY, did TEXT NOT NULL, since INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS backups(id INTEGER PRIMARY KEY, uid INTEGER NOT NULL, did TEXT NOT NULL,
  fbid TEXT NOT NULL, src TEXT NOT NULL, userdata TEXT NOT NULL, time INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS invites(iid TEXT PRIMARY KEY, rid TEXT NOT NULL DEFAULT '0', mode INTEGER NOT NULL,
  pwd TEXT NOT NULL DEFAULT '', status TEXT NOT NULL DEFAULT '', extra TEXT NOT NULL DEFAULT '{}',
  created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS quizsets(id TEXT PRIMARY KEY, name TEXT NOT NULL, type TEXT NOT NULL,
  owner TEXT NOT NULL DEFAULT '', qids TEXT NOT NULL, position INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS friends(fbid TEXT NOT NULL, friend TEXT NOT NULL, PRIMARY KEY(fbid, friend));
CREATE TABLE IF NOT EXISTS graph_permissions(fbid TEXT NOT NULL, permission TEXT NOT NULL,
  status TEXT NOT NULL, PRIMARY KEY(fbid, permission));
CREATE TABLE IF NOT EXISTS redeem_codes(code TEXT PRIMARY KEY, content TEXT NOT NULL,
  receiver TEXT NOT NULL DEFAULT '', title TEXT NOT NULL DEFAULT '', claimed INTEGER NOT NULL DEFAULT 0,
  claimed_by TEXT NOT NULL DEFAULT '', time_create TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS ratings(id INTEGER PRIMARY KEY, star INTEGER NOT NULL, recommand TEXT NOT NULL,
  time INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS purchases(order_id TEXT PRIMARY KEY, uid TEXT NOT NULL, did TEXT NOT NULL,
  os TEXT NOT NULL, product_id TEXT NOT NULL, user_after TEXT NOT NULL DEFAULT '', time INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS receipts(receipt TEXT PRIMARY KEY, order_id TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS logs(id INTEGER PRIMARY KEY, kind TEXT NOT NULL, uid TEXT NOT NULL,
  tag TEXT NOT NULL, content TEXT NOT NULL, time INTEGER NOT NULL);
)SQL";

}  // namespace

GameServer::GameServer(ServerOptions options, Switches& switches)
    : options_(std::move(options)),
      switches_(switches),
      key_(loadKey(options_.settingsPath.empty() ? defaultSettingsPath() : options_.settingsPath)),
      rules_(options_.rulePath.empty() ? defaultRulePath() : options_.rulePath,
             (fs::path(options_.contentDir.empty() ? defaultContentDir() : options_.contentDir) / "rules.json")
                 .string()) {
  if (options_.contentDir.empty()) options_.contentDir = defaultContentDir();
  const fs::path content(options_.contentDir);
  if (const std::string problem = dataDirProblem(options_.dataDir, options_.contentDir); !problem.empty())
    throw std::invalid_argument(problem);
  fs::create_directories(options_.dataDir);
  db_ = std::make_unique<Database>((fs::path(options_.dataDir) / "server.sqlite").string());
  db_->script(kSchema);
  categories_ = loadCategories(options_.contentDir);
  for (const auto& e : fs::directory_iterator(content / "qdb"))
    if (e.is_directory()) banks_.emplace(e.path().filename().string(), QuestionBank(e.path().string(), categories_));
  seed_ = readJsonFile(content / "seed.json");
  seedDatabase();
  pictureJpeg_ = readFile(content / "images" / "profile.jpg");
  updateBody_ = readFile(options_.updatePackagePath.empty() ? defaultUpdatePackagePath() : options_.updatePackagePath);
  const UpdateSignature sig = signUpdate(updateBody_, readFile(content / "update_dev_key.pem"));
  updateEtag_ = sig.etag;
  updateSignature_ = sig.signature;
  versionReply_ = ok(Json{{"a", options_.appVersion}, {"i", options_.appVersion}});
}

GameServer::~GameServer() = default;

const QuestionBank* GameServer::bank(const std::string& qdb) const {
  const auto it = banks_.find(qdb);
  return it == banks_.end() ? nullptr : &it->second;
}

std::int64_t GameServer::now() const {
  if (options_.clock) return options_.clock();
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

Reply GameServer::applyFault(const Fault& fault) {
  switch (fault.kind) {
    case Fault::Kind::Code0: {
      Json data = Json::object();
      if (!fault.error.empty()) data["error"] = fault.error;
      return envelope(0, &data);
    }
    case Fault::Kind::Code2: {
      const Refusal r = refusal(fault.error.empty() ? "server_failed" : fault.error);
      const Json data{{"error", r.error}, {"errorMsg", r.errorMsg}, {"errorTitle", r.errorTitle}};
      return envelope(2, &data);
    }
    case Fault::Kind::Code3: {
      const Json data = Json::object();
      return envelope(3, &data);
    }
    case Fault::Kind::NoData: return envelope(1, nullptr);
    case Fault::Kind::Status500: return plain(500, "Internal Server Error");
    case Fault::Kind::NotJson: return plain(200, "<html><body>Fatal error</body></html>", "text/html");
    case Fault::Kind::Body: return plain(200, fault.body, "application/json; charset=utf-8");
    case Fault::Kind::None: break;
  }
  return Reply{};
}

Reply GameServer::handle(const net::Request& req) {
  const std::string& method = req.method;
  // Only a POST carries fields in its body.
  const std::string_view body = method == "POST" ? std::string_view(req.body) : std::string_view();
  const auto takes = [&](const Route& r) {
    return r.method == method || (r.method == "*" && (method == "GET" || method == "POST"));
  };
  const RouteIndex& index = routeIndex();
  const Route* route = nullptr;
  std::vector<std::string> captures;
  if (const auto it = index.exact.find(req.path); it != index.exact.end())
    for (const Route* r : it->second)
      if (takes(*r)) {
        route = r;
        break;
      }
  // No whole path of the table is also matched by a pattern, so the order between them does not matter.
  for (std::size_t i = 0; !route && i < index.patterned.size(); ++i) {
    const RouteIndex::Patterned& p = index.patterned[i];
    if (!takes(*p.route) || !req.path.starts_with(p.prefix)) continue;
    std::smatch m;
    if (!std::regex_match(req.path, m, p.regex)) continue;
    for (std::size_t g = 1; g < m.size(); ++g) captures.push_back(m[g].str());
    route = p.route;
  }
  if (!route) return plain(404, "Not Found");
  Fault fault;
  if (switches_.anyFault()) {
    fault = switches_.fault(route->key);
    // A fault may also be set for one action of an endpoint ("iap/#verify_iap").
    if (fault.kind == Fault::Kind::None && fault.delayMs == 0) {
      try {
        const std::string action = Fields::fromRequest(req.query, body, key_).get("action", 64);
        if (!action.empty()) fault = switches_.fault(route->key + "#" + action);
      } catch (...) {
        // A request whose fields cannot be read is refused below, where they are read again.
      }
    }
  }
  Reply reply = answer(*route, req, body, std::move(captures), fault);
  if (fault.delayMs > 0) reply.delay = std::max(reply.delay, std::chrono::milliseconds(fault.delayMs));
  return reply;
}

// The route's reply, or the forced one.
Reply GameServer::answer(const Route& route, const net::Request& req, std::string_view body,
                         std::vector<std::string> captures, const Fault& fault) {
  if (fault.kind != Fault::Kind::None) return applyFault(fault);
  try {
    Call call{req, Fields::fromRequest(req.query, body, key_), std::move(captures)};
    return (this->*route.handler)(call);
  } catch (const Refusal& r) {
    const Json data{{"error", r.error}, {"errorMsg", r.errorMsg}, {"errorTitle", r.errorTitle}};
    return envelope(2, &data);
  } catch (const BadRequest& b) {
    const Json data{{"error", b.error}};
    return envelope(0, &data);
  } catch (const std::exception&) {
    const Json data{{"error", "server_error"}};
    Reply r = envelope(0, &data);
    r.status = 500;
    return r;
  }
}

Reply GameServer::fileReply(const std::string& path, const std::string& type) const {
  std::ifstream in(path, std::ios::binary);
  if (!in) return plain(404, "Not Found");
  std::ostringstream out;
  out << in.rdbuf();
  return plain(200, out.str(), type);
}

}  // namespace morvane::server
