// The game server's endpoints behind the HTTP front: one handler per path of the route table.
#pragma once

#include "server/database.hpp"
#include "server/form.hpp"
#include "server/net/http_session.hpp"
#include "server/options.hpp"
#include "server/questions.hpp"
#include "server/replay.hpp"

#include <atomic>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace morvane::server {

// The URL bases as the client configuration builds them; every path below hangs off one of them.
inline constexpr const char* kApiBase = "/morvane-server/v1.0/";
inline constexpr const char* kGraphBase = "/v2.8/";
inline constexpr std::size_t kMaxBody = 2 * 1024 * 1024;  // a larger request body is refused (413)

struct Call {
  const net::Request& http;
  Fields fields;
  std::vector<std::string> captures;  // groups of the route's pattern
};

using Reply = net::Response;

// JSON text of data that may hold outside bytes: invalid UTF-8 is replaced, never thrown.
std::string jsonText(const Json& j);
Reply envelope(int code, const Json* data);
// A reply that is not an envelope: any status, body and content type.
Reply plain(int status, std::string body = "", std::string type = "text/plain");
Reply ok(Json data = Json::object());
Reply rawJson(const Json& j, int status = 200);
// The texts the client shows for a refusal code ("user_is_locked", ...); generic ones otherwise.
Refusal refusal(const std::string& error);

// One account as stored: its record text, signed-in device, social link, summary and lock.
struct Account {
  std::string uid, userdata, loginDid, fbid, name, btoken, lockDid;
  std::int64_t lockSince = 0;
  double lv = 1, play = 0, win = 0, stage = 0, collection = 0;
};

// A packed record as sent (a JSON object text, kept byte for byte) and the number its client gave
// it, read before the write that stores it.
struct SentRecord {
  std::string text;
  double number = 0;
};

class GameServer {
 public:
  GameServer(ServerOptions options, Switches& switches);
  ~GameServer();

  // Answers one whole request by the route table (any thread; the transport has read the body).
  Reply handle(const net::Request& req);

  const QuestionBank* bank(const std::string& qdb) const;
  const RuleTable& rules() const { return rules_; }

  // For the room server: the signed-in device of an account, nothing for an unknown uid; and the
  // room port the lookup names once the room server listens.
  std::optional<std::string> signedInDevice(const std::string& uid);
  // The identity a room seat of the account shows: {`fbid` (verified social id or ""), `name` (the
  // record's `nick` when not empty, else its `name`, else the social name)}; null for an unknown uid.
  Json roomIdentity(const std::string& uid);
  void setRoomPort(int port) { roomPort_ = port; }

 private:
  struct Route;
  struct RouteIndex;
  static const std::vector<Route>& routes();
  static const RouteIndex& routeIndex();
  Reply applyFault(const Fault& fault);
  Reply answer(const Route& route, const net::Request& req, std::string_view body, std::vector<std::string> captures,
               const Fault& fault);

  std::int64_t now() const;

  // Accounts (handlers in session.cpp).
  std::optional<Account> account(const std::string& uid);
  std::string boundUid(const std::string& did);
  std::string createAccount(const std::string& did);
  std::string freshDeviceId();
  void bindDevice(const std::string& did, const std::string& uid);
  bool lockedByOther(const Account& a, const std::string& did) const;
  Account signedInAccount(const Call& c);
  Account deviceAccount(const Fields& f, const std::string& uidField = "uid");
  void checkSocialToken(const std::string& fbid, const std::string& btoken) const;
  Json storeCarried(const Account& a, const SentRecord& record, const Fields& f);
  void storeSummary(const std::string& uid, const Fields& f);
  Json signinReply(const std::string& uid, const std::string& did, bool withRecord);
  Reply checkRecovery(const Call& c);
  Reply signinGuest(const Call& c);
  Reply signinDevice(const Call& c);
  Reply signinFacebook(const Call& c);
  Reply login(const Call& c);
  Reply checkFacebook(const Call& c);
  Reply linkFacebook(const Call& c);
  Reply setUserdata(const Call& c);
  Reply backupUserdata(const Call& c);
  Reply lockUser(const Call& c);
  Reply unlockUser(const Call& c);

  // Friends, profiles, invites (social.cpp).
  Reply friendList(const Call& c);
  Reply profile(const Call& c);
  Reply setInvite(const Call& c);
  Reply getInvite(const Call& c);
  Reply answerInvite(const Call& c);

  // Questions (quiz.cpp).
  Reply quiz(const Call& c);
  Reply jar(const Call& c);
  Reply logo(const Call& c);
  Reply quizsetList(const Call& c);
  Reply userQuizset(const Call& c);
  Json stageOpponent(const Call& c, int rounds, int time);
  Json tutorOpponent(const Call& c, int rounds);

  // Logs, version, rating, redeem, purchases, update package (services.cpp).
  Reply logEvent(const Call& c);
  Reply logError(const Call& c);
  Reply version(const Call& c);
  Reply rating(const Call& c);
  Reply redeem(const Call& c);
  Reply redeemList(const Call& c);
  Reply iap(const Call& c);
  Reply updatePackage(const Call& c);
  Reply selfTest(const Call& c);
  Reply selfTestReply(const Call& c);
  Reply help(const Call& c);

  // Social network fixture and room lookup (graph.cpp).
  Json graphPerson(const Call& c);
  Reply graphMe(const Call& c);
  Reply graphPermissions(const Call& c);
  Reply graphRevoke(const Call& c);
  Reply graphFriends(const Call& c);
  Reply graphPicture(const Call& c);
  Reply lookup(const Call& c);

  void seedDatabase();
  Reply fileReply(const std::string& path, const std::string& type) const;

  ServerOptions options_;
  Switches& switches_;
  CipherKey key_;
  std::unique_ptr<Database> db_;
  std::vector<Category> categories_;
  std::map<std::string, QuestionBank> banks_;
  RuleTable rules_;
  Json seed_;
  std::string pictureJpeg_;
  std::set<std::string> pictureIds_;  // the people of the graph fixture, who have a profile picture
  std::string updateBody_, updateEtag_, updateSignature_;
  Reply versionReply_;  // the same for every request, so written once
  std::atomic<int> roomPort_{0};
};

}  // namespace morvane::server
