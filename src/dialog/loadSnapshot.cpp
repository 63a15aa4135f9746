// "dialog.loadSnapshot": the saved-state snapshots in a scrolling list, read once when the panel
// opens. A tap on a row restores that snapshot over the live files, uploads the restored record
// and restarts softly on the current main scene. "關閉", the backdrop and the back key close it.
#include "engine/display/shapes.hpp"
#include "engine/io/files.hpp"
#include "lib/cowork.hpp"
#include "lib/fileSystem.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/_SCROLLVIEW.hpp"
#include "lib/ui/highlight.hpp"
#include "lib/ui/layout.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_USER.hpp"
#include "src/dialog/devPanel.hpp"
#include "src/dialog/devPanels.hpp"
#include "src/ext/_SESSION/session_snapshot.hpp"
#include "src/ext/_USER/user_server.hpp"
#include "src/login.hpp"

namespace morvane::dialog {

namespace {

// Reads the snapshot folders into plain row records, draws one row per record and maps a tap back
// to its record through the row's id. build fills the rows before it draws the grid, because
// drawRow and rowOf both index that vector by position. A restore runs as a separate task and
// raises a flag on the scene, which makes further taps and the close action do nothing. The folder
// scan and the row text are free functions that need no scene.
constexpr double kCardW = 300, kCardH = 380, kRowH = 38, kRowGap = 4;
const HighlightOptions kRowHighlight{.corner = 3, .fillColor = ColorValue{1, 1, 0.8, 0.3}, .index = 2};

// The ids of the drawn rows are 1-based positions in the rows vector, so the vector must keep its
// order and size while the list is on screen.
class SnapshotLoader : public DevPanelScene {
 public:
  using DevPanelScene::DevPanelScene;
  std::vector<SnapshotRow> rows;
  std::shared_ptr<ScrollView> list;
  // Set by restore and not cleared here: once a restore has begun, the panel accepts neither
  // another restore nor a close, and the restart ends it.
  bool loading = false;
};

// A missing key and a value that is not a string both give an empty text, so a half-filled record
// still yields a row.
std::string textOf(const Json& record, const char* key) {
  const auto it = record.find(key);
  return it != record.end() && it->is_string() ? it->get<std::string>() : "";
}
// A missing key or a value that toNumber can't convert counts as 0.
double numberOf(const Json& record, const char* key) {
  const auto it = record.find(key);
  return it != record.end() ? toNumber(*it).value_or(0) : 0;
}

// The row behind a drawn row ("row2" is the second).
const SnapshotRow* rowOf(const SnapshotLoader& s, const eng::DisplayObject& drawn) {
  const std::string& id = drawn.id();
  if (id.rfind("row", 0) != 0) return nullptr;
  // strtoul gives 0 when no digits follow "row", and the lower bound below rejects 0. "row2" gives
  // 2 and picks rows[1]; with three rows, "row4" gives null.
  const std::size_t index = std::strtoul(id.c_str() + 3, nullptr, 10);
  return index >= 1 && index <= s.rows.size() ? &s.rows[index - 1] : nullptr;
}

// Restores the snapshot: the live files are copied aside first, then replaced; the restored record
// goes to the server (a failed upload does not stop the restore) and the app restarts softly.
void restore(SnapshotLoader& s, const std::string& name) {
  // The flag is set before the task starts, so a second tap can't begin a restore while the first
  // is still working.
  if (s.loading) return;
  s.loading = true;
  // The task holds the scene weakly and the name by value, so it can finish the restore and
  // restart even if the panel has gone in the meantime.
  std::weak_ptr<Scene> weak = s.self();
  SYNC(
      [weak, name](double) {
        ScreenLock lock = holdScreenLock();
        // This must come before loadSnapshot, which replaces the live files; in the other order
        // the copy would hold the restored state and the player's current one would be lost.
        saveAutoSnapshot();
        loadSnapshot(name);
        // A returned error and a thrown exception both end as a log line, so control reaches the
        // restart below in either case.
        try {
          const auto e = uploadUser(USER(), false);
          if (e && e->isError) ps("[dialog.loadSnapshot] upload failed:", e->error);
        } catch (const std::exception& e) {
          ps("[dialog.loadSnapshot] upload failed:", std::string(e.what()));
        }
        // Hiding depends on the panel still existing, but the restart doesn't, because the files
        // on disk have already changed.
        if (auto live = weak.lock()) live->hide();
        storyboard().gotoScene("reload", {.effect = "fadeIn", .time = 100},
                               {.options = ReloadOptions{.startup = currentMainScene()}});
      },
      "loadSnapshot");
}

eng::DisplayPtr drawRow(SnapshotLoader& s, const LayoutItem& item) {
  auto group = std::make_shared<eng::Group>();
  group->setId("row" + item.id.dump());
  auto face = std::make_shared<eng::RoundedRect>(item.width, item.height, 4);
  face->setId("face");
  face->setFillColor({1, 1, 1, 0.5});
  face->setStroke({1, 1, 1, 0.8}, 1);
  group->insert(face);
  // An id that is not a number becomes 0, which is outside the 1-based range, so the row is drawn
  // with an empty text instead of reading past the vector.
  const std::size_t index = item.id.is_number() ? item.id.get<std::size_t>() : 0;
  const std::string text = index >= 1 && index <= s.rows.size() ? snapshotRowText(s.rows[index - 1]) : "";
  auto label = LABEL({.text = text, .fontSize = 12.0, .color = "#222222", .set = {.parent = nullptr}});
  label->setId("text");
  group->insert(label);
  set(group, {.x = item.x, .y = item.y, .parent = s.list.get()});
  // The row passes its touches to the list's listener; the callbacks set in build then get the row
  // as the event's target.
  group->addListener("touch", s.list->rowListener());
  return group;
}

// "關閉": nothing changes; not while a restore runs.
void close(Scene& s) {
  // The cast relies on this function being handed over only for SnapshotLoader scenes, as build
  // and makeSnapshotLoader do.
  if (!static_cast<SnapshotLoader&>(s).loading) s.hide();
}

void build(SnapshotLoader& s, const LoadSnapshotOptions& o) {
  s.panel = buildDevPanel(s, kCardW, kCardH, o.bg, o.bgDir, close);
  // The rows are read before the ids are made and the grid is drawn, since both depend on the
  // vector's final size.
  s.rows = snapshotRows();
  s.list = SCROLLVIEW(ScrollViewOptions{.parent = s.panel.card.get(),
                                        .scene = s.self(),
                                        .id = "scrollView",
                                        .x = 0,
                                        .y = 0,
                                        .width = kCardW,
                                        .height = kCardH,
                                        .showScrollbar = true});
  auto* loader = &s;
  s.list->onTouchStart = [loader](const RowEvent& e) {
    if (auto* row = dynamic_cast<eng::Group*>(e.target.get())) loader->showHighlight(*row, kRowHighlight);
  };
  s.list->onTouchCancel = [loader](const RowEvent&) { loader->hideHighlight(); };
  s.list->onTouchEnd = [loader](const RowEvent& e) {
    // A tap that ends while the panel is still entering or already leaving starts nothing.
    if (loader->lifecycle != SceneDef::shown || !e.target) return;
    if (const SnapshotRow* row = rowOf(*loader, *e.target)) restore(*loader, row->filename);
  };
  Json ids = Json::array();
  // Three snapshots give the ids 1, 2 and 3, which become "row1" to "row3". Starting at 0 would
  // break rowOf, which treats 0 as no row.
  for (std::size_t i = 0; i < s.rows.size(); ++i) ids.push_back(i + 1);
  drawGrid(LayoutOptions{.data = ids,
                         .parent = s.list.get(),
                         .height = kRowH,
                         .col = 1,
                         .padding = {.x = 10, .y = kRowGap},
                         .margin = {.top = 10, .right = 10, .bottom = 50, .left = 10},
                         .onDrawItem = [&s](const LayoutItem& item) -> LayoutDrawn { return drawRow(s, item); }});
  devButton(s, s.panel, "btnClose", _("關閉"), 0, kCardH / 2 - 22, close, 90);
}

}  // namespace

// Works from disk at the time of the call and keeps nothing afterwards. Without a snapshot folder
// the result is an empty list, not an error.
std::vector<SnapshotRow> snapshotRows() {
  FILE files = fileLayer();
  files.setSnapshotDir();
  std::vector<SnapshotRow> rows;
  const auto folder = files.getPath("snapshot", "doc");
  if (!folder || !eng::io::exists(*folder)) return rows;
  for (const ScanEntry& entry : files.scanDir("snapshot", "doc")) {
    // Plain files are skipped, and so is the folder named "default", which therefore never shows
    // up as a choice.
    if (entry.attr.mode != eng::io::Kind::Directory || entry.name == "default") continue;
    const Json record = files.loadData("snapshot/" + entry.name + "/_USER.es", nullptr, "doc", true, false);
    // A folder whose user record can't be read as an object is left out, so a listed row has a
    // record behind it.
    if (!record.is_object()) continue;
    rows.push_back({.filename = entry.name,
                    .username = textOf(record, "name"),
                    .lv = numberOf(record, "lv"),
                    .coin = numberOf(record, "coin"),
                    .gem = numberOf(record, "gem")});
  }
  return rows;
}

std::string snapshotRowText(const SnapshotRow& row) {
  // With untranslated labels, the file "s1", the name "kit", level 3, 5 gems and 20 coins give "s1
  // kitLV3寶石:5 金幣:20".
  return row.filename + " " + row.username + "LV" + numberToText(row.lv) + _("寶石:") + numberToText(row.gem) +
         _(" 金幣:") + numberToText(row.coin);
}

ScenePtr makeSnapshotLoader() {
  auto scene = storyboard().newScene<SnapshotLoader>();
  scene->isAutoRemove = true;
  // Building happens before the entry, so the list exists by the time the onEntering hook below
  // wakes it.
  scene->on("beforeEnter", [](Scene& base, const SceneParams& p) {
    build(static_cast<SnapshotLoader&>(base), lookOptions<LoadSnapshotOptions>(p));
  });
  installDevPanel(*scene,
                  {.exitMs = 400, .onEntering = [](Scene& s) { static_cast<SnapshotLoader&>(s).list->wakeup(); }},
                  close);
  return scene;
}

}  // namespace morvane::dialog
