// Sign-in, devices, the signed-in device, uploads, backups and match locks.
#include "server/game_server.hpp"

#include <cmath>

#include "server/secure_random.hpp"

namespace morvane::server {

namespace {

constexpr std::size_t kRecordBytes = 512 * 1024;  // a packed player record is a few kilobytes

const char* kAccountColumns =
    "SELECT a.uid, a.userdata, a.login_did, a.fbid, a.name, a.btoken, IFNULL(l.did, ''), IFNULL(l.since, 0), "
    "a.lv, a.play, a.win, a.stage, a.collection FROM accounts a LEFT JOIN locks l ON l.uid = a.uid ";

Account toAccount(const Database::Row& r) {
  Account a;
  a.uid = r[0].value_or("");
  a.userdata = r[1].value_or("");
  a.loginDid = r[2].value_or("");
  a.fbid = r[3].value_or("");
  a.name = r[4].value_or("");
  a.btoken = r[5].value_or("");
  a.lockDid = r[6].value_or("");
  a.lockSince = std::stoll(r[7].value_or("0"));
  a.lv = std::stod(r[8].value_or("1"));
  a.play = std::stod(r[9].value_or("0"));
  a.win = std::stod(r[10].value_or("0"));
  a.stage = std::stod(r[11].value_or("0"));
  a.collection = std::stod(r[12].value_or("0"));
  return a;
}

// The number a client gave this version of a packed record; 0 for a record packed before records
// had numbers, and for a number that is no whole count.
double recordNumber(const Json& record) {
  const auto it = record.find("saveNo");
  if (it == record.end()) return 0;
  if (!it->is_number()) return 0;
  const double n = it->get<double>();
  return std::isfinite(n) && n > 0 ? std::floor(n) : 0;
}

// The packed record as sent, read once, before the write that stores it.
SentRecord recordField(const Fields& f, bool required) {
  SentRecord sent{f.get("userdata", kRecordBytes)};
  if (sent.text.empty()) {
    if (required) refuseField("userdata");
    return sent;
  }
  const std::optional<Json> record = parseRecord(sent.text);
  if (!record) refuseField("userdata");
  sent.number = recordNumber(*record);
  return sent;
}

// Whether the sent record may replace the stored one: only a higher number does (a delayed or
// replayed upload of an older record carries a lower or equal one). Any record replaces none, and
// between two records without numbers there is no order to keep.
bool isNewerRecord(const SentRecord& sent, const Account& a) {
  if (a.userdata.empty()) return true;
  const std::optional<Json> record = parseRecord(a.userdata);
  const double stored = record ? recordNumber(*record) : 0;
  return sent.number > stored || (sent.number == 0 && stored == 0);
}

std::string deviceField(const Fields& f) {
  const std::string did = f.get("did", 128);
  return isUsableDeviceId(did) ? did : "";
}

// The social network's business token: the only proof that the caller signed in as that social id,
// which anyone may read in a friend list.
std::string businessToken(const Fields& f) {
  std::string btoken = f.get("btoken", 256);
  if (btoken.empty()) throw refusal("facebook_not_verified");
  return btoken;
}

}  // namespace

std::optional<Account> GameServer::account(const std::string& uid) {
  const std::optional<long long> number = accountNumber(uid);
  if (!number) return std::nullopt;
  const auto row = db_->one(std::string(kAccountColumns) + "WHERE a.uid = ?", {*number});
  if (!row) return std::nullopt;
  return toAccount(*row);
}

std::string GameServer::boundUid(const std::string& did) {
  if (!isUsableDeviceId(did)) return "";  // "" never matches a device
  const auto row = db_->one("SELECT uid FROM devices WHERE did = ?", {did});
  return row ? row->at(0).value_or("") : "";
}

// A device id is the key to its account: 128 random bits, never derived from the seed.
std::string GameServer::freshDeviceId() {
  for (;;) {
    std::string did = "local" + randomHex(16);
    if (boundUid(did).empty()) return did;
  }
}

std::string GameServer::createAccount(const std::string& did) {
  const auto row = db_->one("SELECT MAX(uid) FROM accounts");
  const long long next = std::max(1000LL, row && row->at(0) ? std::stoll(*row->at(0)) : 0LL) + 1;
  db_->exec("INSERT INTO accounts(uid, login_did, created) VALUES(?, ?, ?)",
            {static_cast<std::int64_t>(next), did, now()});
  const std::string uid = std::to_string(next);
  bindDevice(did, uid);
  return uid;
}

void GameServer::bindDevice(const std::string& did, const std::string& uid) {
  if (!isUsableDeviceId(did)) throw std::logic_error("binding an empty device id");
  if (boundUid(did) == uid) return;
  const auto count = db_->one("SELECT COUNT(*) FROM devices WHERE uid = ?", {std::stoll(uid)});
  if (count && std::stoll(count->at(0).value_or("0")) >= options_.deviceLimit) throw refusal("reach_didlist_limit");
  db_->exec("INSERT OR REPLACE INTO devices(did, uid, bound) VALUES(?, ?, ?)", {did, std::stoll(uid), now()});
}

bool GameServer::lockedByOther(const Account& a, const std::string& did) const {
  if (a.lockDid.empty() || a.lockDid == did) return false;
  return now() - a.lockSince < options_.lockExpirySeconds;  // a lock left behind expires
}

// The caller who acts for an account: the account named by `uidField` and a device bound to it.
Account GameServer::deviceAccount(const Fields& f, const std::string& uidField) {
  std::optional<Account> a = account(f.get(uidField, 32));
  if (!a) throw refusal("user_not_found");
  const std::string did = deviceField(f);
  if (did.empty() || boundUid(did) != a->uid) throw refusal("device_not_found");
  return *a;
}

// The caller of an upload or a lock: a known account whose signed-in device is the sender's.
Account GameServer::signedInAccount(const Call& c) {
  std::optional<Account> a = account(c.fields.get("uid", 32));
  if (!a) throw refusal("user_not_found");
  const std::string did = deviceField(c.fields);
  // While a match runs on one device, every other device hears that the account is playing.
  if (lockedByOther(*a, did)) throw refusal("user_is_locked");
  if (did.empty() || a->loginDid != did) throw refusal("device_is_not_login");
  return *a;
}

// The social summary that friend lists show; only accounts linked to a social id have one.
void GameServer::storeSummary(const std::string& uid, const Fields& f) {
  if (!isUsableSocialId(f.get("fbid", 32))) return;
  const auto num = [&](const char* name) {
    return static_cast<double>(f.number(name, 0, 1'000'000'000'000LL, 0));
  };
  db_->exec("UPDATE accounts SET lv = ?, play = ?, win = ?, stage = ?, collection = ? WHERE uid = ? AND fbid <> ''",
            {num("lv"), num("play"), num("win"), num("stage"), num("collection"), std::stoll(uid)});
}

Json GameServer::signinReply(const std::string& uid, const std::string& did, bool withRecord) {
  Json data{{"uid", uid}, {"did", did}};
  if (withRecord) {
    const std::optional<Account> a = account(uid);
    if (a && !a->userdata.empty()) data["userdata"] = a->userdata;
  }
  return data;
}

Reply GameServer::checkRecovery(const Call& c) {
  const std::optional<Account> a = account(boundUid(deviceField(c.fields)));
  if (!a) return ok();
  return ok(Json{{"user", {{"uid", a->uid}, {"fbid", a->fbid.empty() ? "0" : a->fbid}}}});
}

Reply GameServer::signinGuest(const Call& c) {
  return db_->transaction([&] {
    // A device that already belongs to an account keeps it; the new guest gets a device id of its own.
    std::string did = deviceField(c.fields);
    if (did.empty() || !boundUid(did).empty()) did = freshDeviceId();
    return ok(signinReply(createAccount(did), did, false));
  });
}

Reply GameServer::signinDevice(const Call& c) {
  const std::string did = deviceField(c.fields);
  if (did.empty()) throw refusal("device_not_found");
  return db_->transaction([&] {
    const std::optional<Account> a = account(boundUid(did));
    if (!a) return ok(signinReply(createAccount(did), did, false));
    if (lockedByOther(*a, did)) throw refusal("user_is_locked");
    db_->exec("UPDATE accounts SET login_did = ? WHERE uid = ?", {did, std::stoll(a->uid)});
    return ok(signinReply(a->uid, did, true));
  });
}

Reply GameServer::signinFacebook(const Call& c) {
  const Fields& f = c.fields;
  const std::string fbid = f.need("fbid", 32);
  if (!isUsableSocialId(fbid)) refuseField("fbid");
  const std::string btoken = businessToken(f);
  checkSocialToken(fbid, btoken);
  std::string did = deviceField(f);
  return db_->transaction([&] {
    const auto row = db_->one("SELECT uid FROM accounts WHERE fbid = ?", {fbid});
    std::string uid = row ? row->at(0).value_or("") : "";
    // A device that belongs to another account keeps it; this sign-in gets a device id of its own.
    if (did.empty() || (!boundUid(did).empty() && boundUid(did) != uid)) did = freshDeviceId();
    if (row) {
      if (lockedByOther(*account(uid), did)) throw refusal("user_is_locked");
      bindDevice(did, uid);
    } else {
      uid = createAccount(did);
    }
    const bool existing = row.has_value();
    db_->exec("UPDATE accounts SET fbid = ?, name = ?, btoken = ?, gender = ?, locale = ?, timezone = ?, "
              "login_did = ? WHERE uid = ?",
              {fbid, f.get("name", 128), btoken, f.get("gender", 16), f.get("locale", 16), f.get("timezone", 16), did,
               std::stoll(uid)});
    return ok(signinReply(uid, did, existing));
  });
}

Reply GameServer::login(const Call& c) {
  // The account as the caller may sign in to it, and whether this device is already its signed-in one.
  const auto check = [&] {
    std::optional<Account> a = account(c.fields.get("uid", 32));
    if (!a) throw refusal("user_not_found");
    const std::string did = deviceField(c.fields);
    if (did.empty() || boundUid(did) != a->uid) throw refusal("device_not_found");
    if (lockedByOther(*a, did)) throw refusal("user_is_locked");
    const bool signedIn = a->loginDid == did;
    return std::pair{std::move(*a), signedIn};
  };
  const auto reply = [](const Account& a) {
    Json data = Json::object();
    if (!a.userdata.empty()) data["userdata"] = a.userdata;
    return ok(data);
  };
  // A device signing in again changes nothing: answered from one read, without waiting for the writer.
  if (std::optional<Reply> same = db_->snapshot([&]() -> std::optional<Reply> {
        auto [a, signedIn] = check();
        if (!signedIn) return std::nullopt;
        return reply(a);
      }))
    return std::move(*same);
  return db_->transaction([&] {
    const Account a = check().first;
    db_->exec("UPDATE accounts SET login_did = ? WHERE uid = ?", {deviceField(c.fields), std::stoll(a.uid)});
    return reply(a);
  });
}

Reply GameServer::checkFacebook(const Call& c) {
  const std::string fbid = c.fields.need("fbid", 32);
  if (!isUsableSocialId(fbid)) refuseField("fbid");
  const auto row = db_->one("SELECT uid FROM accounts WHERE fbid = ?", {fbid});
  if (!row) return ok();
  const std::optional<Account> a = account(row->at(0).value_or(""));
  Json data{{"user", {{"uid", a->uid}, {"fbid", a->fbid}, {"name", a->name}}}};
  // The record goes only to a device bound to that account, or to one that proves the person with
  // the account's business token (the proof linking asks for too).
  const std::string did = deviceField(c.fields);
  const std::string btoken = c.fields.get("btoken", 256);
  const bool bound = !did.empty() && boundUid(did) == a->uid;
  const bool proven = !btoken.empty() && !a->btoken.empty() && btoken == a->btoken;
  if ((bound || proven) && !a->userdata.empty()) data["userdata"] = a->userdata;
  return ok(data);
}

Reply GameServer::linkFacebook(const Call& c) {
  const Fields& f = c.fields;
  const std::string fbid = f.need("fbid", 32);
  if (!isUsableSocialId(fbid)) refuseField("fbid");
  const std::string sent = recordField(f, true).text;
  const bool overwrite = f.get("overwrite", 8) == "1";
  const std::string btoken = businessToken(f);
  checkSocialToken(fbid, btoken);
  return db_->transaction([&] {
    std::optional<Account> self = account(f.get("uid", 32));
    if (!self) throw refusal("user_not_found");
    const std::string did = deviceField(f);
    if (did.empty() || boundUid(did) != self->uid) throw refusal("device_not_found");
    if (lockedByOther(*self, did)) throw refusal("user_is_locked");
    Account target = *self;
    if (const auto row = db_->one("SELECT uid FROM accounts WHERE fbid = ?", {fbid})) {
      target = *account(row->at(0).value_or(""));
      if (lockedByOther(target, did)) throw refusal("user_is_locked");
    }
    bindDevice(did, target.uid);
    const std::string record = overwrite || target.userdata.empty() ? sent : target.userdata;
    db_->exec("UPDATE accounts SET userdata = ?, fbid = ?, name = ?, btoken = ?, gender = ?, locale = ?, "
              "timezone = ?, login_did = ? WHERE uid = ?",
              {record, fbid, f.get("name", 128), btoken, f.get("gender", 16), f.get("locale", 16),
               f.get("timezone", 16), did, std::stoll(target.uid)});
    storeSummary(target.uid, f);
    return ok(Json{{"uid", target.uid}, {"userdata", record}});
  });
}

Reply GameServer::setUserdata(const Call& c) {
  const SentRecord record = recordField(c.fields, true);
  return db_->transaction([&] {
    const Account a = signedInAccount(c);
    if (!isNewerRecord(record, a)) throw refusal("userdata_is_older");
    db_->exec("UPDATE accounts SET userdata = ? WHERE uid = ?", {record.text, std::stoll(a.uid)});
    storeSummary(a.uid, c.fields);
    return ok();
  });
}

Reply GameServer::backupUserdata(const Call& c) {
  const std::string record = recordField(c.fields, true).text;
  const std::string src = c.fields.get("src", 32, "app");
  return db_->transaction([&] {
    const Account a = deviceAccount(c.fields);
    db_->exec("INSERT INTO backups(uid, did, fbid, src, userdata, time) VALUES(?, ?, ?, ?, ?, ?)",
              {std::stoll(a.uid), deviceField(c.fields), c.fields.get("fbid", 32), src, record, now()});
    // The newest twenty backups of the account are kept, whatever their sources.
    db_->exec("DELETE FROM backups WHERE uid = ? AND id NOT IN "
              "(SELECT id FROM backups WHERE uid = ? ORDER BY id DESC LIMIT 20)",
              {std::stoll(a.uid), std::stoll(a.uid)});
    return ok();
  });
}

// The record a lock or unlock carries is stored when it is newer than the account's; the lock itself
// is taken or released either way, and the reply says `stale` when the record was not stored.
Json GameServer::storeCarried(const Account& a, const SentRecord& record, const Fields& f) {
  if (!record.text.empty() && !isNewerRecord(record, a)) return Json{{"stale", 1}};
  if (!record.text.empty())
    db_->exec("UPDATE accounts SET userdata = ? WHERE uid = ?", {record.text, std::stoll(a.uid)});
  storeSummary(a.uid, f);
  return Json::object();
}

Reply GameServer::lockUser(const Call& c) {
  const SentRecord record = recordField(c.fields, false);
  return db_->transaction([&] {
    const Account a = signedInAccount(c);
    db_->exec("INSERT OR REPLACE INTO locks(uid, did, since) VALUES(?, ?, ?)",
              {std::stoll(a.uid), a.loginDid, now()});
    return ok(storeCarried(a, record, c.fields));
  });
}

Reply GameServer::unlockUser(const Call& c) {
  const SentRecord record = recordField(c.fields, false);
  return db_->transaction([&] {
    const Account a = signedInAccount(c);
    db_->exec("DELETE FROM locks WHERE uid = ?", {std::stoll(a.uid)});
    return ok(storeCarried(a, record, c.fields));
  });
}

}  // namespace morvane::server
