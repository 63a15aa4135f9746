// Invite codes against the local server: asking, binding, releasing, looking up, answering, and the
// share of the invite link.
#include <gtest/gtest.h>

#include <string>

#include "engine/services/native.hpp"
#include "lib/_HTTP.hpp"
#include "src/ext/_LIVE_CONFIG.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/ext/_SESSION/session_invite.hpp"
#include "tests/src/ext/session_fixture.hpp"

namespace {

using morvane::HttpEvent;
using morvane::Json;

// Each test sends invite requests through the session to the rig's local server with run() and
// then judges the reply event, the fields left in the HTTP singleton's event, or the row the
// server stored in its SQLite file. config refers to the same live settings the session takes the
// password from, so assigning config.pwd before a call is how a test changes the password.
// sentFields() has to be read before another request goes out. The sharing test makes no request:
// it publishes a game record and reads the simulated device's list of shares.
struct InviteTest : morvane::testing::SessionWorld {
  morvane::LiveConfig& config = morvane::loadLiveConfig();

  Json data(const HttpEvent& e) { return e.json && e.json->contains("data") ? (*e.json)["data"] : Json(); }
  Json sentFields() { return morvane::HTTP().event.opt.data.value_or(Json()); }

  // A refused request is recorded as a non-fatal failure and a reply without a code gives "", so
  // callers assert that the result is not empty before using it.
  std::string askCode(int mode) {
    const HttpEvent e = run([&] { return session.setInvite(Json{{"mode", mode}}); });
    EXPECT_FALSE(e.isError || e.isFailed) << e.error;
    const Json d = data(e);
    return d.is_object() && d.contains("iid") ? d["iid"].get<std::string>() : std::string();
  }

  // The server's stored password and mode of a code.
  std::pair<std::string, long long> stored(const std::string& iid) {
    morvane::server::Database db(rig.server.dataDir() + "/server.sqlite");
    const auto row = db.one("SELECT pwd, mode FROM invites WHERE iid = ?", {iid});
    if (!row) return {"<none>", 0};
    return {row->at(0).value_or(""), std::stoll(row->at(1).value_or("0"))};
  }

