// The simulator's scene: stage buttons, the chosen stage's bosses, the win choices, "取消" and the
// three toggles; a win choice starts a run, which always ends in the restart through "reload".
#include <memory>

#include "engine/display/shapes.hpp"
#include "engine/services/native.hpp"
#include "lib/_APP.hpp"
#include "lib/cowork.hpp"
#include "lib/dialogs.hpp"
#include "lib/display.hpp"
#include "lib/fileSystem.hpp"
#include "lib/i18n.hpp"
#include "lib/locker.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_USER.hpp"
#include "src/data/avatar.hpp"
#include "src/data/stage.hpp"
#include "src/dialog/devPanel.hpp"
#include "src/ext/_BADGE.hpp"
#include "src/ext/_SESSION/session_snapshot.hpp"
#include "src/ext/_USER/user_server.hpp"
#include "src/simulator.hpp"
#include "src/ui/_STATUSBAR.hpp"

namespace morvane {

namespace {

constexpr const char* kLogFile = "log/simulator.txt";
constexpr double kRowGap = 30, kButtonW = 96;

class SimulatorScene : public Scene {
 public:
  using Scene::Scene;
  dialog::DevPanel panel;
  std::shared_ptr<eng::Group> bosses, choices;
  bool autoAvatar = false, autoSkill = false, autoChest = false;
  std::map<std::string, std::shared_ptr<eng::Rect>> highlights;
  bool running = false;
};

// Everything a run holds on to is given back on every ending, errors included: the flag that keeps
// the lottery from saving, the activity indicator and the screen lock.
struct RunGuard {
  ScreenLock lock;
  RunGuard() : lock(holdScreenLock()) { eng::native().setActivityIndicator(true); }
  ~RunGuard() { release(); }
  void release() {
    if (AppConfig* app = findApp()) app->simulating = false;
    if (eng::native().activityIndicator()) eng::native().setActivityIndicator(false);
    lock.release();
  }
};

double top() { return -H() / 2 + 40; }

std::shared_ptr<eng::Group> grid(SimulatorScene& s, const std::string& id) {
  auto g = std::make_shared<eng::Group>();
  g->setId(id);
  s.panel.card->insert(g);
  return g;
}

// Buttons in rows of `per`, from `y` down; returns the y under the last row.
double layButtons(SimulatorScene& s, eng::Group& parent, const std::vector<std::string>& labels, int per, double y,
                  const std::string& prefix, std::function<void(Scene&, std::size_t)> onTap, double width) {
  dialog::DevPanel into;
  into.card = std::static_pointer_cast<eng::Group>(parent.shared_from_this());
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const double x = (static_cast<double>(i % per) - (per - 1) / 2.0) * (width + 6);
    const double row = static_cast<double>(i / per);
    dialog::devButton(s, into, prefix + std::to_string(i), labels[i], x, y + row * kRowGap,
                      [onTap, i](Scene& live) { onTap(live, i); }, width);
  }
  return y + static_cast<double>((labels.size() + per - 1) / per) * kRowGap;
}

void runSim(SimulatorScene& s, SimOptions options);

void showChoices(SimulatorScene& s, const std::shared_ptr<data::QuestRecord>& quest) {
  removeAllChildren(s.choices.get());
  std::vector<std::string> labels;
  for (int n = 0; n <= quest->goal; ++n) labels.push_back(std::to_string(n));
  const int rlv = quest->rlv;
  layButtons(s, *s.choices, labels, 5, 0, "win", [rlv](Scene& live, std::size_t n) {
    auto& sim = static_cast<SimulatorScene&>(live);
    if (sim.running) return;
    runSim(sim, {.win = simulatorTarget(USER().ds(), rlv, static_cast<double>(n)), .time = std::nullopt});
  }, 54);
}

void showBosses(SimulatorScene& s, const std::shared_ptr<data::StageRecord>& stage) {
  removeAllChildren(s.bosses.get());
  removeAllChildren(s.choices.get());
  std::vector<std::string> labels;
  for (const auto& q : stage->quest) {
    const auto boss = data::findAvatar(USER().ds(), q->code);
    labels.push_back(boss ? _(boss->name) : q->code);
  }
  const auto quests = stage->quest;
  const double below = layButtons(s, *s.bosses, labels, 3, 0, "boss", [quests](Scene& live, std::size_t i) {
    showChoices(static_cast<SimulatorScene&>(live), quests[i]);
  }, kButtonW);
  s.choices->setY(s.bosses->y() + below + 10);
}

void build(SimulatorScene& s) {
  s.panel.card = std::make_shared<eng::Group>();
  s.panel.card->setId("root");
  s.insert(s.panel.card);
  auto bg = std::make_shared<eng::Rect>(W(), H());
  bg->setId("bg");
  bg->setFillColor({0.12, 0.12, 0.16, 1});
  s.panel.card->insert(bg);
  std::vector<std::string> names;
  const auto stages = data::stages(USER().ds());
  for (const auto& st : stages) names.push_back(_(st->name));
  const double below = layButtons(s, *s.panel.card, names, 3, top(), "stage", [stages](Scene& live, std::size_t i) {
    auto& sim = static_cast<SimulatorScene&>(live);
    showBosses(sim, stages[i]);
  }, kButtonW);
  s.bosses = grid(s, "bosses");
  s.bosses->setY(below + 10);
  s.choices = grid(s, "choices");
  const double bottom = H() / 2 - 30;
  dialog::devButton(s, s.panel, "btnCancel", _("取消"), -W() / 2 + 40, bottom,
                    [](Scene&) { storyboard().gotoScene("home"); }, 64);
  auto label = LABEL({.text = _("自動:"), .fontSize = 12.0, .color = "#ffffff", .set = {.parent = nullptr}});
  label->setPosition(-W() / 2 + 90, bottom);
  s.panel.card->insert(label);
  const std::pair<const char*, bool SimulatorScene::*> toggles[] = {
      {"買造型", &SimulatorScene::autoAvatar}, {"技能升級", &SimulatorScene::autoSkill}, {"使用福袋", &SimulatorScene::autoChest}};
  double x = -W() / 2 + 144;
  for (const auto& [text, field] : toggles) {
    auto light = std::make_shared<eng::Rect>(60, 30);
    light->setFillColor({1, 1, 0.6, 0.5});
    light->setPosition(x, bottom);
    light->setVisible(false);
    s.panel.card->insert(light);
    const std::string id = std::string("toggle_") + text;
    s.highlights[id] = light;
    bool SimulatorScene::*flag = field;
    dialog::devButton(s, s.panel, id, _(text), x, bottom, [flag, id](Scene& live) {
      auto& sim = static_cast<SimulatorScene&>(live);
      sim.*flag = !(sim.*flag);
      sim.highlights[id]->setVisible(sim.*flag);
    }, 56);
    x += 60;
  }
}

// Appends to the temporary folder's log file.
void appendLog(const std::string& text) {
  const FILE files = fileLayer();
  const std::string old = files.load(kLogFile, "tmp").value_or("");
  files.save(old + text, kLogFile, "tmp");
}

void runSim(SimulatorScene& s, SimOptions options) {
  s.running = true;
  EconomySim sim(USER());
  sim.autoAvatar = s.autoAvatar;
  sim.autoSkill = s.autoSkill;
  sim.autoChest = s.autoChest;
  SYNC(
      [sim = std::make_shared<EconomySim>(std::move(sim)), options]() mutable {
        double won = 0;
        {
          RunGuard guard;
          WAIT(100);
          saveAutoSnapshot();
          ps("----------------清空檔案---------------");
          fileLayer().save("", kLogFile, "tmp");
          ps("----------------重設_USER---------------");
          BADGE().reset();
          BADGE().save();
          APP().simulating = true;
          sim->reset();
          sim->loop(options);
          sim->summary();
          sim->markTutorials();
          sim->statistics();
          if (IS_SIMULATOR()) appendLog(sim->logText);
          sim->logText.clear();
          User& user = USER();
          user.save();
          try {
            uploadUser(user);  // its answer is not examined
          } catch (...) {
            rethrowIfUnwind();
            ps("[simulator] upload failed");
          }
          APP().simulating = false;
          if (auto bar = findStatusBar()) bar->update(true);
          won = sim->wins;
          WAIT(500);
          SceneParams params{.data = Json{{"startup", "home"}, {"keep", {{"_BADGE", true}}}}};
          storyboard().gotoScene("reload", {}, params);
        }
        alert(Json(_("最小全勝場次:") + numberToText(won)));
      },
      "simulator");
}

ScenePtr makeSimulator() {
  auto scene = storyboard().newScene<SimulatorScene>();
  scene->on("onCreate", [](Scene& base) {
    fileLayer().mkdir("log", "tmp");
    build(static_cast<SimulatorScene&>(base));
  });
  return scene;
}

}  // namespace

void registerSimulatorScene() { registerSceneModule("src.simulator", makeSimulator); }

}  // namespace morvane
