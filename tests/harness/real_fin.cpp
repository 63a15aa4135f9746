#include "tests/harness/real_fin.hpp"

#include "engine/audio/audio.hpp"
#include "engine/particles/particles.hpp"
#include "lib/_R.hpp"
#include "lib/audioEx.hpp"
#include "lib/ui/kit.hpp"
#include "lib/vantleEx.hpp"
#include "src/_R.hpp"
#include "src/dialog/announce.hpp"
#include "src/dialog/lottery.hpp"
#include "src/dialog/unlock.hpp"
#include "src/fin/fin.hpp"
#include "src/ui/commonWidgets.hpp"
#include "src/ui/roomWidgets.hpp"
#include "tests/harness/match_standins.hpp"
#include "tests/harness/real_room.hpp"

namespace morvane::testing {

namespace {

// The real scene, its calls noted as the stand-in notes them, so the tests read either alike.
class TracedFin : public ResultsScene {
 public:
  explicit TracedFin(Storyboard& b) : ResultsScene(b) {
    // The current handler is copied before it is replaced; the new one would otherwise end up
    // calling itself.
    const auto music = services.playMusic;
    services.playMusic = [music](const std::string& m) {
      noteCall("sound", "music", Json::array({m}));
      if (music) music(m);
    };
    // Runs last, so a test's setup sees the noting playMusic. A setup that assigns its own without
    // calling this one gets no "music" notes.
    if (const auto& setup = standInSetup().fin) setup(*this);
  }

  struct Buttons : match::FinScreen::RematchButtons {
    match::FinScreen::RematchButtons* real = nullptr;
    void setLabel(const std::string& w, const std::string& t) override {
      noteCall("fin.buttons", "setLabel", Json::array({w, t}));
      real->setLabel(w, t);
    }
    void setVisible(const std::string& w, bool v) override {
      noteCall("fin.buttons", "setVisible", Json::array({w, v}));
      real->setVisible(w, v);
    }
    void reset(const std::string& w) override {
      noteCall("fin.buttons", "reset", Json::array({w}));
      real->reset(w);
    }
  };
  using Bubble = TracedBubble;
  struct Layer : match::BarrLayer {
    match::BarrLayer* real = nullptr;
    void add(const std::string& msg, const std::string& uid, const Json& bubble) override {
      noteCall("fin.barr", "add", Json::array({msg, uid, bubble}));
      real->add(msg, uid, bubble);
    }
    void addMessage(const Json& message) override {
      // Noted under "add" like the direct call, so tests read both alike. A missing or non-string
      // msg or uid is noted as "": {"msg": "hi"} gives ["hi", "", null]. The real layer still gets
      // the whole message.
      const Json msg = message.value("msg", Json()), uid = message.value("uid", Json());
      noteCall("fin.barr", "add", Json::array({msg.is_string() ? msg.get<std::string>() : "",
                                               uid.is_string() ? uid.get<std::string>() : "", message.value("bubble", Json())}));
      real->addMessage(message);
    }
  };
  struct Background : match::FinScreen::Bg {
    match::FinScreen::Bg* real = nullptr;
    void hideFlare() override {
      noteCall("fin.bg", "hideFlare");
      real->hideFlare();
    }
  };

  RematchButtons& buttons() override {
    // `real` is null until this accessor runs, so wrappers must be reached through their
    // accessors, which set it again on each call.
    buttons_.real = &ResultsScene::buttons();
    return buttons_;
  }
  match::ChatBubble& chatBubble(const std::string& side) override {
    // Any side other than "p2" is noted as p1, while the real scene gets the side as it was
    // passed.
    Bubble& b = side == "p2" ? bubble2_ : bubble1_;
    b.who = side == "p2" ? "fin.p2.chatBubble" : "fin.p1.chatBubble";
    b.real = &ResultsScene::chatBubble(side);
    return b;
  }
  match::BarrLayer& barr() override {
    barr_.real = &ResultsScene::barr();
    return barr_;
  }
  Bg& bg() override {
    bg_.real = &ResultsScene::bg();
    return bg_;
  }
  void mixInPlugin(const std::string& path) override {
    noteCall("fin", "mixin", Json::array({path}));
    ResultsScene::mixInPlugin(path);
  }
  void setPrize(const std::string& prize) override {
    ResultsScene::setPrize(prize);
    // Noted after the real call, so anything that call notes itself comes earlier in the log;
    // flyPrizeToUser and leaveGame note first.
    noteCall("fin", "setPrize", Json::array({prize}));
  }
  void flyPrizeToUser(const std::string& seat, const std::string& speed) override {
    noteCall("fin", "flyPrizeToUser", Json::array({seat, speed}));
    ResultsScene::flyPrizeToUser(seat, speed);
  }
  void cleanup() override {
    ResultsScene::cleanup();
    noteCall("fin", "cleanup");
  }
  void leaveGame() override {
    noteCall("fin", "leaveGame");
    ResultsScene::leaveGame();
  }

 protected:
  // The step name becomes the op, so ops("fin.sequence") lists the steps in order. The base method
  // is not called.
  void sequenceStep(const std::string& step) override { noteCall("fin.sequence", step); }

 private:
  Buttons buttons_;
  Bubble bubble1_, bubble2_;
  Layer barr_;
  Background bg_;
};

// A real result dialog that notes its showing and is closed 1000 ms later, as a player taps it away.
void registerSeenDialog(const std::string& name, ScenePtr (*make)()) {
  registerSceneModule("src." + name, [name, make] {
    ScenePtr s = make();
    s->on("afterEnter", [name](Scene& me) {
      noteCall(name, "show", me.opt.data.is_null() ? Json::array() : Json::array({me.opt.data}));
      // The timer holds only a weak pointer, so it neither keeps the dialog alive nor touches a
      // destroyed one. The lifecycle check skips a dialog no longer shown, such as one the test
      // closed within the second.
      std::weak_ptr<Scene> weak = me.self();
      me.delay(1000, [weak](const eng::TimerEvent&) {
        if (auto d = weak.lock(); d && d->lifecycle == SceneDef::shown) d->hide();
      });
    });
    return s;
  });
}

}  // namespace

void useRealFin() {
  prepareWidgetRuntime();
  registerRoomWidgets();
  registerFinWidgetModules();
  registerSeenDialog("dialog.levelup", dialog::makeLevelUp);
  registerSeenDialog("dialog.lottery", dialog::makeLottery);
  registerSeenDialog("dialog.beatBoss", dialog::makeBeatBoss);
  // Registered without the wrapper above, so its showing is not noted here and no timer closes it.
  dialog::registerUnlockDialog();
  registerSceneModule("src.fin", [] {
    auto fin = storyboard().newScene<TracedFin>();
    keepShownFin(fin);
    return ScenePtr(fin);
  });
  eng::Fx::startUpdates();
}

}  // namespace morvane::testing
