// The developer tools under test: the game started on a quiet scene against the local server, with
// a renderer for screenshots and helpers to read the shown texts, the native alerts, the files of
// the documents folder and the server's stored record of an account.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/display/group.hpp"
#include "engine/display/text.hpp"
#include "engine/render/renderer.hpp"
#include "engine/services/native.hpp"
#include "lib/fileSystem.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "lib/ui_core.hpp"
#include "server/database.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "tests/app/startup_road.hpp"
#include "tests/harness/screenshot.hpp"

namespace morvane::testing {

struct DevToolsRun : ::testing::Test, RoadRun {
  eng::Renderer renderer;
  DevToolsRun() { renderer.installHooks(); }

  Json helper(const char* action) { return SESSION().call("helper", action); }

  ScenePtr scene(const std::string& id) const { return storyboard().getScene(id); }
  bool shown(const std::string& id) const {
    ScenePtr s = scene(id);
    return s && s->lifecycle == SceneDef::shown;
  }
  bool waitShown(const std::string& id) { return stepUntil([&] { return shown(id); }, 120); }
  bool waitGone(const std::string& id) { return stepUntil([&] { return scene(id) == nullptr; }, 120); }

  // The text of a part of a shown scene ("dialog.text"), or a marker when there is none.
  std::string text(const std::string& id, const std::string& path) const {
    eng::DisplayPtr o = driver.find("'src." + id + "'." + path);
    if (auto t = std::dynamic_pointer_cast<eng::Text>(o)) return t->text();
    if (auto b = std::dynamic_pointer_cast<RoundButtonBase>(o)) return b->getText();
    return "<no text at " + path + ">";
  }
  bool tap(const std::string& id, const std::string& path) { return driver.tap("'src." + id + "'." + path); }

  // Whether a text object with exactly this text is on the stage (temporary labels included).
  static bool onStage(const std::string& wanted) {
    std::function<bool(const eng::DisplayObject&)> walk = [&](const eng::DisplayObject& o) {
      if (auto* t = dynamic_cast<const eng::Text*>(&o); t && t->text() == wanted) return true;
      if (auto* g = dynamic_cast<const eng::Group*>(&o))
        for (int i = 1; i <= g->childCount(); ++i)
          if (walk(*g->child(i))) return true;
      return false;
    };
    return walk(eng::stage());
  }

  // The messages of the native alerts shown since `from`; each is closed.
  std::vector<std::string> alertsSince(std::size_t from) {
    std::vector<std::string> out;
    const auto& all = eng::native().shownAlerts();
    for (std::size_t i = from; i < all.size(); ++i) out.push_back(all[i].message);
    while (eng::native().pressAlertButton(1)) {
    }
    return out;
  }
  std::size_t alertCount() const { return eng::native().shownAlerts().size(); }

  // Paths in the documents folder (outside the snapshot prefix).
  std::string doc(const std::string& relative) const { return roots.documents() + "/" + relative; }
  bool exists(const std::string& relative) const { return std::filesystem::exists(doc(relative)); }
  void write(const std::string& relative, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(doc(relative)).parent_path());
    std::ofstream(doc(relative), std::ios::binary) << bytes;
  }
  std::string read(const std::string& relative) const {
    std::ifstream in(doc(relative), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The packed player record saved in a snapshot folder (deciphered).
  Json snapshotRecord(const std::string& name) const {
    FILE files = fileLayer();
    files.setSnapshotDir();
    return files.loadData("snapshot/" + name + "/_USER.es", nullptr, "doc", true, false);
  }
  // The names of the sub-folders of "snapshot".
  std::vector<std::string> snapshotFolders() const {
    std::vector<std::string> names;
    if (!exists("snapshot")) return names;
    for (const auto& e : std::filesystem::directory_iterator(doc("snapshot"))) names.push_back(e.path().filename());
    return names;
  }

  // The record the server holds for the account.
  Json serverRecord(const std::string& uid) {
    server::Database db(server.dataDir() + "/server.sqlite");
    const auto row = db.one("SELECT userdata FROM accounts WHERE uid = ?", {std::stoll(uid)});
    if (!row || !row->at(0)) return nullptr;
    return Json::parse(*row->at(0), nullptr, false);
  }

  void coins(double n) {
    USER().data().setCoin(n);
    ASSERT_TRUE(USER().save());
  }

  // A tap on the backdrop, in a corner outside every panel.
  bool tapBackdrop() { return driver.tap(-W() / 2 + 4, H() / 2 - 4); }

  void shoot(const std::string& file) { ASSERT_TRUE(writeScreenshot(renderer, file)); }
};

}  // namespace morvane::testing
