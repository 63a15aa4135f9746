// The redeem-code dialog and the notice inbox against the local server's seeded codes: lookups and
// their refusals, gifts granted only after an accepted commit, restores with their bindings, the one
// code both requests carry, and taps while a claim runs.
#include <gtest/gtest.h>

#include "engine/text/utf8.hpp"
#include "lib/_HTTP.hpp"
#include "server/database.hpp"
#include "server/options.hpp"
#include "src/dialog/system/redeemClaim.hpp"
#include "tests/src/dialog/settings_world.hpp"

namespace morvane::testing {
namespace {

// Expected both for content the client does not grant and for a commit the server refuses,
// whatever reason the text gives.
constexpr const char* kExpired = "已超過有效期限，請問題回報客服人員";
const std::string kDeviceMismatch = "非常抱歉，資料還原失敗。\n原因：手機裝置不符合。";

// Gives the key under which the server's table holds a typed code: redeemCode trims and cuts it,
// then ASCII letters go to upper case, so "  welcome100 " becomes "WELCOME100". The cast is needed
// because toupper is undefined for negative values, which bytes of UTF-8 text can be.
std::string redeemCodeUpper(const std::string& typed) {
  std::string c = dialog::redeemCode(typed);
  for (char& ch : c) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return c;
}

// Writes and reads the server's SQLite file directly, with a connection that lasts for one call,
// so a test can seed codes and check what was stored without going through the requests under
// test.
struct RedeemWorld : SettingsWorld {
  void addCode(const std::string& code, const std::string& content, const std::string& receiver = "",
               const std::string& title = "", const std::string& time = "2019-01-02 03:04:05") {
    server::Database db(server.dataDir() + "/server.sqlite");
    db.exec("INSERT INTO redeem_codes(code, content, receiver, title, time_create) VALUES(?, ?, ?, ?, ?)",
            {code, content, receiver, title, time});
  }
  void bindDevice(const std::string& did, const std::string& uid) {
    server::Database db(server.dataDir() + "/server.sqlite");
    db.exec("INSERT OR REPLACE INTO devices(did, uid, bound) VALUES(?, ?, 0)", {did, static_cast<std::int64_t>(std::stoll(uid))});
  }
  // The item's name as the record's display rows give it.
  std::string itemNameOf(const std::string& code) {
    return user->call("getRsInfo", Json::array({"item#" + code}))[0].value("name", "");
  }
  // A value that is no number counts as 0, so amounts can be compared before and after a claim
  // without a null check.
  double held(const std::string& code) { return toNumber(user->call("get", Json::array({"item", code}))).value_or(0); }
  std::vector<std::string> backups(const std::string& uid) {
    server::Database db(server.dataDir() + "/server.sqlite");
    std::vector<std::string> out;
    for (const auto& r : db.query("SELECT src FROM backups WHERE uid = ?", {static_cast<std::int64_t>(std::stoll(uid))}))
      out.push_back(r.at(0).value_or(""));
    return out;
  }
};

// ---------------------------------------------------------------- the redeem-code dialog

struct Redeem : RedeemWorld {
  struct Outcome {
    std::vector<std::string> alerts;
    bool closed = false;
    // Read only while the dialog is still open; after a claim that closes it, this stays false and
    // says nothing.
    bool yesReset = false;
    bool busyOff = false;
  };
  // Types the code, presses "確定" (`presses` times) and waits for the end of the claim.
  Outcome enter(const std::string& typed, int presses = 1) {
    Outcome out;
    ScenePtr s = open("dialog.system.redeem");
    EXPECT_TRUE(until([&] { return field(s) != nullptr; }));
    if (!field(s)) return out;
    field(s)->setText("");
    EXPECT_TRUE(driver.typeText(typed));
    // Counted before the first press, so that alerts of earlier claims in the same test are left
    // out.
    const std::size_t from = eng::native().shownAlerts().size();
    for (int i = 0; i < presses; ++i) {
      driver.tap(in(s, "dialog.btnYes"));
      advance(20);
    }
    EXPECT_TRUE(until([&] { return eng::native().shownAlerts().size() > from; }, 3000));
    // The wait above ends at the first alert; this extra time lets a second one arrive, so that a
    // claim run twice would show in the outcome.
    flush(600);
    out.alerts = alertsSince(from);
    out.closed = s->lifecycle != SceneDef::shown;
    const auto& activity = eng::native().activityHistory();
    // The history must not be empty: an indicator that was not switched at all does not count as
    // switched off.
    out.busyOff = !activity.empty() && !activity.back();
    if (!out.closed) {
      auto yes = std::dynamic_pointer_cast<RoundButton>(part(s, "dialog.btnYes"));
      out.yesReset = yes && !yes->cover();
      // A refused claim leaves the dialog open, so it is cancelled here and the next call can open
      // it anew.
      EXPECT_TRUE(driver.tap(in(s, "dialog.btnNo")));
    }
    EXPECT_TRUE(closed(s));
    return out;
  }
};

TEST_F(Redeem, LookupsAndGifts) {
  {
    ScenePtr s = open("dialog.system.redeem");
    ASSERT_TRUE(until([&] { return field(s) != nullptr; }));
    ASSERT_TRUE(driver.typeText("WELCOME100"));
    flush(100);
    shoot("redeem.png");
    driver.pressKey("back");
    advance(100);
    EXPECT_EQ(s->lifecycle, SceneDef::shown) << "the back key is ignored";
    ASSERT_TRUE(driver.tap(in(s, "dialog.btnNo")));
    ASSERT_TRUE(closed(s));
  }
  // Edges of what is granted: amounts of 0 and below, an item that is not accepted beside one that
  // is, content that is no object, and a number written as text. One bad item refuses the whole
  // record, so the 10 coins of ODDITEM are not given either and its code stays unclaimed.
  addCode("ZERO", R"({"type":"redeem","redeem":{"coin":0,"gem":-1}})");
  addCode("ODDITEM", R"({"type":"redeem","redeem":{"coin":10,"dragon_egg":1}})");
  addCode("NOTOBJECT", "[]");
  addCode("PEARLS", R"({"type":"redeem","redeem":{"coin":"100","pearl":5}})");
  struct Case {
    const char* typed;
    std::string alert;
    bool closed;
    const char* claimed;  // the server's `claimed` of the code afterwards; "" for none to read
  };
  // The order counts: the first WELCOME100 claims the code, so that the next case meets it as
  // already claimed. ZERO ends as a success with no lines, since neither of its amounts is above
  // 0.
  const std::vector<Case> cases{
      {"    ", "無效的兌換碼", false, ""},
      {"NO-SUCH-CODE", "無效的兌換碼", false, ""},
      {"SORRY", "此兌換碼已停用", false, "0"},
      {"  welcome100 ", "兌換成功\n金幣: +100\n寶石: +5", true, "1"},
      {"WELCOME100", "兌換碼已經領取", false, "1"},
      {"zero", "兌換成功", true, "1"},
      {"ODDITEM", kExpired, false, "0"},
      {"NOTOBJECT", kExpired, false, "0"},
      {"pearls", "兌換成功\n金幣: +100", true, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const double coin = user->data().coin(), gem = user->data().gem(), pearl = held("pearl");
    const HttpHandle before = HTTP().lastNetworkHandle;
    const Outcome out = enter(c.typed);
    EXPECT_EQ(out.alerts, std::vector<std::string>{c.alert});
    EXPECT_EQ(out.closed, c.closed);
    EXPECT_TRUE(out.busyOff);
    if (!c.closed) {
      EXPECT_TRUE(out.yesReset) << "確定 is usable again";
    }
    if (std::string(c.typed) == "    ") {
      EXPECT_EQ(HTTP().lastNetworkHandle, before) << "blanks send nothing";
    }
    const std::string code = redeemCodeUpper(c.typed);
    if (*c.claimed) {
      EXPECT_EQ(codeRow(code).first, c.claimed);
    }
    // Two cases share the code WELCOME100; `closed` tells the granted one from the refused one,
    // which must leave the balances as they are.
    if (code == "WELCOME100" && c.closed) {
      EXPECT_EQ(user->data().coin(), coin + 100);
      EXPECT_EQ(user->data().gem(), gem + 5);
      EXPECT_EQ(codeRow(code).second, "1") << "claimed by the player";
    } else if (code == "PEARLS") {
      EXPECT_EQ(user->data().coin(), coin + 100);
      EXPECT_EQ(held("pearl"), pearl + 5) << "granted though the message lists only coins and gems";
    } else {
      // Also the branch of ZERO: its gem amount of -1 must not be taken from the player.
      EXPECT_EQ(user->data().coin(), coin);
      EXPECT_EQ(user->data().gem(), gem);
    }
  }
  // What was granted is saved.
  user->load();
  // 100 coins from WELCOME100 and 100 from PEARLS; a lower bound, so the starting balance need not
  // be known.
  EXPECT_GE(user->data().coin(), 200.0);
}

TEST_F(Redeem, ARefusedCommitGrantsNothingAndLeavesTheCodeClaimable) {
  for (const auto kind : {server::Fault::Kind::Code0, server::Fault::Kind::Code2}) {
    SCOPED_TRACE(kind == server::Fault::Kind::Code0 ? "code 0" : "code 2");
    // The fault is set on the commit alone: the look-up still succeeds, so the client already
    // knows the gift at the moment it is refused.
    server.switches().setFault("redeem/#commit", {.kind = kind, .error = "refused"});
    const double coin = user->data().coin();
    const Outcome out = enter("CHEST2018");
    EXPECT_EQ(out.alerts, std::vector<std::string>{kExpired});
    EXPECT_FALSE(out.closed);
    EXPECT_TRUE(out.yesReset);
    EXPECT_EQ(user->data().coin(), coin);
    EXPECT_EQ(held("chest_1"), 0) << "no chest row, not even one of amount 0";
    EXPECT_EQ(codeRow("CHEST2018").first, "0");
    // Reloading checks the saved record as well as the one in memory; a grant saved before the
    // commit and taken back only in memory would show here.
    user->load();
    EXPECT_EQ(user->data().coin(), coin) << "nothing granted was saved";
  }
  server.switches().clearFaults();
  EXPECT_EQ(enter("CHEST2018").alerts, std::vector<std::string>{"兌換成功\n金幣: +500\n" + itemNameOf("chest_1") + ": +1"});
}

TEST_F(Redeem, ALongCodeIsOneCodeInBothRequests) {
  std::string typed;
  for (int i = 0; i < 200; ++i) typed += static_cast<char>('A' + i % 26);
  const std::string code = typed.substr(0, 127);
  // Stored under its first 127 characters only, so a look-up with all 200 would find nothing, and
  // a commit cut differently would leave this row at "0".
  addCode(code, R"({"type":"redeem","redeem":{"coin":7}})");
  const double coin = user->data().coin();
  const Outcome out = enter(typed);
  EXPECT_EQ(out.alerts, std::vector<std::string>{"兌換成功\n金幣: +7"});
  EXPECT_EQ(user->data().coin(), coin + 7);
  EXPECT_EQ(codeRow(code).first, "1") << "looked up and committed as the same code";

  // Characters, not bytes, are counted; blanks around the code do not count.
  std::string wide;
  for (int i = 0; i < 200; ++i) wide += "碼";
  const std::string cut = dialog::redeemCode("  " + wide + "  ");
  EXPECT_EQ(eng::utf8::length(cut), 127u);
  // Each character takes three bytes, so 127 of them are 381 bytes. Were the two leading blanks
  // counted, just 125 would be left.
  EXPECT_EQ(cut, wide.substr(0, 127 * 3));
}

TEST_F(Redeem, FurtherPressesWhileAClaimRunsAreIgnored) {
  const double coin = user->data().coin();
  const Outcome out = enter("welcome100", 4);
  EXPECT_EQ(out.alerts, std::vector<std::string>{"兌換成功\n金幣: +100\n寶石: +5"}) << "one claim, one alert";
  EXPECT_EQ(user->data().coin(), coin + 100);
}

TEST_F(Redeem, RestoresAndTheirBindings) {
  // Account 5 on a second device: the restore bound to its first device is refused by the client,
  // and the server refuses its commit too.
  bindDevice("other5", "5");
  signIn("5", "other5");
  const double lv = user->data().lv();
  const Outcome out = enter("RESTORE5");
  EXPECT_EQ(out.alerts, std::vector<std::string>{kDeviceMismatch});
  EXPECT_FALSE(out.closed);
  EXPECT_EQ(user->data().lv(), lv);
  EXPECT_EQ(codeRow("RESTORE5").first, "0");
  EXPECT_EQ(backups("5"), std::vector<std::string>{"redeem"}) << "the backup is sent before the checks";
  // Commits directly, past the client's own check, to reach the server's. The optional tells an
  // answer still awaited from a refusal, which is false.
  std::optional<bool> committed;
  SYNC([&] { committed = dialog::commitRedeem("RESTORE5", "recovery"); });
  ASSERT_TRUE(until([&] { return committed.has_value(); }));
  EXPECT_FALSE(*committed) << "the server binds the restore to its device";
  EXPECT_EQ(codeRow("RESTORE5").first, "0");

  // Account 1 restores its stored record: lv 9 and 12000 coins under its own uid, then the restart.
  signIn("1", "1");
  const Outcome restored = enter("restore1");
  EXPECT_EQ(restored.alerts, std::vector<std::string>{"資料還原成功"});
  EXPECT_TRUE(restored.closed);
  // The stored record replaces the current one and is not added to it, hence the exact values.
  EXPECT_EQ(user->data().lv(), 9);
  EXPECT_EQ(user->data().coin(), 12000);
  EXPECT_EQ(user->data().attrs.get("uid"), "1");
  EXPECT_TRUE(until([&] { return wasEntered("src.reload"); }));
  EXPECT_EQ(backups("1"), std::vector<std::string>{"redeem"});
  EXPECT_EQ(codeRow("RESTORE1").first, "1");
}

// ---------------------------------------------------------------- the notice inbox

struct NoticeInbox : RedeemWorld {
  NoticeInbox() { eng::device().setSimulatedOs("ios"); }
  ScenePtr openInbox() {
    ScenePtr s = open("dialog.system.mail");
    // Ready when either the empty label shows or the first row exists; waiting for rows alone
    // would time out on an empty list. The label is looked up first, as its visibility can be read
    // only once it exists.
    EXPECT_TRUE(until([&] { return part(s, "content.lblEmpty") && (part(s, "content.lblEmpty")->isVisible() ||
                                                                     part(s, "content.scrollView.row1")); }));
    flush(300);
    return s;
  }
  std::string row(const ScenePtr& s, int i, const char* what) { return text(s, "content.scrollView.row" + std::to_string(i) + "." + what); }
  // Releases a row and waits for the alert that ends the claim.
  std::vector<std::string> claim(const ScenePtr& s, int i, int taps = 1) {
    const std::size_t from = eng::native().shownAlerts().size();
    for (int k = 0; k < taps; ++k) {
      driver.tap(in(s, "content.scrollView.row" + std::to_string(i)));
      advance(20);
    }
    EXPECT_TRUE(until([&] { return eng::native().shownAlerts().size() > from; }, 3000));
    flush(600);
    return alertsSince(from);
  }
};

TEST_F(NoticeInbox, RowsOfThePlayersNotices) {
  // The dates put these three above the seeded notices, newest first: May, April, March. With an
  // empty title the row takes its text from the record's type.
  addCode("NOTITLE1", R"({"type":"recovery","userdata":"{}"})", "1", "", "2019-05-01 10:00:00");
  addCode("NOTITLE2", R"({"type":"redeem","redeem":{"coin":1}})", "1", "", "2019-04-01 10:00:00");
  addCode("BROKEN", "[]", "1", "壞掉", "2019-03-01 10:00:00");
  ScenePtr s = openInbox();
  EXPECT_EQ(text(s, "fullscreenDialog.title.lblTitle"), "系統通知");
  EXPECT_EQ(row(s, 1, "title"), "新訊息：資料還原");
  EXPECT_EQ(row(s, 1, "date"), "2019-05-01");
  EXPECT_EQ(row(s, 2, "title"), "新訊息：領取禮物");
  // BROKEN has a title of its own, yet none is drawn; the row keeps its place, so the seeded
  // notices are rows 4 and 5.
  EXPECT_FALSE(part(s, "content.scrollView.row3.title")) << "a row whose content is not a record stays blank";
  EXPECT_EQ(row(s, 4, "title"), "新訊息：開服禮物");
  EXPECT_EQ(row(s, 5, "title"), "新訊息：帳號資料還原");
  EXPECT_EQ(row(s, 5, "date"), "2018-03-24");
  EXPECT_TRUE(part(s, "content.scrollView.row5.icon"));
  EXPECT_FALSE(part(s, "content.lblEmpty")->isVisible());
  shoot("inbox.png");

  // The blank row does nothing.
  const std::size_t from = eng::native().shownAlerts().size();
  driver.tap(in(s, "content.scrollView.row3"));
  flush(300);
  EXPECT_EQ(eng::native().shownAlerts().size(), from);
  EXPECT_EQ(s->lifecycle, SceneDef::shown);
}

TEST_F(NoticeInbox, EmptyAndOddLists) {
  struct Case {
    const char* name;
    server::Fault fault;
    std::string shown;
  };
  const std::vector<Case> cases{
      {"no notices", {}, "目前沒有任何通知"},
      {"data.data not a list", {.kind = server::Fault::Kind::Body, .body = R"({"code":1,"data":{"data":{"a":1}}})"}, "目前沒有任何通知"},
      {"a refused list", {.kind = server::Fault::Kind::Code0, .error = "x"}, "伺服器回傳錯誤"},
  };
  // Account 2 has no notices, so the first case shows the empty label for a plain empty list.
  signIn("2", "2");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.switches().setFault("redeem/index_2.php", c.fault);
    ScenePtr s = openInbox();
    EXPECT_TRUE(part(s, "content.lblEmpty")->isVisible());
    EXPECT_EQ(text(s, "content.lblEmpty"), c.shown);
    EXPECT_FALSE(part(s, "content.scrollView.row1"));
    board.hideOverlay();
    ASSERT_TRUE(closed(s));
  }
}

TEST_F(NoticeInbox, AGiftIsGrantedOnlyAfterTheCommit) {
  ScenePtr s = openInbox();
  ASSERT_EQ(row(s, 1, "title"), "新訊息：開服禮物");
  const double gem = user->data().gem();
  // After this refusal the inbox must stay usable: the same row is claimed again below, once the
  // fault is gone.
  server.switches().setFault("redeem/#commit", {.kind = server::Fault::Kind::Code2, .error = "refused"});
  EXPECT_EQ(claim(s, 1), std::vector<std::string>{kExpired});
  EXPECT_EQ(s->lifecycle, SceneDef::shown) << "the inbox stays open with its rows";
  EXPECT_EQ(row(s, 1, "title"), "新訊息：開服禮物");
  EXPECT_EQ(user->data().gem(), gem);
  EXPECT_EQ(held("chest_3"), 0);
  EXPECT_EQ(codeRow("GIFT1").first, "0");

  server.switches().clearFaults();
  const std::vector<std::string> alerts = claim(s, 1, 3);
  EXPECT_EQ(alerts, std::vector<std::string>{"兌換成功\n寶石: +10\n" + itemNameOf("chest_3") + ": +1"}) << "three taps, one claim";
  EXPECT_EQ(user->data().gem(), gem + 10);
  EXPECT_EQ(held("chest_3"), 1);
  EXPECT_EQ(codeRow("GIFT1"), (std::pair<std::string, std::string>{"1", "1"}));
  EXPECT_TRUE(closed(s));
  EXPECT_FALSE(eng::native().activityIndicator());
}

TEST_F(NoticeInbox, ARestoreRefusedByTheServerLeavesTheRecord) {
  ScenePtr s = openInbox();
  ASSERT_EQ(row(s, 2, "title"), "新訊息：帳號資料還原");
  server.switches().setFault("redeem/#commit", {.kind = server::Fault::Kind::Code0, .error = "refused"});
  const double lv = user->data().lv();
  EXPECT_EQ(claim(s, 2), std::vector<std::string>{kExpired});
  EXPECT_EQ(user->data().lv(), lv);
  // The restart belongs to a successful restore; entering it here would mean the claim had gone on
  // after the refusal.
  EXPECT_FALSE(wasEntered("src.reload"));
  // The backup is sent before the commit, so it exists although the restore was refused.
  EXPECT_EQ(backups("1"), std::vector<std::string>{"redeem"});
}

}  // namespace
}  // namespace morvane::testing
