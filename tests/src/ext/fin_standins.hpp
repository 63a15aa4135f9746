// Recorders around what the result dialogs run on: the three real result dialogs, and stand-ins for
// the results tutorial, the status bar and a results scene that flies the room prize. Each records
// what it was given, in one shared list, with the screen's lock count at that moment; closeTap
// closes whichever of them is waiting for its tap.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/display/shapes.hpp"
#include "engine/driver/driver.hpp"
#include "lib/cowork.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/ext/_USER/user_game.hpp"
#include "src/ext/_UTIL.hpp"
#include "src/dialog/announce.hpp"
#include "src/dialog/lottery.hpp"
#include "src/dialog/unlock.hpp"

namespace morvane::testing {

struct FinSeen {
  std::string what;  // "dialog.lottery", "tutorial", "statusBar", "fly"
  Json data;         // the dialog's parameters, the update flag, [seat, speed]
  int locks = 0;     // the screen lock count when it was seen
};

struct FinStandins {
  std::vector<FinSeen> seen;

  // Everything that opened, in order ("dialog.beatBoss", "tutorial", ...).
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const FinSeen& s : seen) out.push_back(s.what);
    return out;
  }
  const FinSeen* find(const std::string& what) const {
    for (const FinSeen& s : seen)
      if (s.what == what) return &s;
    return nullptr;
  }
  void note(std::string what, Json data = nullptr) {
    seen.push_back({std::move(what), std::move(data), uiCore().locker.count()});
  }

  // A full-screen target that runs `onTap` when tapped.
  static std::shared_ptr<eng::Rect> closeButton(std::function<void()> onTap) {
    auto button = std::make_shared<eng::Rect>(4000, 4000);
    button->setId("btnClose");
    button->addListener("tap", [onTap = std::move(onTap)](eng::Event&) {
      onTap();
      return true;
    });
    return button;
  }

  // Taps the control that closes the dialog or tutorial on screen: the boss screen's "確定", the
  // level-up screen's background, the reveal's "確認" once shown, the tutorial's target.
  static bool closeTap(eng::Driver& driver) {
    for (const char* path : {"'src.dialog.beatBoss'.card.btnYes", "'src.dialog.levelup'.root.bg", "'src.dialog.lottery'.btnClose",
                             "'dialog.beatBoss'.card.btnYes", "'dialog.levelup'.root.bg", "'dialog.lottery'.btnClose", "btnClose"}) {
      const eng::DisplayPtr target = driver.exists(path) ? driver.find(path) : nullptr;
      if (target && target->isVisible() && target->alpha() > 0) return driver.tap(path);
    }
    return false;
  }

  // Registers the dialogs, the tutorial module and the results scene "src.fin", and declares the
  // status bar. Call once the storyboard is loaded.
  void install(Storyboard& board) {
    const std::pair<const char*, ScenePtr (*)()> dialogs[] = {
        {"dialog.beatBoss", dialog::makeBeatBoss}, {"dialog.levelup", dialog::makeLevelUp}, {"dialog.lottery", dialog::makeLottery}};
    for (const auto& [name, make] : dialogs) {
      registerSceneModule(std::string("src.") + name, [this, name, make] {
        ScenePtr s = make();
        s->on("afterEnter", [this, name](Scene& me) { note(name, me.opt.data); });
        return s;
      });
    }
    dialog::registerUnlockDialog();
    // The tutorial takes the screen's touches while it waits for its tap and gives the lock back.
    registerModule("src.ext.tutor.tutor_fin", [this] {
      return std::any(ResultsTutorialPlay([this](Scene& fin) {
        note("tutorial", fin.id());
        bool tapped = false;
        auto button = closeButton([&tapped] { tapped = true; });
        fin.insert(button);
        unlockScreen();
        WAIT(std::function<bool()>([&tapped] { return !tapped; }));
        lockScreen();
        button->removeSelf();
      }));
    });
    registerSceneModule("src.fin", [this, &board] {
      auto s = board.newScene<ResultsScene>();
      s->owner = this;
      return s;
    });
    struct Bar : eng::Group, HasStatusBarUpdate {
      FinStandins* owner;
      explicit Bar(FinStandins* o) : owner(o) {}
      void update(bool now) override { owner->note("statusBar", now); }
    };
    globals().global("_STATUSBAR", eng::DisplayPtr(std::make_shared<Bar>(this)));
  }

  // The results scene stand-in: records `flyPrizeToUser`.
  struct ResultsScene : Scene, PrizeFlyer {
    using Scene::Scene;
    FinStandins* owner = nullptr;
    void flyPrizeToUser(const std::string& seat, const std::string& speed) override {
      owner->note("fly", Json::array({seat, speed}));
    }
  };
};

}  // namespace morvane::testing
