// Tests-only recording modules for two names the widgets call whose real modules are not built
// here: the compact wallet "ui.smallGemCoin" and the yes/no confirmation "dialog.confirm". Each is
// registered only where no real module is (the match harness's plain overlay of that name counts
// as none), so the same tests run against the real modules once they exist. The confirmation keeps
// the real one's ids: `dialog` with `btnYes` and `btnNo`.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/display/shapes.hpp"
#include "lib/display.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/ext/_UTIL.hpp"
#include "src/ui/barr.hpp"
#include "tests/harness/match_standins.hpp"

namespace morvane::testing {

// What the recording modules of the current engine were asked.
struct StandInModuleLog {
  explicit StandInModuleLog(eng::Engine&) {}
  std::vector<Json> wallets;    // the options of each wallet made
  int walletUpdates = 0;
  std::vector<Json> confirms;   // the data record of each confirmation shown
};
inline StandInModuleLog& standInModules() { return eng::engine().service<StandInModuleLog>(); }

struct RecordingWallet : eng::Group, HasResourceUpdate {
  void update() override { ++standInModules().walletUpdates; }
};

inline void registerRecordingWallet() {
  if (hasModule("src.ui.smallGemCoin")) return;
  registerModule("src.ui.smallGemCoin", [] {
    return std::any(UiConstructor([](UiRecord& record) -> eng::DisplayPtr {
      standInModules().wallets.push_back(record.options);
      auto wallet = std::make_shared<RecordingWallet>();
      auto plate = std::make_shared<eng::RoundedRect>(96, 18, 9);
      plate->setFillColor({0, 0, 0, 0.35});
      wallet->insert(plate);
      auto coin = std::make_shared<eng::Circle>(6);
      coin->setFillColor({0.95, 0.75, 0.2, 1});
      coin->setX(-36);
      wallet->insert(coin);
      auto gem = std::make_shared<eng::Circle>(6);
      gem->setFillColor({0.3, 0.75, 0.95, 1});
      gem->setX(8);
      wallet->insert(gem);
      return wallet;
    }));
  });
}

// A plain confirmation: the band `dialog` with `btnYes` (the caller's onYes, else it closes) and
// `btnNo` (closes).
inline void registerRecordingConfirm() {
  const std::string path = "src.dialog.confirm";
  if (hasModule(path) && !isStandInScreen(path)) return;
  registerSceneModule(path, [] {
    ScenePtr s = storyboard().newScene();
    s->isAutoRemove = true;
    s->on("beforeEnter", [](Scene& scene, const SceneParams& p) {
      standInModules().confirms.push_back(p.data);
      const auto* handlers = std::any_cast<ConfirmHandlers>(&p.options);
      auto onYes = handlers ? handlers->onYes : nullptr;
      auto band = std::make_shared<eng::Group>();
      band->setId("dialog");
      scene.insert(band);
      auto plate = std::make_shared<eng::Rect>(300, 120);
      plate->setFillColor({0.2, 0.3, 0.5, 1});
      band->insert(plate);
      std::weak_ptr<Scene> weak = scene.self();
      auto button = [&](const char* id, double x, std::function<void(Scene&)> fn) {
        auto b = std::make_shared<eng::Rect>(80, 30);
        b->setId(id);
        b->setX(x);
        b->setY(30);
        band->insert(b);
        set(eng::DisplayPtr(b), SetOptions{.onRelease = [weak, fn](eng::TouchEvent&) {
                                            auto self = weak.lock();
                                            if (!self) return;
                                            if (fn) fn(*self);
                                            else self->hide();
                                          }});
      };
      button("btnYes", 60, onYes);
      button("btnNo", -60, nullptr);
    });
    return s;
  });
}

}  // namespace morvane::testing
