// The self-check endpoint, forced failures, logs, version, ratings, redeem codes, purchases, the
// update package, invites, friends and profiles, the social network fixture and the room lookup.
#include "tests/server/http.hpp"

#include "lib/cipher.hpp"
#include "server/database.hpp"
#include "server/signing.hpp"

#include <fstream>
#include <utility>
#include <vector>

namespace morvane::test {
namespace {

// Reads the settings file at the server's default path, so that a test enciphers with the key the
// server deciphers with. If the file is missing or broken, the parse throws and the test fails
// there.
CipherKey settingsKey() {
  std::ifstream in(server::defaultSettingsPath());
  const Json s = Json::parse(in);
  return morvane::cipherKeyFromSettings(s);
}

// GoogleTest builds a new fixture for each test, so each has a server of its own, and the row
// counts rely on starting without rows from other tests. server is declared before http because
// http takes its port.
class Services : public ::testing::Test {
 protected:
  // Shrinks the server's delay second to 5 ms, so a request with "delay" 20 waits 20 * 5 = 100 ms.
  // It is static because it runs while the fixture's members are still being built.
  static server::ServerOptions fastDelays() {
    server::ServerOptions o;
    o.delaySecondMs = 5;
    return o;
  }
  LocalServerFixture server{fastDelays()};
  Http http{server.port()};
  const std::string selfTest = api("_test/test_http.php");

