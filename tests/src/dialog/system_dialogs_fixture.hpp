// A runtime for the player's own dialogs: the local game server on loopback (started first, so it
// outlives the client), the dialog runtime with the message dialogs, the widget modules (spinner,
// picture frame) and the system dialogs registered, the HTTP client aimed at the server, `_USER`
// with a default record named "測試帳號" and `_LIVE_CONFIG`.
#pragma once

#include <string>
#include <vector>

#include "engine/display/text_entry.hpp"
#include "engine/net/http.hpp"
#include "engine/services/native.hpp"
#include "lib/_APP.hpp"
#include "lib/_DS.hpp"
#include "lib/_HTTP.hpp"
#include "server/database.hpp"
#include "src/_USER.hpp"
#include "src/data/data_sets.hpp"
#include "src/dialog/systemDialogs.hpp"
#include "src/ext/_LIVE_CONFIG.hpp"
#include "src/ui/commonWidgets.hpp"
#include "tests/harness/local_server.hpp"
#include "tests/src/dialog/dialog_fixture.hpp"

namespace morvane::testing {

struct ServerFirst {
  test::LocalServerFixture server;
};

struct SystemDialogWorld : ServerFirst, DialogWorld {
  DS ds;
  User* user = nullptr;
  LiveConfig* live = nullptr;

  SystemDialogWorld() {
    APP().url.api = server.apiBase();
    loadHttp();
    registerCommonWidgets();
    dialog::registerSystemDialogs();
    data::addGameDataSets(ds);
    user = &loadUser(ds);
    user->load();
    user->data().attrs.set("name", "測試帳號");
    live = &loadLiveConfig();
  }

  // Frames of `ms`, each after the transfers in flight have finished, so a request is answered.
  void flush(double ms = 100) {
    for (double t = 0; t < ms; t += eng::kFrameMs) {
      eng::net::http().settle(APP().expire.http);
      driver.step();
    }
  }
  // Frames (each after the transfers in flight have finished) until `done`; false when it never was.
  template <class F>
  bool until(F done, int frames = 1200) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      eng::net::http().settle(APP().expire.http);
      driver.step();
    }
    return done();
  }
  // The path of a part inside a scene, for the driver.
  static std::string in(const ScenePtr& s, const std::string& path) { return "'" + s->id() + "'." + path; }
  std::shared_ptr<eng::TextEntry> field(const ScenePtr& s) const {
    return std::dynamic_pointer_cast<eng::TextEntry>(part(s, "dialog.field"));
  }
  // The messages of the native alerts shown since `from`; each is closed by its button.
  std::vector<std::string> alertsSince(std::size_t from) {
    std::vector<std::string> out;
    const auto& shown = eng::native().shownAlerts();
    for (std::size_t i = from; i < shown.size(); ++i) out.push_back(shown[i].message);
    while (eng::native().pressAlertButton(1)) {
    }
    return out;
  }
  std::string logText() const {
    std::string all;
    for (const std::string& l : ui.sb.rt.log) all += l + "\n";
    return all;
  }
  // The rows of the server's `ratings` table: {star, recommand}.
  std::vector<std::pair<std::string, std::string>> ratings() {
    server::Database db(server.dataDir() + "/server.sqlite");
    std::vector<std::pair<std::string, std::string>> rows;
    for (const auto& row : db.query("SELECT star, recommand FROM ratings ORDER BY rowid"))
      rows.emplace_back(row.at(0).value_or(""), row.at(1).value_or(""));
    return rows;
  }
};

}  // namespace morvane::testing
