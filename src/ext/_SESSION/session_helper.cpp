/*
 * Runs developer actions chosen by name. The "helper" operation looks its argument up in one table
 * of functions and returns what the chosen function returns, so a new action needs just a table
 * entry. Actions report to the screen through showTempLabel or alert and to the log through ps.
 * Some toggle a drawing aid, some print engine state, and others act on the player's record, where
 * the order of steps matters because the live record is overwritten.
 */
#include "src/ext/_SESSION/session_helper.hpp"

#include <functional>
#include <map>

#include "engine/core/engine.hpp"
#include "engine/particles/particles.hpp"
#include "lib/_R.hpp"
#include "lib/cowork.hpp"
#include "lib/dialogs.hpp"
#include "lib/fileSystem.hpp"
#include "lib/i18n.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/kit.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/data/rule.hpp"
#include "src/ext/_SESSION/session_snapshot.hpp"
#include "src/ext/_USER/user_server.hpp"
#include "src/ext/_UTIL.hpp"

namespace morvane {

namespace {

using Action = std::function<Json()>;

// The alpha of the shown locker; half of it, 0.25, is the border below which the locker counts as
// hidden.
constexpr double kLockerShown = 0.5;

// The screen locker between half opaque and invisible.
Json toggleScreenLocker() {
  auto& blocker = uiCore().blocker;
  if (!blocker) return false;
  // The blocker's own alpha is the state, with no flag beside it: 0 is below 0.25 and becomes 0.5,
  // while 0.5 or a half-faded 0.3 becomes 0.
  const bool show = blocker->alpha() < kLockerShown / 2;
  blocker->setAlpha(show ? kLockerShown : 0);
  showTempLabel(_(show ? "顯示螢幕鎖" : "隱藏螢幕鎖"));
  return true;
}

// Gives false when there is no storyboard to draw on; otherwise it flips the board's own bleed
// flag.
Json toggleBleed() {
  Storyboard* board = findStoryboard();
  if (!board) return false;
  const bool show = !board->bleed;
  board->showBleed(show);
  showTempLabel(_(show ? "顯示出血" : "隱藏出血"));
  return true;
}

// The counters come from one info() record taken at the start, so the total, the counter and the
// tags belong together.
Json printCowork() {
  const CoworkInfo i = info();
  ps("[cowork] total:", i.total);
  ps("counter:", i.counter);
  for (const std::string& tag : i.tags) ps(tag);
  ps("[cowork] frame listeners:", eng::engine().frameListenerCount());
  return true;
}

// Checks that "_R" is loaded before touching the cache and prints nothing otherwise. A sheet is
// "built" once sheetImg has an entry under its name, and "defined" until then.
Json printResources() {
  if (!globals().peek("_R")) return nullptr;
  ResourceCache& r = R();
  for (const auto& [dir, paths] : r.texture)
    for (const auto& [path, entry] : paths) ps("[_R] texture", dir, path, entry.count);
  for (const auto& [name, sheet] : r.sheet) ps("[_R] sheet", name, r.sheetImg.contains(name) ? "built" : "defined");
  return nullptr;
}

Json printParticles() {
  for (const std::string& name : eng::Fx::emitterNames()) ps("[fx] emitter", name);
  return nullptr;
}

// A new player's record, saved, then the soft restart. The live files are copied aside first, so
// that a stray key in the simulator never loses a player's progress for good.
Json resetUser() {
  showTempLabel(_("重設使用者"));
  saveAutoSnapshot();
  User& user = USER();
  user.reset();
  user.save();
  // The restart comes last, once the snapshot is taken and the reset record is saved.
  reloadSoftly();
  return true;
}

// Uploads the record and waits for the server; a handled refusal counts as done.
Json uploadUser() {
  SYNC(
      [](double) {
        // The qualified name is needed: a plain uploadUser would find the function around this
        // line, which takes no arguments.
        const std::optional<HttpEvent> e = morvane::uploadUser(USER(), false);
        // Only isError leads to the alert; an empty result takes the other branch, like a refusal.
        if (e && e->isError) {
          ps("[helper] upload_user:", e->error);
          alert(_("上傳使用者失敗"));
        } else {
          showTempLabel(_("上傳使用者成功"));
        }
      },
      "upload_user");
  return true;
}

// False, with no alert, when no snapshot name comes back.
Json saveSnapshotAction() {
  const std::optional<std::string> name = saveSnapshot();
  if (!name) return false;
  alert(*name + _(" 快照已儲存"));
  return true;
}

// Opens a developer overlay by its scene id.
Action overlay(const char* id) {
  // The closure keeps the pointer and not a copy of the text, so id must outlive the table. String
  // literals do.
  return [id] {
    storyboard().showOverlay(id);
    return Json(true);
  };
}

Json exportRule() {
  // A rule already loaded is exported as it stands in memory; otherwise the table is read through
  // loadRule for this export.
  const Json table = globals().peek("_RULE") ? data::RULE().toJson() : data::loadRule().toJson();
  if (!fileLayer().save(table.dump(2), "rule.json", "doc")) {
    alert("Error writing \"rule.json\" to file.");
    return false;
  }
  alert("\"rule.json\" export success");
  return true;
}

const std::map<std::string, Action>& actions() {
  // Built on the first call and shared by later ones. Plain functions and closures both fit, since
  // Action holds anything callable that gives a Json.
  static const std::map<std::string, Action> table = {  // a constant table of code, not state
      {"show_screen_locker", toggleScreenLocker},
      {"show_bleed", toggleBleed},
      {"show_cowork", printCowork},
      {"show_r", printResources},
      {"show_particle_info", printParticles},
      {"reset_user", resetUser},
      {"upload_user", uploadUser},
      {"export_rule", exportRule},
      {"none", [] { return Json(true); }},
      {"show_help", overlay("dialog.help")},
      {"show_info", overlay("dialog.info")},
      {"show_stat", overlay("dialog.stat")},
      {"show_game", overlay("dialog.gameInfo")},
      {"save_snapshot", saveSnapshotAction},
      {"load_snapshot", overlay("dialog.loadSnapshot")},
      {"release_check", overlay("dialog.releaseCheck")},
      {"simulator",
       [] {
         storyboard().gotoScene("simulator");
         return Json(true);
       }},
  };
  return table;
}

}  // namespace

void showTempLabel(const std::string& text) {
  if (globals().peek("_UTIL")) UTIL().showTempLabel(text);
  else ps("[helper]", text);
}

void installSessionHelper(Session& session) {
  installSessionSnapshot(session);
  session.define("helper", [](Session&, const Json& args) -> Json {
    // An argument that is no text becomes an empty name, which the table does not hold, so it ends
    // in the log line and null.
    const std::string name = args.is_string() ? args.get<std::string>() : "";
    const auto it = actions().find(name);
    if (it == actions().end()) {
      ps("[helper] not in this build:", name);
      return nullptr;
    }
    return it->second();
  });
}

}  // namespace morvane
