// The release checklist's dialog: the environment and version, the result list and its three
// buttons. A run is a task that waits 10 ms, then a frame after every line it writes; hiding the
// dialog stops it. The pass flag lives as long as the dialog, so a second run's verdict also
// reflects the first run's failures.
#include "src/dialog/releaseCheck.hpp"

#include "engine/display/text.hpp"
#include "lib/_APP.hpp"
#include "lib/cowork.hpp"
#include "lib/i18n.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/dialog/devPanel.hpp"

namespace morvane::dialog {

namespace {

constexpr double kLineGap = 16, kFont = 10;
constexpr eng::Color kPassColor{1, 1, 1, 1}, kFailColor{1, 0.2, 0.2, 1};

class ReleaseCheckScene : public DevPanelScene {
 public:
  using DevPanelScene::DevPanelScene;
  bool pass = true;
  int lines = 0;
  double listTop = 0;
};

// Thrown by a run's line writer once the dialog is gone: hiding the dialog stops its runs.
struct RunStopped {};

void addLine(ReleaseCheckScene& s, const CheckLine& line) {
  const double w = s.panel.width - 20;
  const int n = ++s.lines;
  auto text = devText(s.panel, "line" + std::to_string(n), line.text, kFont, -s.panel.width / 2 + 10,
                      s.listTop + (n - 1) * kLineGap, w);
  text->setColor(line.pass ? kPassColor : kFailColor);
}

void startRun(Scene& base) {
  auto& s = static_cast<ReleaseCheckScene&>(base);
  std::weak_ptr<Scene> weak = std::static_pointer_cast<Scene>(s.shared_from_this());
  // Each press is a further run; an earlier one still running carries on alongside it.
  SYNC(
      [weak]() {
        WAIT(10);
        auto live = std::static_pointer_cast<ReleaseCheckScene>(weak.lock());
        if (!live) return;
        ReleaseChecker checker(currentReleaseSources(), [weak](const CheckLine& line) {
          auto s = std::static_pointer_cast<ReleaseCheckScene>(weak.lock());
          if (!s || s->lifecycle > SceneDef::shown) throw RunStopped{};
          if (!line.pass) s->pass = false;
          addLine(*s, line);
          s.reset();  // the run holds no reference across its waits
          WAIT();
        });
        checker.pass = live->pass;
        live.reset();
        try {
          checker.run();
        } catch (const RunStopped&) {
        }
      },
      "releaseCheck");
}

void build(ReleaseCheckScene& s) {
  const double w = std::min(W() - 20, 320.0), h = H() - 40;
  s.panel = buildDevPanel(s, w, h, "blue_1", "tb", [](Scene&) {});  // the backdrop takes every touch
  const AppConfig& app = APP();
  const double top = -h / 2 + 10;
  devText(s.panel, "env", _("環境:") + app.env, 12, -w / 2 + 10, top, w / 2 - 10);
  devText(s.panel, "version", _("版本:") + app.version, 12, 0, top, w / 2 - 10);
  s.listTop = top + 24;
  const double y = h / 2 - 22;
  devButton(s, s.panel, "btnCheck", _("發佈檢查"), -w / 3, y, startRun, 90);
  devButton(
      s, s.panel, "btnTest", _("單元測試"), 0, y,
      [](Scene& live) {
        std::weak_ptr<Scene> weak = std::static_pointer_cast<Scene>(live.shared_from_this());
        SYNC(
            [weak]() {
              storyboard().gotoScene("test.unittest.all");
              WAIT(100);
              if (auto s = weak.lock()) s->hide();
            },
            "releaseCheck.unittest");
      },
      90);
  devButton(s, s.panel, "btnClose", _("關閉"), w / 3, y, [](Scene& live) { live.hide(); }, 90);
}

}  // namespace

ScenePtr makeReleaseCheck() {
  auto scene = storyboard().newScene<ReleaseCheckScene>();
  scene->isAutoRemove = true;
  scene->on("beforeEnter", [](Scene& base, const SceneParams&) { build(static_cast<ReleaseCheckScene&>(base)); });
  installDevPanel(*scene, {.exitMs = 300}, [](Scene& s) { s.hide(); });
  return scene;
}

void registerReleaseCheck() { registerSceneModule("src.dialog.releaseCheck", makeReleaseCheck); }

}  // namespace morvane::dialog