  // shareInvite() takes no argument; the code reaches it through the global _GAME, which is
  // replaced here for each case.
  void publishGame(std::optional<std::string> iid) {
    auto game = std::make_shared<morvane::GameRecord>();
    game->iid = std::move(iid);
    morvane::declareGlobal("_GAME", std::move(game));
  }
};

TEST_F(InviteTest, AskingForACodeSendsTheModeAndTheRoomPassword) {
  // The empty password is a case of its own: pwd is sent even when it is "".
  for (const std::string pwd : {"", "abc123"}) {
    SCOPED_TRACE(pwd);
    config.pwd = pwd;
    const std::string iid = askCode(3);
    ASSERT_FALSE(iid.empty());
    const Json sent = sentFields();
    EXPECT_EQ(sent, (Json{{"pwd", pwd}, {"mode", 3}}));  // no iid, rid or status
    EXPECT_EQ(stored(iid), std::make_pair(pwd, 3LL));
  }
  // A given password wins over the room settings.
  config.pwd = "abc123";
  // at() throws when data or iid is absent, so the test would end here instead of looking up an
  // empty code.
  const std::string iid = run([&] { return session.setInvite(Json{{"mode", 2}, {"pwd", "other"}}); }).json->at("data").at("iid");
  EXPECT_EQ(stored(iid), std::make_pair(std::string("other"), 2LL));
}

TEST_F(InviteTest, ACodeIsBoundToARoomReleasedAndLookedUpOnlyWithItsPassword) {
  config.pwd = "pw";
  const std::string iid = askCode(3);
  ASSERT_FALSE(iid.empty());

  const Json fresh = data(run([&] { return session.getInvite(iid); }));
  EXPECT_EQ(fresh["iid"], iid);
  // A free code may come back as the string "0" or the number 0.
  EXPECT_TRUE(fresh["rid"] == "0" || fresh["rid"] == 0) << fresh;
  EXPECT_EQ(fresh["mode"], 3);

  EXPECT_FALSE(run([&] { return session.setInvite(Json{{"iid", iid}, {"rid", "room-7"}}); }).isError);
  EXPECT_EQ(data(run([&] { return session.getInvite(iid); }))["rid"], "room-7");

  EXPECT_FALSE(run([&] { return session.setInvite(Json{{"iid", iid}, {"rid", 0}}); }).isError);
  const Json released = data(run([&] { return session.getInvite(iid); }));
  EXPECT_TRUE(released["rid"] == "0" || released["rid"] == 0) << released;

  // getInvite gets the code alone, so the changed setting is what makes the server withhold an
  // existing code. The reply then lacks an iid, just as for the unknown code below.
  config.pwd = "wrong";
  const Json refused = data(run([&] { return session.getInvite(iid); }));
  EXPECT_FALSE(refused.is_object() && refused.contains("iid")) << refused;
  EXPECT_FALSE(data(run([&] { return session.getInvite("424242"); })).contains("iid"));
}

TEST_F(InviteTest, AnswersCarryThePlayerAndThePassword) {
  session.load();
  user().set("uid", "5");
  user().set("name", "阿明");
  user().set("fbid", "100001");
  // Set after session.load(), which resets the room settings and would wipe the password.
  config.pwd = "pw";
  const std::string iid = askCode(2);

  EXPECT_FALSE(run([&] { return session.acceptInvite(iid, "room-1"); }).isFailed);
  EXPECT_EQ(sentFields(),
            (Json{{"iid", iid}, {"uid", "5"}, {"name", "阿明"}, {"fbid", "100001"}, {"pwd", "pw"}, {"rid", "room-1"}}));
  EXPECT_FALSE(run([&] { return session.rejectInvite(iid); }).isFailed);
  EXPECT_FALSE(sentFields().contains("rid"));

  // The code was stored with "pw", so an answer with an empty password must not go through.
  config.pwd = "";
  const HttpEvent refused = run([&] { return session.rejectInvite(iid); });
  EXPECT_TRUE(refused.isError || refused.isFailed);
}

TEST_F(InviteTest, TheLinkIsTheInviteBaseAndTheCode) {
  morvane::APP().url.invite = "https://invite.example/join";
  EXPECT_EQ(morvane::inviteLink("123456"), "https://invite.example/join?iid=123456");
}

TEST_F(InviteTest, ShareOpensTheSheetOfThePlatformOnlyForADigitCode) {
  struct Case {
    const char* os;
    std::optional<std::string> iid;
    bool shared;
  };
  // A code such as "12&x=1" would add a second parameter to the link, so anything but digits opens
  // no sheet.
  const Case cases[] = {{"ios", "123456", true},   {"android", "123456", true}, {"ios", std::nullopt, false},
                        {"android", std::nullopt, false}, {"android", "12&x=1", false}, {"ios", "", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.os) + " " + c.iid.value_or("<none>"));
    eng::device().setSimulatedOs(c.os);
    publishGame(c.iid);
    // The shares pile up over the cases, so each one compares with the count before it.
    const size_t before = eng::native().shares().size();
    session.shareInvite();
    ASSERT_EQ(eng::native().shares().size(), before + (c.shared ? 1 : 0));
    if (!c.shared) continue;
    const eng::Share& s = eng::native().shares().back();
    const std::string link = morvane::inviteLink(*c.iid);
    // The link travels in one field and the other stays empty: url on iOS, text on Android.
    EXPECT_EQ(s.url, std::string(c.os) == "ios" ? link : "");
    EXPECT_EQ(s.text, std::string(c.os) == "ios" ? "" : link);
  }
}

TEST_F(InviteTest, TheLogOfSetInviteLeavesThePasswordOut) {
  config.pwd = "SECRETPWD";
  rig.rt.log.clear();
  ASSERT_FALSE(askCode(3).empty());
  const std::string log = logText();
  // Without this check, an empty log would pass the password check below.
  EXPECT_NE(log.find("[_SESSION] setInvite:"), std::string::npos) << log;
  EXPECT_EQ(log.find("SECRETPWD"), std::string::npos) << log;
}

}  // namespace
