// The social sign-in dialog against the local server: device mode, so the SDK fake signs in
// (scripted as the seeded person 100001 by default), `_SESSION` loaded, the Graph stand-in of the
// server as the social network, and a record of every request the client starts.
#pragma once

#include <string>
#include <vector>

#include "engine/core/device.hpp"
#include "engine/services/social.hpp"
#include "lib/facebookEx.hpp"
#include "server/database.hpp"
#include "src/_SESSION.hpp"
#include "src/dialog/loginFacebook.hpp"
#include "src/dialog/message.hpp"
#include "tests/src/dialog/system_dialogs_fixture.hpp"

namespace morvane::testing {

struct LoginFacebookWorld : SystemDialogWorld {
  static constexpr double kNow = 1700000000;
  Session& session = loadSession(ds);
  std::vector<std::string> requests;  // the paths the client asked for, in order
  std::vector<std::string> calls;     // the callbacks, by name
  ScenePtr dialog;

  LoginFacebookWorld() {
    APP().env = "local";
    ui.sb.rt.engine.wall().set(kNow);
    APP().url.graph = server.origin() + "/";
    eng::device().setSimulator(false);
    loadFacebook().init();
    eng::net::http().observer = [this](const std::string&, const std::string& url) {
      requests.push_back(url.substr(url.rfind('/', url.rfind('/') - 1) + 1));
    };
    dialog::registerLoginFacebookDialog();
  }
  ~LoginFacebookWorld() override {
    eng::net::http().observer = nullptr;
    // No business token may reach the debug log, whatever the test did.
    for (const std::string& l : ui.sb.rt.log) EXPECT_EQ(l.find("bt-1000"), std::string::npos) << l;
  }

  static eng::SocialToken token(const std::string& person) {
    return {.token = "dev-token-" + person, .expiration = kNow + 86400, .grantedPermissions = {"public_profile", "user_friends"}};
  }
  void scriptSignIn(const std::string& person = "100001") {
    eng::socialSdk().scriptLogin({.outcome = eng::SocialLoginScript::Outcome::SignedIn, .token = token(person)});
  }

  // The device as `uid` on `did` (bound on the server), holding `record`.
  void device(const std::string& uid, const std::string& did, const Json& record) {
    session.uid = uid;
    session.did = did;
    session.isLogin = uid.empty() ? 0 : 1;
    user->load(record);
  }
  // The server's copy of account `uid`.
  void setCloud(const std::string& uid, const Json& record) {
    server::Database db(server.dataDir() + "/server.sqlite");
    db.exec("UPDATE accounts SET userdata = ? WHERE uid = ?", {record.dump(), static_cast<std::int64_t>(std::stoll(uid))});
  }
  Json cloud(const std::string& uid) {
    server::Database db(server.dataDir() + "/server.sqlite");
    const auto rows = db.query("SELECT userdata FROM accounts WHERE uid = ?", {static_cast<std::int64_t>(std::stoll(uid))});
    return rows.empty() ? Json() : Json::parse(rows[0].at(0).value_or("null"), nullptr, false);
  }
  std::vector<std::string> backupSources(const std::string& uid) {
    server::Database db(server.dataDir() + "/server.sqlite");
    std::vector<std::string> out;
    for (const auto& row : db.query("SELECT src FROM backups WHERE uid = ? ORDER BY id", {static_cast<std::int64_t>(std::stoll(uid))}))
      out.push_back(row.at(0).value_or(""));
    return out;
  }

  // Opens the dialog with every callback recording itself (and closing the dialog).
  ScenePtr open(bool check) {
    const auto note = [this](const char* name) {
      return [this, name](Scene& s) {
        calls.push_back(name);
        s.hide();
      };
    };
    dialog = board.showOverlay("dialog.loginFacebook",
                               {.data = Json{{"shouldCheckSyncData", check}},
                                .options = dialog::LoginFacebookOptions{.onSuccess = note("onSuccess"),
                                                                        .onError = note("onError"),
                                                                        .onRecoverySuccess = note("onRecoverySuccess"),
                                                                        .onOverwriteSuccess = note("onOverwriteSuccess")}});
    return dialog;
  }
  bool shown(const std::string& path) {
    eng::DisplayPtr o = dialog ? part(dialog, path) : nullptr;
    return o && o->isVisible() && o->alpha() > 0;
  }
  // The cards in place (they slide in over 500 ms) and tappable.
  bool choiceShown() {
    if (!until([&] { return part(dialog, "choice.cardCloud") != nullptr; })) return false;
    until([] { return false; }, 40);
    return true;
  }
  bool errorShown() { return until([&] { return shown("btnOk"); }); }
  std::string message() { return text(dialog, "loading.msg"); }
  Json event() const { return dialog->opt.data.value("event", Json()); }
  // Taps a button of the open confirmation.
  bool answer(const char* button) {
    if (!until([&] { return driver.exists("'src.dialog.confirm'." + std::string(button)) &&
                            board.getScene("dialog.confirm")->lifecycle == SceneDef::shown; }))
      return false;
    return driver.tap("'src.dialog.confirm'." + std::string(button));
  }
  bool asked(const std::string& path) const {
    for (const std::string& r : requests)
      if (r.find(path) != std::string::npos) return true;
    return false;
  }
};

}  // namespace morvane::testing