  // Opens the server's SQLite file a second time, beside the running server, and reads the first
  // column of the first row. The query has to give a row, as the result is dereferenced unchecked;
  // NULL counts as 0.
  std::int64_t count(const std::string& sql) {
    server::Database db(server.dataDir() + "/server.sqlite");
    return std::stoll(db.one(sql)->at(0).value_or("0"));
  }
};

// A form has no types, so the numbers sent come back as text, while a list stays a list.
TEST_F(Services, TheSelfCheckEndpointEchoesFieldsAndLists) {
  Answer a = http.get(selfTest, {{"input", 3}, {"idx", 3}});
  EXPECT_EQ(a.data(), (Json{{"input", "3"}, {"idx", "3"}}));
  a = http.post(selfTest, {{"input", Json::array({1, 2, 3})}, {"idx", 7}, {"t", "a b\n中"}});
  EXPECT_EQ(a.data()["input"], Json::array({"1", "2", "3"}));
  EXPECT_EQ(a.data()["t"], "a b\n中");
  // Of a repeated field the last value wins. %41 becomes A, while the cut-off escape %4 is kept as
  // it stands.
  a = http.postBody(selfTest, "x=1&x=2&y=%41%4", "text/plain");  // any content type is read as a form
  EXPECT_EQ(a.data(), (Json{{"x", "2"}, {"y", "A%4"}}));
}

TEST_F(Services, EncryptedBodiesAreDecipheredWithTheSavedFileCipher) {
  const CipherKey key = settingsKey();
  const Json record{{"a", 1}, {"b", "二"}, {"c", Json::array({1.5, true})}};
  // The record travels as one enciphered JSON text in _es, which is how its number, list and
  // boolean keep the types a plain form would lose.
  Answer a = http.post(selfTest, {{"_es", opensslEncode(record.dump(), key)}, {"_time", 1522000000}});
  EXPECT_EQ(a.code(), 1);
  EXPECT_EQ(a.data(), record);  // with its JSON types
  // These decipher without trouble, and six of them are valid JSON as well; they are refused
  // because the result is not an object.
  for (const char* notRecord : {"1", "-1", "0", "1e21", "\"\"", "\"okok\"", "!@#$"})
    EXPECT_EQ(http.post(selfTest, {{"_es", opensslEncode(notRecord, key)}}).code(), 0) << notRecord;
  EXPECT_EQ(http.post(selfTest, {{"_es", "not base64!"}}).code(), 0);
  // The record and iv are right and the key is not, so what comes out is no record. The reply is a
  // plain code 0, as for text that is not base64.
  EXPECT_EQ(http.post(selfTest, {{"_es", opensslEncode(record.dump(), CipherKey{"1234", key.iv})}}).code(), 0);
  EXPECT_EQ(http.post(selfTest).code(), 1);  // no payload
  // Every endpoint takes `_es`: a login with an enciphered body.
  a = http.post(api("session/login.php"), {{"_es", opensslEncode(R"({"uid":"1","did":"1"})", key)}, {"_time", 0}});
  EXPECT_EQ(a.code(), 1) << a.body;
  // The login found the account, so the uid and did inside the cipher reached it as ordinary
  // fields.
  EXPECT_TRUE(a.data().contains("userdata"));
}

TEST_F(Services, TheSelfCheckErrorsGiveTheirReplies) {
  // data tells whether the reply must have a "data" member. It is compared just for the rows with
  // a code of 0 or more, as the others have no object to look into.
  const struct {
    const char* error;
    int status;
    int code;  // -1: not JSON, -2: JSON that is not an object
    bool data;
  } cases[] = {
      {"server_error_404", 404, -1, false}, {"server_error_500", 500, -1, false},
      {"json_is_nil", 200, -1, false},      {"json_is_not_table", 200, -2, false},
      {"json_code_0", 200, 0, true},        {"php_error", 200, -1, false},
      {"server_custom_error", 200, 0, true}, {"server_maintenance", 200, 3, true},
      {"server_maintenance_custom_error", 200, 3, true}, {"server_failed", 200, 2, true},
      {"server_data_is_nil", 200, 1, false}, {"success_not_json", 200, -1, false},
      {"success_json", 200, 1, true},
  };
  for (const auto& c : cases) {
    const Answer a = http.get(selfTest, {{"test_error", c.error}});
    EXPECT_EQ(a.status, c.status) << c.error;
    // The test client marks a body it cannot parse as discarded, so -1 expects that mark and -2
    // expects its absence together with something other than an object.
    if (c.code == -1) {
      EXPECT_TRUE(a.json.is_discarded()) << c.error;
    } else if (c.code == -2) {
      EXPECT_FALSE(a.json.is_object() || a.json.is_discarded()) << c.error;
    }
    if (c.code >= 0) {
      EXPECT_EQ(a.code(), c.code) << c.error;
      EXPECT_EQ(a.json.contains("data"), c.data) << c.error;
    }
  }
  // The table checks codes; these lines check what the replies carry. json_code_0 has an empty
  // object, server_failed names its error in data, and the custom maintenance text comes as
  // errorMsg.
  EXPECT_EQ(http.get(selfTest, {{"test_error", "json_code_0"}}).data(), Json::object());
  EXPECT_EQ(http.get(selfTest, {{"test_error", "server_custom_error"}}).error(), "server_custom_error");
  EXPECT_EQ(http.get(selfTest, {{"test_error", "server_failed"}}).data(), (Json{{"error", "server_failed"}}));
  EXPECT_EQ(http.get(selfTest, {{"test_error", "server_maintenance_custom_error"}}).data()["errorMsg"],
            "17:30~19:30進行停機維護\n造成不便，敬請見諒");
  EXPECT_EQ(http.get(selfTest, {{"test_error", "success_json"}}).data(), (Json{{"a", 1}, {"b", 2}}));

  const Answer picture = http.get(selfTest, {{"download", 1}});
  EXPECT_EQ(picture.status, 200);
  // The first byte of a PNG file is not a letter, so the name is looked for in bytes 1 to 3.
  EXPECT_EQ(picture.body.substr(1, 3), "PNG");
  // With both fields given, the forced error wins over the picture.
  EXPECT_EQ(http.get(selfTest, {{"download", 1}, {"test_error", "server_error_500"}}).status, 500);
}

TEST_F(Services, ADelayedReplyOutlastsAShortTimeOut) {
  Http impatient(server.port());
  // The second argument is in microseconds: 40 * 1000 is 40 ms, well under the 100 ms that the
  // server waits.
  impatient.raw().set_read_timeout(0, 40 * 1000);  // 40 ms; "delay" 20 lasts 100 ms here
  const auto r = impatient.raw().Get((selfTest + "?delay=20").c_str());
  EXPECT_FALSE(r);
  // The usual client gets its answer after a 5 ms delay, so the request given up above has not
  // upset the server.
  EXPECT_EQ(http.get(selfTest, {{"delay", 1}, {"a", 1}}).data()["a"], "1");

  // Any endpoint can be slowed the same way.
  server.switches().setFault("version/", {server::Fault::Kind::None, "", 100});
  // Kind None leaves the reply as it is and adds 100 ms, which is again past the 40 ms limit.
  EXPECT_FALSE(impatient.raw().Get(api("version/").c_str()));
  server.switches().clearFaults();
  EXPECT_EQ(http.get(api("version/")).code(), 1);  // a patient client: load must not fail it
}

TEST_F(Services, ForcedFailuresAnswerPerEndpoint) {
  using K = server::Fault::Kind;
  const char* endpoints[] = {"session/login.php", "quiz/", "version/", "friend/get_list.php", "invite/get_invite.php"};
  for (const char* endpoint : endpoints) {
    // Asks the endpoint afresh on each call. uid 1 with did 1 is a valid login, so a failure comes
    // from the fault and not from the fields.
    const auto ask = [&] {
      const std::string path = api(endpoint);
      return std::string(endpoint) == "version/" ? http.get(path) : http.post(path, {{"uid", "1"}, {"did", "1"}});
    };
    // A fault set on an endpoint takes the place of the one before it, so nothing is cleared
    // between the kinds.
    server.switches().setFault(endpoint, {K::Code0, "server_custom_error"});
    EXPECT_EQ(ask().code(), 0) << endpoint;
    EXPECT_EQ(ask().error(), "server_custom_error");
    server.switches().setFault(endpoint, {K::Code2, "user_is_locked"});
    // For a refusal with code 2 the server adds the title and message for the player to the bare
    // error name.
    EXPECT_EQ(ask().data(), (Json{{"error", "user_is_locked"}, {"errorMsg", "帳號目前正在其他裝置進行比賽中"},
                                  {"errorTitle", "請稍候再登入"}}));
    server.switches().setFault(endpoint, {K::Code3, ""});
    EXPECT_EQ(ask().code(), 3);
    server.switches().setFault(endpoint, {K::NoData, ""});
    // The whole body is compared, since the point is a success that lacks its "data" member.
    EXPECT_EQ(ask().json, (Json{{"code", 1}}));
    server.switches().setFault(endpoint, {K::Status500, ""});
    EXPECT_EQ(ask().status, 500);
    server.switches().setFault(endpoint, {K::NotJson, ""});
    EXPECT_TRUE(ask().json.is_discarded());
  }
  EXPECT_EQ(http.post(api("session/signin_guest.php"), {{"did", "x"}}).code(), 1);  // other endpoints unaffected
  server.switches().clearFaults();
  // The same login succeeds once the faults are cleared, so a forced failure leaves nothing behind
  // on the account.
  EXPECT_EQ(http.post(api("session/login.php"), {{"uid", "1"}, {"did", "1"}}).code(), 1);
}

TEST_F(Services, LogsVersionAndRatingsAreStoredOrRefused) {
  EXPECT_EQ(http.post(api("log/event_2.php"), {{"uid", "1"}, {"tag", "pve"}, {"content", R"({"ac":[1,2]})"}}).code(), 1);
  EXPECT_EQ(http.post(api("log/error_2.php"), {{"tag", "crash"}, {"content", "{}"}}).code(), 1);
  // 70 * 1024 = 71,680 characters is more than a log may hold. It is refused whole, not cut, as
  // the count of 2 below shows.
  EXPECT_EQ(http.post(api("log/event_2.php"), {{"content", std::string(70 * 1024, 'x')}}).error(), "invalid_field");
  EXPECT_EQ(count("SELECT COUNT(*) FROM logs"), 2);

  // The help page is looked up by language: zh_tw has one, and an unknown language gives a 404,
  // not another language's text.
  const Answer page = http.get(api("help/zh_tw/"));
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("遊戲說明"), std::string::npos);
  EXPECT_EQ(http.get(api("help/xx/")).status, 404);

