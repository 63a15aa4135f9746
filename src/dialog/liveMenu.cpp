// "dialog.liveMenu": the way into the online rooms from the home screens. Four tiles over a black
// backdrop: join a match by its code, open a two-player match, host a live room, or cancel.
#include <array>

#include "lib/i18n.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "lib/ui_core.hpp"
#include "src/dialog/panel.hpp"
#include "src/dialog/room_dialogs.hpp"
#include "src/dialog/room_ports.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"

namespace morvane::dialog {

namespace {

// kTileGap runs from centre to centre: with tiles 64 high it leaves 14 between them.
constexpr double kTileWidth = 220, kTileHeight = 64, kTileGap = 78, kSlideMs = 300;

struct Tile {
  const char* id;
  const char* text;
  const char* picture;
};
// `choose` compares these ids by text and treats an unknown one as cancel. It also reaches the
// cancel tile as index 3, so that tile must stay fourth.
constexpr std::array<Tile, 4> kTiles{{{"groupJoinGame", "加入比賽", "img/ui/code.png"},
                                      {"groupPvf", "雙人競賽", "img/icon/avatar.png"},
                                      {"groupLive", "主持比賽", "img/icon/invite.png"},
                                      {"groupCancel", "取消", "img/icon/no.png"}}};

// `chosen` lets one choice through per menu, so a second tap while the menu is leaving cannot open
// another overlay.
struct MenuState {
  std::shared_ptr<eng::Rect> bg;
  std::vector<std::shared_ptr<RoundButton>> tiles;
  bool chosen = false;
};

// The resting place outside the screen, left for even tiles and right for odd ones. With W() at
// 480 the centre is at 240 + 110 + 10 = 360, so the near edge is 10 past the screen's edge at 240.
// The entry starts here and the exit ends here.
double sideX(std::size_t i) { return (i % 2 == 0 ? -1 : 1) * (W() / 2 + kTileWidth / 2 + 10); }

// A room match from the menu: a new match record, then the matchmaking overlay.
void startRoom(Scene& menu, bool host) {
  playSound("start");
  GameOptions o;
  // The two modes differ in who plays: a "live" host runs the match without being a player, while
  // in "pvf" the user is a player and not the host.
  o.mode = host ? "live" : "pvf";
  o.stage = std::string("tutor");
  o.room = "tutor";
  o.music = "live_1";
  o.isHost = host;
  o.isPlayer = !host;
  o.isAudience = false;
  roomEngine().initGame(o);
  storyboard().showOverlay("dialog.match");
  menu.hide();
}

void choose(Scene& menu, MenuState& st, const std::string& id) {
  // A tap during the slide-in returns before `chosen` is set, so the menu still answers once it is
  // shown.
  if (st.chosen || menu.lifecycle != SceneDef::shown) return;
  st.chosen = true;
  if (id == "groupJoinGame") {
    playSound("click_3");
    storyboard().showOverlay("dialog.joinRoom");
    menu.hide();
  } else if (id == "groupPvf" || id == "groupLive") {
    startRoom(menu, id == "groupLive");
  } else {
    playSound("click_2");
    // Cancelling from the backdrop or the back key does not touch the tile, so it is triggered
    // here. Should that run the tile's onRelease, `chosen` is already set and the nested call
    // returns at once.
    st.tiles[3]->trigger();
    menu.hide();
  }
}

}  // namespace

ScenePtr makeLiveMenu() {
  ScenePtr scene = storyboard().newScene();
  scene->isAutoRemove = true;
  for (const char* s : {"click_2", "click_3", "start"}) declareSound(s);
  auto st = std::make_shared<MenuState>();
  // The tiles belong to the scene and to the state, and their callbacks carry `pick`; weak
  // pointers keep those callbacks from holding their own owners alive.
  std::weak_ptr<Scene> weak = scene;
  std::weak_ptr<MenuState> held = st;
  auto pick = [weak, held](const std::string& id) {
    auto s = weak.lock();
    auto state = held.lock();
    if (s && state) choose(*s, *state, id);
  };

  scene->on("beforeEnter", [st, pick](Scene& s) {
    st->bg = backdrop([pick] { pick("groupCancel"); });
    st->bg->setAlpha(0);
    s.insert(st->bg);
    // Centres the four rows on the middle of the screen: one and a half gaps up is -117, so the
    // tiles sit at -117, -39, 39 and 117.
    const double top = -kTileGap * 1.5;
    for (std::size_t i = 0; i < kTiles.size(); ++i) {
      const Tile& t = kTiles[i];
      const std::string id = t.id;
      auto tile = ROUND_BUTTON({.onRelease = [pick, id](eng::TouchEvent&) { pick(id); },
                                .width = kTileWidth,
                                .height = kTileHeight,
                                .text = _(t.text),
                                .fontSize = 18.0,
                                .bg = ColorValue{0.2, 0.25, 0.45, 0.95},
                                .bgPress = ColorValue{0.45, 0.55, 0.9, 1},
                                .icon = picture(t.picture, 40, 40),
                                .set = {.x = 0, .y = top + kTileGap * static_cast<double>(i), .id = id, .parent = &s}});
      // The picture at the tile's left, the caption beside it.
      if (tile->icon) tile->icon->setX(-kTileWidth / 2 + 40);
      if (tile->label) tile->label->setX(16);
      // The tile takes its tap: the backdrop under it cancels.
      tile->addListener("tap", [](eng::Event&) { return true; });
      // Moved aside after being created at x 0, so that the entry has a place to slide from.
      tile->setX(sideX(i));
      tile->setAlpha(0);
      // Pushed in the order of kTiles; the exit's sideX(i) and the tiles[3] in `choose` rely on
      // the matching index.
      st->tiles.push_back(tile);
    }
  });
  scene->on("onEnter", [st](Scene& s) {
    s.transition(st->bg, {.alpha = 0.8, .time = kSlideMs, .easing = eng::easing::outQuad});
    for (const auto& tile : st->tiles)
      s.transition(tile, {.x = 0, .alpha = 1, .time = kSlideMs, .easing = eng::easing::outQuad});
    WAIT(kSlideMs);
  });
  scene->on("onExit", [st](Scene& s) {
    s.transition(st->bg, {.alpha = 0, .time = kSlideMs});
    for (std::size_t i = 0; i < st->tiles.size(); ++i)
      s.transition(st->tiles[i], {.x = sideX(i), .alpha = 0, .time = kSlideMs, .easing = eng::easing::outQuad});
    // The slides take 300 ms, so the exit ends 100 ms after the last tile has left.
    WAIT(400);
  });
  scene->on("onAndroidBack", [pick](Scene&) {
    pick("groupCancel");
    return true;
  });
  return scene;
}

}  // namespace morvane::dialog
