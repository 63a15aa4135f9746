#include "tests/harness/real_room.hpp"

#include "engine/audio/audio.hpp"
#include "engine/particles/particles.hpp"
#include "lib/_R.hpp"
#include "lib/audioEx.hpp"
#include "lib/ui/kit.hpp"
#include "lib/vantleEx.hpp"
#include "src/_R.hpp"
#include "src/data/data_sets.hpp"
#include "src/room/room.hpp"
#include "src/ui/commonWidgets.hpp"
#include "src/ui/room/answerArea.hpp"
#include "src/ui/room/bg.hpp"
#include "src/ui/room/sides.hpp"
#include "tests/harness/match_standins.hpp"

namespace morvane::testing {

namespace {

// The real scene, its calls noted as the stand-in notes them, so the tests read either alike.
class TracedRoom : public MatchRoom {
 public:
  using MatchRoom::MatchRoom;

  using Bubble = TracedBubble;
  // Passes everything straight to `real`; only the chat bubble is replaced by one that notes its
  // calls. `real` is null until TracedRoom::side() has filled it.
  struct Side : match::RoomScreen::Portrait {
    match::RoomScreen::Portrait* real = nullptr;
    Bubble bubble;
    void reset() override { real->reset(); }
    void correct() override { real->correct(); }
    void wrong() override { real->wrong(); }
    void unknow() override { real->unknow(); }
    match::Toggle& thinking() override { return real->thinking(); }
    match::ChatBubble& chatBubble() override {
      // Looked up again on each access, so the wrapper follows the portrait's present bubble.
      bubble.real = &real->chatBubble();
      return bubble;
    }
  };
  struct Banner : match::RoomScreen::LabelRound {
    match::RoomScreen::LabelRound* real = nullptr;
    void show() override {
      // The round is read from the game record at the moment of the call, before the real banner
      // runs.
      noteCall("room.labelRound", "show", Json::array({GAME().roundNow}));
      real->show();
    }
  };

  Portrait& p1() override { return side(side1_, MatchRoom::p1(), "room.p1.chatBubble"); }
  Portrait& p2() override { return side(side2_, MatchRoom::p2(), "room.p2.chatBubble"); }
  LabelRound& labelRound() override {
    banner_.real = &MatchRoom::labelRound();
    return banner_;
  }
  void openBackground() override { open("bg", [this] { MatchRoom::openBackground(); }); }
  void openPortraits() override { open("portraits", [this] { MatchRoom::openPortraits(); }); }
  void openScoreBars() override { open("scoreBars", [this] { MatchRoom::openScoreBars(); }); }
  void openClock() override { open("clock", [this] { MatchRoom::openClock(); }); }
  void leave() override {
    const GameRecord& g = GAME();
    // The order of the tests matters: a record with both flags set is noted as "player", not
    // "host".
    noteCall("room", "leave", Json::array({g.isPlayer ? "player" : g.isHost ? "host" : "audience"}));
    MatchRoom::leave();
  }
  void cleanup() override {
    // The real cleanup goes first, so the note means that it returned without throwing.
    MatchRoom::cleanup();
    noteCall("room", "cleanup");
  }
  void leaveGame() override {
    noteCall("room", "leaveGame");
    MatchRoom::leaveGame();
  }

 private:
  // Hands out a member of the room, so the reference a caller gets is good only while the room
  // lives.
  Side& side(Side& s, Portrait& real, const char* who) {
    s.real = &real;
    s.bubble.who = who;
    return s;
  }
  void open(const char* step, const std::function<void()>& fn) {
    noteCall("room", "open", Json::array({step}));
    fn();
  }
  Side side1_, side2_;
  Banner banner_;
};

}  // namespace

void prepareWidgetRuntime() {
  ResourceCache& r = loadR();
  const Json full = makeResourceManifest();
  // Only these three sections are walked; the manifest's audio, texture and shader entries are
  // left out.
  Json manifest{{"sheet", full["sheet"]}, {"bitmapFont", full["bitmapFont"]}, {"particle", full["particle"]}};
  r.preloadAll(manifest);
  // An audio service that is already there is kept, with whatever back end it has.
  if (!findAUDIO()) {
    eng::audio::installAudio(std::make_unique<eng::audio::NullBackend>());
    loadAudioEx();
  }
  loadUiKit();
  registerCommonWidgets();
}

void useRealRoom(std::shared_ptr<DS> ds) {
  // With `_DS` already declared, a `ds` passed in is dropped. Without either, a new one is filled
  // with the game's data sets.
  if (!globals().peek("_DS")) {
    if (!ds) {
      ds = std::make_shared<DS>();
      data::addGameDataSets(*ds);
    }
    globals().global("_DS", ds);
  }
  prepareWidgetRuntime();
  registerRoomSideModules();
  registerRoomBackgroundModules();
  registerRoomAnswerModules();
  registerSceneModule("src.room", [] {
    auto room = storyboard().newScene<TracedRoom>();
    keepShownRoom(room);
    return ScenePtr(room);
  });
  eng::Fx::startUpdates();
}

}  // namespace morvane::testing