  const Answer v = http.get(api("version/"), {{"lang", "zh_tw"}});
  EXPECT_EQ(v.data(), (Json{{"a", "0.938"}, {"i", "0.938"}}));

  std::string longest;
  // 127 characters of three bytes each make 381 bytes. The text is accepted, and one more
  // character is refused below, so the limit counts characters and not bytes.
  for (int i = 0; i < 127; ++i) longest += "字";
  EXPECT_EQ(http.post(api("rating/index.php"), {{"star", 5}, {"recommand", ""}}).code(), 1);
  EXPECT_EQ(http.post(api("rating/index.php"), {{"star", 0}, {"recommand", longest}}).code(), 1);
  // Stars run from 0 to 5, both ends accepted above. A star out of range, not a number or left out
  // is refused, and so is a text of 128 characters.
  for (const Json& bad : {Json{{"star", 6}}, Json{{"star", "x"}}, Json{{"recommand", "no star"}},
                          Json{{"star", 2}, {"recommand", longest + "!"}}})
    EXPECT_EQ(http.post(api("rating/index.php"), bad).error(), "invalid_field") << bad.dump();
  // Spellings that a lenient number parser could let through: not finite, too large for a double,
  // a fraction, hexadecimal, and a leading space.
  for (const char* odd : {"NaN", "inf", "-inf", "1e400", "2.5", "0x3", " 3"})
    EXPECT_EQ(http.post(api("rating/index.php"), {{"star", odd}}).error(), "invalid_field") << odd;
  // Just the two good ratings were stored, so a refusal happens before anything is written.
  EXPECT_EQ(count("SELECT COUNT(*) FROM ratings"), 2);
}

TEST_F(Services, RedeemCodesArePreparedCommittedOnceAndListedPerReceiver) {
  // Fills in the fields the game sends with each request. The did defaults to the receiver's, so a
  // case names a did when the device itself is being tested.
  const auto redeem = [&](const Json& fields) {
    Json f{{"version", "0.938"}, {"language", "zh_tw"}};
    f.update(fields);
    if (!f.contains("did") && f.contains("receiver")) f["did"] = f["receiver"];  // fixture accounts: did = uid
    return http.post(api("redeem/"), f);
  };
  // A failed lookup is still a reply with data: error 11 stands for a code that cannot be found,
  // and 0 for one that can.
  EXPECT_EQ(redeem({{"action", "prepare"}, {"code", "NOPE"}, {"receiver", "1"}}).data(), (Json{{"error", 11}}));
  // The typed code is trimmed and put in capitals before the lookup, so "  welcome100 " finds
  // WELCOME100.
  Answer a = redeem({{"action", "prepare"}, {"code", "  welcome100 "}, {"receiver", "2"}});
  ASSERT_EQ(a.data()["error"], 0);
  const Json content = Json::parse(a.data()["content"].get<std::string>());  // a JSON text
  EXPECT_EQ(content["type"], "redeem");
  EXPECT_EQ(content["redeem"]["coin"], 100);
  // The type has to match the one in the code's content. The mismatch is refused without using the
  // code up, or the next commit would fail.
  EXPECT_EQ(redeem({{"action", "commit"}, {"code", "WELCOME100"}, {"receiver", "2"}, {"type", "recovery"}}).code(), 0);
  EXPECT_EQ(redeem({{"action", "commit"}, {"code", "WELCOME100"}, {"receiver", "2"}, {"type", "redeem"}}).code(), 1);
  // One commit uses the code up for everybody: player 3 can no longer commit it, and a prepare now
  // gives error 12.
  EXPECT_EQ(redeem({{"action", "commit"}, {"code", "WELCOME100"}, {"receiver", "3"}, {"type", "redeem"}}).code(), 0);
  EXPECT_EQ(redeem({{"action", "prepare"}, {"code", "WELCOME100"}, {"receiver", "3"}}).data(), (Json{{"error", 12}}));
  // A disabled code is still found. Its content holds the message for the player in place of a
  // gift.
  EXPECT_EQ(Json::parse(redeem({{"action", "prepare"}, {"code", "SORRY"}, {"receiver", "1"}}).data()["content"]
                            .get<std::string>())["errorMsg"],
            "此兌換碼已停用");

  // A restore shows its record only to the player it is bound to.
  EXPECT_TRUE(Json::parse(redeem({{"action", "prepare"}, {"code", "RESTORE1"}, {"receiver", "1"}}).data()["content"]
                              .get<std::string>())
                  .contains("userdata"));
  // For anyone but player 1 this restore looks like an unknown code, with the same error 11.
  EXPECT_EQ(redeem({{"action", "prepare"}, {"code", "RESTORE1"}, {"receiver", "2"}}).data(), (Json{{"error", 11}}));
  const Json foreign =
      Json::parse(redeem({{"action", "prepare"}, {"code", "RESTORE5"}, {"receiver", "1"}}).data()["content"].get<std::string>());
  // Here the code is found, but the caller gets a message and not the record inside, because the
  // restore belongs to player 5.
  EXPECT_FALSE(foreign.contains("userdata"));
  EXPECT_TRUE(foreign.contains("errorMsg"));
  // Neither the code nor the player exists, and the reply names the player: the receiver is
  // checked before the code.
  EXPECT_EQ(redeem({{"action", "prepare"}, {"code", "X"}, {"receiver", "777777"}}).error(), "user_not_found");
  EXPECT_EQ(redeem({{"action", "steal"}, {"receiver", "1"}}).error(), "unknown_action");

  // Acting for another player: every action needs a device of the receiver, and a restore bound to
  // another player is never used up, even when prepare was asked with a device of the caller.
  for (const char* action : {"prepare", "commit"})
    EXPECT_EQ(redeem({{"action", action}, {"code", "GIFT1"}, {"receiver", "1"}, {"did", "2"}, {"type", "redeem"}}).error(),
              "device_not_found");
  EXPECT_EQ(http.post(api("redeem/index_2.php"), {{"action", "list"}, {"receiver", "1"}, {"did", "2"}}).error(),
            "device_not_found");
  // Device 1 does belong to receiver 1, so the device check passes and it is the restore's own
  // binding that refuses.
  EXPECT_EQ(redeem({{"action", "commit"}, {"code", "RESTORE5"}, {"receiver", "1"}, {"type", "recovery"}}).code(), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM redeem_codes WHERE claimed = 1"), 1);  // WELCOME100 only

  // Lists the codes waiting for a receiver, asked from that receiver's own device.
  const auto inbox = [&](const char* receiver) {
    return http.post(api("redeem/index_2.php"),
                     {{"action", "list"}, {"receiver", receiver}, {"did", receiver}, {"version", "0.938"}});
  };
  Answer list = inbox("1");
  // GIFT1 and RESTORE1 are waiting for player 1. After the commit of GIFT1 below, RESTORE1 is the
  // one left.
  ASSERT_EQ(list.data()["data"].size(), 2u);
  for (const Json& row : list.data()["data"]) {
    for (const char* k : {"code", "title", "content", "time_create"}) EXPECT_TRUE(row.contains(k)) << k;
    // content is a JSON text inside the JSON reply, so it has to be parsed a second time.
    EXPECT_TRUE(Json::parse(row["content"].get<std::string>()).is_object());
  }
  EXPECT_EQ(redeem({{"action", "commit"}, {"code", "GIFT1"}, {"receiver", "1"}, {"type", "redeem"}}).code(), 1);
  list = inbox("1");
  ASSERT_EQ(list.data()["data"].size(), 1u);
  EXPECT_EQ(list.data()["data"][0]["code"], "RESTORE1");
  // Player 2 claimed WELCOME100, yet it is not listed: the inbox shows what can still be claimed.
  EXPECT_TRUE(inbox("2").data()["data"].empty());
}

TEST_F(Services, RedeemCommitsTheLookedUpCodeAndKeepsRestoresOnTheirDevice) {
  // Unlike the helper in the test before, this one fills in no did, because the device is what the
  // cases vary.
  const auto redeem = [&](const Json& fields) {
    Json f{{"version", "0.938"}, {"language", "zh_tw"}};
    f.update(fields);
    return http.post(api("redeem/"), f);
  };
  // 200 capital letters, longer than a code may be. Being capitals already, they are not changed
  // when the server normalises the code.
  std::string typed;
  for (int i = 0; i < 200; ++i) typed += static_cast<char>('A' + i % 26);
  {
    // The block closes this second database connection before the requests begin. It stores a code
    // of the first 127 letters and gives account 5 another device, other5.
    server::Database db(server.dataDir() + "/server.sqlite");
    db.exec("INSERT INTO redeem_codes(code, content, time_create) VALUES(?, ?, '2019-01-01')",
            {typed.substr(0, 127), R"({"type":"redeem","redeem":{"coin":7}})"});
    db.exec("INSERT INTO devices(did, uid, bound) VALUES('other5', 5, 0)", {});
  }
  // Both actions read the first 127 characters: the code looked up is the code committed.
  EXPECT_EQ(redeem({{"action", "prepare"}, {"code", typed}, {"receiver", "1"}, {"did", "1"}}).data()["error"], 0);
  EXPECT_EQ(redeem({{"action", "commit"}, {"code", typed}, {"receiver", "1"}, {"did", "1"}, {"type", "redeem"}}).code(), 1);
  // The commit marked the stored row of 127 characters, so the long text was cut to the same code
  // both times.
  EXPECT_EQ(count("SELECT claimed FROM redeem_codes WHERE length(code) = 127"), 1);

  // A restore bound to a device is committed only from that device.
  EXPECT_EQ(redeem({{"action", "commit"}, {"code", "RESTORE5"}, {"receiver", "5"}, {"did", "other5"}, {"type", "recovery"}}).code(), 0);
  // The refused commit must leave the restore unclaimed, or its rightful device could not use it
  // in the next line.
  EXPECT_EQ(count("SELECT claimed FROM redeem_codes WHERE code = 'RESTORE5'"), 0);
  EXPECT_EQ(redeem({{"action", "commit"}, {"code", "RESTORE5"}, {"receiver", "5"}, {"did", "tester5"}, {"type", "recovery"}}).code(), 1);
}

TEST_F(Services, PurchasesFollowTheVerificationSwitch) {
  // Sends one purchase of account 1 for checking. The cases vary the order id, the receipt and the
  // device, and the other fields stay fixed.
  const auto verify = [&](const std::string& order, const std::string& receipt, const char* did = "1") {
    return http.post(api("iap/"), {{"action", "verify_iap"}, {"language", "zh_tw"}, {"os", "android"}, {"version", "0.938"},
                                   {"uid", "1"}, {"did", did}, {"user", "{}"}, {"receipt", receipt}, {"orderId", order},
                                   {"productId", "gem_pack_1"}, {"packageName", "morvane.android"}});
  };
  // Three different receipts in base64. Which of them has been spent matters below, since a
  // receipt pays once whatever order it comes with.
  const std::string receipt1 = "eyJvcmRlciI6MX0=", receipt2 = "eyJvcmRlciI6Mn0=", receipt3 = "eyJvcmRlciI6M30=";
  EXPECT_EQ(http.get(api("iap/"), {{"action", "check_iap_server_alive"}, {"language", "zh_tw"}}).code(), 1);
  Answer a = verify("GPA.1", receipt1);
  EXPECT_EQ(a.code(), 1);
  EXPECT_EQ(a.data()["orderId"], "GPA.1");
  // The receipt is new, so it is the order id alone that makes this a repeat.
  a = verify("GPA.1", receipt2);  // a repeated order is rejected
  EXPECT_EQ(a.code(), 2);
  EXPECT_TRUE(a.data()["code"].is_number_integer());
  // The refusal's title and message as the client's dialog shows them.
  EXPECT_EQ(a.data()["errorTitle"], "訂單重複或驗證失敗");
  EXPECT_EQ(a.data()["errorMsg"], "請通知客服人員為您處理");
  // The same receipt pays once, under any other order id and in any spelling.
  EXPECT_EQ(verify("GPA.2", receipt1).code(), 2);
  // The same receipt with spaces around it, in quotes, and broken over two lines. GPA.9 is a fresh
  // order, so a refusal shows that the spelling is evened out before receipts are compared.
  for (const char* variant : {" eyJvcmRlciI6MX0=\n", "\"eyJvcmRlciI6MX0=\"", "eyJvcmRl\r\nciI6MX0="})
    EXPECT_EQ(verify("GPA.9", variant).code(), 2) << variant;
  EXPECT_EQ(verify("GPA.2", "not base64!").code(), 2);
  // The device check comes ahead of the purchase: receipt2 has not been paid out, and the error
  // still names the device.
  EXPECT_EQ(verify("GPA.2", receipt2, "2").error(), "device_not_found");  // device 2 is not account 1's

  // The client's word that a purchase has been received, with the player's record as it stands
  // afterwards in userAfter.
  const auto notify = [&](const char* uid, const char* did) {
    return http.post(api("iap/"), {{"action", "notify_iap_receive_success"}, {"os", "android"}, {"orderId", "GPA.1"},
                                   {"uid", uid}, {"did", did}, {"userAfter", "{\"gem\":1}"}});
  };
  // Device 2 does belong to player 2, so this gets past the device check and fails on the order's
  // owner. The next line fails on the device.
  EXPECT_EQ(notify("2", "2").error(), "order_not_found");  // another player's order
  EXPECT_EQ(notify("1", "2").error(), "device_not_found");
  EXPECT_EQ(notify("1", "1").code(), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM purchases WHERE user_after = '{\"gem\":1}'"), 1);
  EXPECT_EQ(notify("1", "1").error(), "order_already_notified");  // taken once

  // With Refused the store says no while the service itself is up, so verifying gives code 2 and
  // the alive check still gives 1.
  server.switches().setPurchaseMode(server::PurchaseMode::Refused);
  EXPECT_EQ(verify("GPA.3", receipt3).code(), 2);
  EXPECT_EQ(http.get(api("iap/"), {{"action", "check_iap_server_alive"}}).code(), 1);
  // Unreachable is an HTTP failure with status 503, for the alive check too, so a client can tell
  // it from a refusal.
  server.switches().setPurchaseMode(server::PurchaseMode::Unreachable);
  EXPECT_EQ(verify("GPA.4", receipt3).status, 503);
  EXPECT_EQ(http.get(api("iap/"), {{"action", "check_iap_server_alive"}}).status, 503);
  server.switches().setPurchaseMode(server::PurchaseMode::Verified);
  EXPECT_EQ(verify("GPA.3", receipt3).code(), 1);  // refused orders were not kept
  // GPA.1 and GPA.3. The refused and unreachable attempts left no row.
  EXPECT_EQ(count("SELECT COUNT(*) FROM purchases"), 2);
}

// A grant lost before it was saved is verified again by its own buyer; every other repeat, and
// every repeat after the notice, is refused as received.
TEST_F(Services, PurchaseRepeatsAndNoticesFollowTheOrdersOwner) {
  // As in the test before, but with the account, the saved record and the product open to change,
  // since a repeat is judged by these as well.
  const auto verify = [&](const char* uid, const char* did, const std::string& order, const std::string& receipt,
                          const std::string& user = "{}", const char* product = "gem_pack_1") {
    return http.post(api("iap/"), {{"action", "verify_iap"}, {"language", "zh_tw"}, {"os", "android"}, {"version", "0.938"},
                                   {"uid", uid}, {"did", did}, {"user", user}, {"receipt", receipt}, {"orderId", order},
                                   {"productId", product}, {"packageName", "morvane.android"}});
  };
  const auto notify = [&](const char* uid, const char* did, const std::string& order, const char* after) {
    return http.post(api("iap/"), {{"action", "notify_iap_receive_success"}, {"language", "zh_tw"}, {"os", "android"},
                                   {"orderId", order}, {"userAfter", after}, {"uid", uid}, {"did", did}});
  };
  // Folds a reply into one number: 1 when the purchase is granted, the number inside data when the
  // reply is a refusal with code 2, and otherwise the reply's own code.
  const auto repeatCode = [](const Answer& a) { return a.code() == 2 ? a.data()["code"].get<int>() : a.code(); };
  const std::string receipt = "eyJvcmRlciI6N30=", other = "eyJvcmRlciI6OH0=";
  ASSERT_EQ(verify("1", "1", "GPA.7", receipt).code(), 1);

  // user is the record the client sends along and product the item it names. Most rows leave both
  // at the values of the first purchase.
  struct Case {
    const char* what;
    const char* uid;
    const char* did;
    std::string order, receipt;
    int code;
    std::string user = "{}";
    const char* product = "gem_pack_1";
  };
  // All rows run before the notice and against the one order GPA.7. The expected 1s show that a
  // repeat by the buyer leaves the order open for the next, and that quotes and spaces around the
  // id do not make another order.
  for (const Case& c : std::vector<Case>{
           {"the buyer again, before the notice", "1", "1", "GPA.7", receipt, 1},
           {"the buyer again, order spelled with quotes", "1", "1", "\"GPA.7 \"", receipt, 1},
           {"the buyer again, order with spaces around it", "1", "1", " GPA.7\t", receipt, 1},
           {"the buyer again, with a record that holds the order", "1", "1", "GPA.7", receipt, 21007,
            R"({"gem":120,"iapGranted":["GPA.6"," GPA.7"]})"},
           {"the buyer again, naming another product", "1", "1", "GPA.7", receipt, 21007, "{}", "gem_pack_9"},
           {"the same order with another receipt", "1", "1", "GPA.7", other, 21007},
           {"the receipt under another order", "1", "1", "GPA.8", receipt, 21007},
           {"another player", "2", "2", "GPA.7", receipt, 21007}})
    EXPECT_EQ(repeatCode(verify(c.uid, c.did, c.order, c.receipt, c.user, c.product)), c.code) << c.what;
  // An order id is a store's id: empty, inner spaces or control characters are no order.
  for (const char* bad : {"  ", "GPA 7", "GPA.7\x01", "\"\""})
    EXPECT_EQ(verify("1", "1", bad, other).error(), "invalid_field") << bad;

  // The notice: only from the order's own account and device, and only once.
  EXPECT_EQ(notify("2", "2", "GPA.7", "{\"gem\":9}").error(), "order_not_found");
  EXPECT_EQ(notify("1", "2", "GPA.7", "{\"gem\":9}").error(), "device_not_found");
  // The first notice closes the order and stores the record sent with it. The second sends gem 2,
  // and the stored row must still say gem 1.
  EXPECT_EQ(notify("1", "1", "GPA.7", "{\"gem\":1}").code(), 1);
  EXPECT_EQ(notify("1", "1", "GPA.7", "{\"gem\":2}").error(), "order_already_notified");
  EXPECT_EQ(count("SELECT COUNT(*) FROM purchases WHERE order_id = 'GPA.7' AND user_after = '{\"gem\":1}'"), 1);
  // After the notice even the buyer's own repeat is refused as received.
  EXPECT_EQ(repeatCode(verify("1", "1", "GPA.7", receipt)), 21007);
  // The repeats granted above reused the row of the first purchase; they added none.
  EXPECT_EQ(count("SELECT COUNT(*) FROM purchases"), 1);
}

TEST_F(Services, TheUpdatePackageIsSignedAndConditional) {
  std::ifstream in(server::defaultSettingsPath());
  // The public half of the signing key comes from the same settings file that a client would check
  // the package with.
  const std::string publicKey = Json::parse(in)["updatePublicKey"];
  const Answer a = http.get(api("update/update_data.lua"), {{"version", "0.938"}, {"language", "zh_tw"}});
  ASSERT_EQ(a.status, 200);
  // Gives empty text for a missing header, so that a check fails with a message and the end
  // iterator is not dereferenced.
  const auto header = [&](const char* name) {
    const auto it = a.headers.find(name);
    return it == a.headers.end() ? std::string() : it->second;
  };
  const std::string etag = header("ETag");
  ASSERT_FALSE(etag.empty());
  EXPECT_NE(a.body.find("gem_pack_1"), std::string::npos);
  // The signature covers the exact bytes: one space added to the body breaks it, and so does a key
  // that is not the server's.
  EXPECT_TRUE(server::verifyUpdate(a.body, header(server::kSignatureHeader), publicKey));
  EXPECT_FALSE(server::verifyUpdate(a.body + " ", header(server::kSignatureHeader), publicKey));
  EXPECT_FALSE(server::verifyUpdate(a.body, header(server::kSignatureHeader), "AAAA"));

  // Sending the ETag back asks whether the package has changed. The same tag gives 304 without a
  // body, and a stale one gets the whole package again.
  const Answer same = http.get(api("update/update_data.lua"), {}, {{"If-None-Match", etag}});
  EXPECT_EQ(same.status, 304);
  EXPECT_TRUE(same.body.empty());
  EXPECT_EQ(http.get(api("update/update_data.lua"), {}, {{"If-None-Match", "\"old\""}}).status, 200);
  EXPECT_EQ(http.get(api("update/update_data.js")).status, 404);
}

TEST_F(Services, InviteCodesLeadOnlyToTheSamePassword) {
  const auto set = [&](const Json& f) { return http.post(api("invite/set_invite.php"), f); };
  const auto get = [&](const Json& f) { return http.post(api("invite/get_invite.php"), f); };
  // Without an iid the call makes a new code. It starts with no room, which the first get below
  // reads as rid "0".
  const std::string iid = set({{"mode", 3}, {"pwd", "abc"}}).data()["iid"];
  EXPECT_EQ(iid.size(), 6u);
  EXPECT_TRUE(server::isDigits(iid));
  EXPECT_EQ(get({{"iid", iid}, {"pwd", "abc"}}).data(), (Json{{"iid", iid}, {"rid", "0"}, {"mode", 3}}));
  // A wrong password gives a reply without the iid, the same as for a code that is not a number
  // further down.
  EXPECT_FALSE(get({{"iid", iid}, {"pwd", ""}}).data().contains("iid"));
  // A wrong password gets the same error as an unknown code, so the reply does not tell whether
  // the code exists.
  EXPECT_EQ(set({{"iid", iid}, {"rid", "room_7"}, {"pwd", "wrong"}}).error(), "invite_not_found");
  EXPECT_EQ(set({{"iid", iid}, {"rid", "room_7"}, {"pwd", "abc"}}).code(), 1);
  EXPECT_EQ(get({{"iid", iid}, {"pwd", "abc"}}).data()["rid"], "room_7");
  // A bound code keeps its room: a second binding is refused, the same one holds.
  EXPECT_EQ(set({{"iid", iid}, {"rid", "room_8"}, {"pwd", "abc"}}).error(), "invite_is_bound");
  EXPECT_EQ(set({{"iid", iid}, {"rid", "room_7"}, {"pwd", "abc"}}).code(), 1);
  EXPECT_EQ(get({{"iid", iid}, {"pwd", "abc"}}).data()["rid"], "room_7");
  EXPECT_EQ(set({{"iid", iid}, {"rid", 0}, {"pwd", "abc"}}).code(), 1);  // released when the room closes
  EXPECT_EQ(get({{"iid", iid}, {"pwd", "abc"}}).data()["rid"], "0");
  // Codes and rooms are checked by form: a rid with spaces and quotes is refused before it is
  // stored, and so is a mode out of range.
  EXPECT_EQ(set({{"iid", iid}, {"rid", "a b'; --"}, {"pwd", "abc"}}).error(), "invalid_field");
  EXPECT_EQ(set({{"mode", 5}}).error(), "invalid_field");
  EXPECT_EQ(get({{"iid", "8888"}, {"pwd", ""}}).data()["mode"], 2);  // the seeded test code
  EXPECT_FALSE(get({{"iid", "12x"}}).data().contains("iid"));
  for (const char* path : {"invite/accept_invite.php", "invite/reject_invite.php"}) {
    // The first call leaves the password out and the second gives a wrong one. Both fail alike,
    // and the count below shows that no invite was marked.
    EXPECT_EQ(http.post(api(path), {{"iid", iid}, {"rid", "room_7"}, {"uid", "1"}}).error(), "invite_not_found") << path;
    EXPECT_EQ(http.post(api(path), {{"iid", iid}, {"pwd", "wrong"}, {"uid", "1"}}).error(), "invite_not_found") << path;
  }
  EXPECT_EQ(count("SELECT COUNT(*) FROM invites WHERE status <> ''"), 0);
  // The code was released above and leads to no room, yet it is accepted: the code and its
  // password decide here, not the rid sent along.
  EXPECT_EQ(http.post(api("invite/accept_invite.php"), {{"iid", iid}, {"rid", "room_7"}, {"uid", "1"}, {"pwd", "abc"}}).code(), 1);
  EXPECT_EQ(http.post(api("invite/accept_invite.php"), {{"iid", "8888"}, {"uid", "1"}}).code(), 1);  // no password
  EXPECT_EQ(http.post(api("invite/reject_invite.php"), {{"iid", "000000"}}).error(), "invite_not_found");
}

TEST_F(Services, FriendRowsAndProfilesShowOnlyWhatTheyShould) {
  // Stores a record for account 5 together with the summary fields beside it. The friend rows are
  // checked against lv and stage, the profile against the record.
  const Answer up = http.post(api("session/set_userdata.php"),
                              {{"uid", "5"}, {"did", "tester5"}, {"userdata", R"({"lv":30,"c1":[["1","0"]],"coin":"9"})"},
                               {"fbid", "100001"}, {"lv", 30}, {"play", 20}, {"win", 11}, {"stage", 9},
                               {"collection", 4}, {"rank", 0}});
  ASSERT_EQ(up.code(), 1) << up.body;
  // Asks as account 6 about three ids, of which "abc" is not one at all. Ids that lead to no
  // account are left out and do not fail the request.
  const Answer a = http.post(api("friend/get_list.php"),
                             {{"version", "0.938"}, {"uid", "6"}, {"fbid", "100002"}, {"f", {"100001", "100003", "abc"}}});
  const Json& rows = a.data()["friendlist"];
  ASSERT_EQ(rows.size(), 2u);  // 100003 has no account; the caller's own row is included
  EXPECT_EQ(rows[0]["fbid"], "100001");
  EXPECT_EQ(rows[0]["lv"], 30);
  EXPECT_EQ(rows[0]["stage"], 9);
  EXPECT_EQ(rows[1]["uid"], "6");
  EXPECT_EQ(http.post(api("friend/get_list.php"), {{"uid", "31337"}}).error(), "user_not_found");

  const Answer p = http.post(api("friend/get_profile.php"), {{"uid", "5"}});
  // The profile arrives as a JSON text inside data, not as an object, and so is parsed once more.
  ASSERT_TRUE(p.data().is_string());
  const Json card = Json::parse(p.data().get<std::string>());
  EXPECT_EQ(card["lv"], 30);
  EXPECT_EQ(card["c1"], Json::parse(R"([["1","0"]])"));
  EXPECT_FALSE(card.contains("coin"));  // never another player's whole record
  EXPECT_EQ(http.post(api("friend/get_profile.php"), {{"uid", "404040"}}).error(), "user_not_found");
}

TEST_F(Services, TheSocialNetworkFixtureAnswersByAccessToken) {
  const std::string graph = server::kGraphBase;
  const Json token{{"access_token", "dev-token-100001"}};
  // The token decides whose data comes back, as no user id is sent. The bare word "token" must not
  // turn up as a field of its own.
  Answer me = http.get(graph + "me", {{"access_token", "dev-token-100001"},
                                      {"fields", "id,token_for_business,name,first_name,last_name,gender,locale,timezone"}});
  EXPECT_EQ(me.json["id"], "100001");
  EXPECT_EQ(me.json["name"], "測試人員");
  EXPECT_EQ(me.json["token_for_business"], "bt-100001");
  EXPECT_FALSE(me.json.contains("token"));
  // This endpoint answers as the social network does, with a status 400 and an error object, and
  // not with the game's own code field.
  const Answer bad = http.get(graph + "me", {{"access_token", "forged"}});
  EXPECT_EQ(bad.status, 400);
  EXPECT_TRUE(bad.json["error"].contains("message"));

  Answer friends = http.get(graph + "me/friends", {{"access_token", "dev-token-100001"}, {"limit", 200}});
  EXPECT_EQ(friends.json["data"].size(), 2u);
  EXPECT_EQ(friends.json["data"][0]["id"], "100002");
  // The limit cuts the list: 100001 has two friends, and one is returned. A person without friends
  // gets an empty list, not an error.
  EXPECT_EQ(http.get(graph + "me/friends", {{"access_token", "dev-token-100001"}, {"limit", 1}}).json["data"].size(), 1u);
  EXPECT_TRUE(http.get(graph + "me/friends", {{"access_token", "dev-token-100003"}}).json["data"].empty());

  // Asks the server again on each call, so it can be used before and after a change. A permission
  // missing from the list counts as not granted.
  const auto granted = [&] {
    const Answer permissions = http.get(graph + "me/permissions", token);
    for (const Json& p : permissions.json["data"])
      if (p["permission"] == "user_friends") return p["status"] == "granted";
    return false;
  };
  EXPECT_TRUE(granted());
  EXPECT_EQ(http.del(graph + "me/permissions/user_friends", token).status, 200);
  EXPECT_FALSE(granted());
  // A second person is used, because the first has already lost a permission and would not show
  // that one call takes them all.
  const Json other{{"access_token", "dev-token-100002"}};
  EXPECT_EQ(http.del(graph + "me/permissions", other).status, 200);  // every permission at once
  const Answer after = http.get(graph + "me/permissions", other);
  // Declined permissions stay in the list with a new status, so a client can still see what it may
  // ask for again.
  ASSERT_EQ(after.json["data"].size(), 2u);
  for (const Json& p : after.json["data"]) EXPECT_EQ(p["status"], "declined");

  const Answer picture = http.get("/100002/picture", {{"width", 100}, {"height", 100}});
  EXPECT_EQ(picture.status, 200);
  // The two bytes that every JPEG file starts with.
  EXPECT_EQ(picture.body.substr(0, 2), "\xFF\xD8");
  EXPECT_EQ(http.get("/abc/picture").status, 404);
  // Only the people of the graph have a picture: its persons and the friends they list.
  for (const auto& [id, status] : std::vector<std::pair<std::string, int>>{{"100001", 200}, {"200001", 200}, {"1", 404}, {"100009", 404}})
    EXPECT_EQ(http.get("/" + id + "/picture").status, status) << id;

  EXPECT_EQ(http.get("/lookup", {{"api", "key"}}).json, (Json{{"address", "127.0.0.1"}}));
  // The lookup needs its api field, and without it the request is refused.
  EXPECT_EQ(http.get("/lookup").status, 400);
}

TEST_F(Services, HostileBodiesNeverBreakAnEndpoint) {
  const char* paths[] = {"session/check_recovery.php", "session/signin_guest.php", "session/signin_device.php",
                         "session/signin_facebook.php", "session/login.php", "session/check_facebook.php",
                         "session/link_facebook.php", "session/set_userdata.php", "session/backup_userdata.php",
                         "session/lock_user.php", "session/unlock_user.php", "friend/get_list.php",
                         "friend/get_profile.php", "invite/set_invite.php", "invite/get_invite.php",
                         "invite/accept_invite.php", "invite/reject_invite.php", "quiz/", "quiz/get_user_quizset.php",
                         "log/event_2.php", "log/error_2.php", "rating/index.php", "redeem/", "redeem/index_2.php",
                         "iap/", "_test/test_http.php"};
  // Broken escapes, lists where one value is expected, quotes and SQL text, a null byte and
  // invalid UTF-8, names and values of 5,000 characters, a payload that is not base64, and numbers
  // too large for their types.
  const std::string bodies[] = {
      "%", "=&&=", "uid[]=1&did[]=2&fbid[]=3&mode[]=pve&action[]=x", "uid=1'%20OR%201=1--&did=1",
      "uid=-1&did=%00&userdata=%FF%FE", std::string(5000, 'a') + "=1", "did=" + std::string(5000, 'd'),
      "_es=!!!", "uid=99999999999999999999999&star=1e400&round=NaN&mode=pve", "f[]=" + std::string(100, '9'),
  };
  for (const char* path : paths) {
    for (const std::string& body : bodies) {
      const Answer a = http.postBody(api(path), body);
      // Bad input has to come back as an ordinary reply with code 0, 1 or 2. Anything else, such
      // as a status 500 or a body that is not JSON, means that a body got past the checks.
      EXPECT_EQ(a.status, 200) << path << " " << body.substr(0, 40);
      EXPECT_TRUE(a.json.is_object()) << path << " " << a.body.substr(0, 80);
      EXPECT_TRUE(a.code() == 0 || a.code() == 1 || a.code() == 2) << path << " " << a.body.substr(0, 80);
    }
  }
  EXPECT_EQ(http.post(api("session/login.php"), {{"uid", "1"}, {"did", "1"}}).code(), 1);  // still serving
}

// A record nested far deeper than any the game writes is refused where it arrives; echoing or
// storing it would recurse through the whole nesting on a worker thread.
TEST_F(Services, DeeplyNestedRecordsAreRefused) {
  // Valid JSON with 100,000 lists inside each other, so it can be refused for its depth or size
  // but not for its syntax.
  const std::string deep = "{\"c1\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  // The record comes in by two ways, enciphered in _es and as the plain userdata field. Each needs
  // the check, as neither passes through the other.
  EXPECT_EQ(http.post(selfTest, {{"_es", opensslEncode(deep, settingsKey())}}).code(), 0);
  const Answer up = http.post(api("session/set_userdata.php"), {{"uid", "5"}, {"did", "tester5"}, {"userdata", deep}});
  EXPECT_EQ(up.error(), "invalid_field") << up.body.substr(0, 80);
  // The profile is built from the stored record, so a good answer shows that the refused one was
  // not saved and that the server still runs.
  EXPECT_EQ(http.post(api("friend/get_profile.php"), {{"uid", "5"}}).code(), 1);
}

}  // namespace
}  // namespace morvane::test
