/*
 * Gives the dialogs over a running match their shared helpers. Calls to the room, the command
 * queue and the player record go through the port functions, which take the table's entry when it
 * is filled and otherwise go to NET, CMD or USER. Other functions check raw booking data, run the
 * waiting countdown inside the calling task and decide from the match record whether an answer may
 * be seen yet. The rest build the root group and buttons of a dialog, handle the simulator's room
 * keys and register the scene makers by path.
 */
#include "src/dialog/match_dialogs.hpp"

#include <cmath>

#include "lib/_CMD.hpp"
#include "lib/_NET.hpp"
#include "lib/cowork.hpp"
#include "src/_USER.hpp"
#include "lib/helpers.hpp"
#include "lib/timing.hpp"
#include "lib/ui/kit.hpp"
#include "lib/ui_core.hpp"
#include "src/dialog/panel.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/ext/_SESSION/session_helper.hpp"
#include "src/ext/match/room_service.hpp"

namespace morvane::dialog {

MatchDialogPorts& matchDialogPorts() { return eng::engine().service<MatchDialogPorts>(); }

bool portIsConnected() {
  auto& p = matchDialogPorts();
  return p.isConnected ? p.isConnected() : NET().isConnected();
}
void portNoresponse(const std::string& who, std::function<void()> settled) {
  auto& p = matchDialogPorts();
  if (p.noresponse) return p.noresponse(who, std::move(settled));
  NET().noresponse(who, std::move(settled));
}
void portGiveup(std::function<void()> settled) {
  auto& p = matchDialogPorts();
  if (p.giveup) return p.giveup(std::move(settled));
  NET().giveup(std::move(settled));
}
void portSend(Json message) {
  auto& p = matchDialogPorts();
  if (p.send) return p.send(std::move(message));
  NET().send(std::move(message));
}
void portQueue(Json command) {
  auto& p = matchDialogPorts();
  if (p.queue) return p.queue(std::move(command));
  CMD().add(std::move(command));
}
// A filled entry takes over the whole operation, including the four names handled here. Without
// one, names other than these four are passed to User::call with their arguments.
Json portUser(const std::string& op, const Json& args) {
  auto& p = matchDialogPorts();
  if (p.user) return p.user(op, args);
  User& user = USER();
  if (op == "save") return user.save();
  if (op == "chatlv") return user.data().attrs.get("chatlv");
  if (op == "setGame") {
    user.data().attrs.set("game", args);
    return nullptr;
  }
  if (op == "countChat") {
    Json& stat = user.data().stat;
    // A missing total, or one toNumber can't read, counts as 0, so the first phrase stores 1.
    stat["chatTotal"] = toNumber(stat.value("chatTotal", Json(0))).value_or(0) + 1;
    return nullptr;
  }
  return user.call(op, args);
}

UnfinishedBooking unfinishedBooking(const Json& data) {
  UnfinishedBooking b;
  if (!data.is_object()) return b;
  if (data.contains("lose"))
    if (const auto lose = toNumber(data["lose"]); lose && std::isfinite(*lose) && *lose < 0) b.lose = *lose;
  // The cap comes before the cast because converting a double beyond the range of int is
  // undefined.
  if (data.contains("comboMax"))
    if (const auto combo = toNumber(data["comboMax"]); combo && std::isfinite(*combo) && *combo >= 0)
      b.comboMax = static_cast<int>(std::min(std::floor(*combo), 1e6));
  return b;
}

// Zero is shown and held like the other numbers, so the defaults take six steps, 5 to 0, or 6600
// ms. A stop that turns true during a wait is noticed when that step ends. A negative start shows
// nothing and goes straight to the last check.
bool runCountdown(Scene& scene, const eng::DisplayPtr& label, const Countdown& c) {
  bool first = true;
  for (int n = c.from; n >= 0; --n) {
    if (c.stop && c.stop()) return false;
    if (c.onNumber) c.onNumber(n);
    if (label && (c.popEach || first)) {
      label->setScale(2, 2);
      label->setAlpha(0);
      scene.transition(label, {.alpha = 1, .xScale = 1, .yScale = 1, .time = kCountdownPopMs});
    } else if (label) {
      label->setAlpha(1);
    }
    first = false;
    WAIT(c.stepMs);
  }
  return !(c.stop && c.stop());
}

bool answerVisible(const std::string& seat) {
  const std::shared_ptr<GameRecord> held = findGame();
  if (!held) return false;
  const GameRecord& g = *held;
  const std::shared_ptr<PlayerRecord>& p = seat == "p1" ? g.p1 : g.p2;
  if (!p) return false;
  // The lists aa and ab follow pa, not the seats, so the player records are compared: when p2 is
  // pa, seat "p2" reads aa.
  auto entry = answerAt(p == g.pa ? g.aa : g.ab, g.roundNow);
  // The user's own answer counts from the own list as well.
  if (!entry && p == g.p1 && g.isPlayer) entry = answerAt(g.au, g.roundNow);
  // With tick 4 the answer stays hidden at timeNow 3 and shows from 4 on.
  return entry && entry->tick <= g.timeNow;
}

bool roomDeveloperKey(const SceneParams& params) {
  // Taking just the down phase makes one press act once, not again on its release.
  if (!IS_SIMULATOR() || !params.key || params.key->phase != "down") return false;
  const std::string& k = params.key->keyName;
  if (k == "d") {
    showTempLabel("斷線");
    NET().testAbnormalDisconnect();
  } else if (k == "c") {
    showTempLabel("重新連線");
    if (auto service = match::installedService()) service->on_self_recovery();
  } else if (k == "l") {
    showTempLabel("離開遊戲");
    SYNC([] { NET().leaveGame(); }, "room:devLeave");
  } else {
    return false;
  }
  return true;
}

std::shared_ptr<eng::Group> dialogRoot(Scene& scene, const std::string& id) {
  auto root = std::make_shared<eng::Group>();
  root->setId(id);
  scene.insert(root);
  return root;
}

eng::DisplayPtr pictureButton(eng::Group& parent, const std::string& id, const std::string& texture, double wh,
                              double x, double y, std::function<void()> onTap) {
  auto group = std::make_shared<eng::Group>();
  group->setId(id);
  group->setPosition(x, y);
  auto face = picture(texture, wh, wh);
  face->setId("face");
  group->insert(face);
  parent.insert(group);
  // The handlers are stored on the face, so a strong pointer in them would keep it alive for good.
  std::weak_ptr<eng::DisplayObject> weak = face;
  const auto grow = [weak](double scale) {
    if (auto f = weak.lock()) f->setScale(scale, scale);
    return true;
  };
  set(face, SetOptions{.isHitTestable = true,
                       .onPress = [grow](eng::TouchEvent&) { return grow(1.2); },
                       .onRelease =
                           [grow, onTap = std::move(onTap)](eng::TouchEvent&) {
                             // Reset first, since onTap may remove the button.
                             grow(1);
                             if (onTap) onTap();
                             return true;
                           },
                       .onCancel = [grow](eng::TouchEvent&) { return grow(1); }});
  return group;
}

std::shared_ptr<RoundButton> iconButton(eng::Group& parent, const std::string& id, const std::string& text,
                                        const std::string& icon, double x, double y, std::function<void()> onTap,
                                        double width, double height) {
  auto b = ROUND_BUTTON({.onRelease = [fn = std::move(onTap)](eng::TouchEvent&) {
                           if (fn) fn();
                         },
                         .width = width,
                         .height = height,
                         .text = text,
                         .fontSize = getFontSize(),
                         .bg = ColorValue{1, 1, 1, 0.2},
                         .bgPress = ColorValue{0, 0, 0, 0.35},
                         .icon = picture(icon, 18, 18),
                         .set = {.x = x, .y = y, .id = id, .parent = &parent}});
  // At the default width of 100 the icon sits at x -32, and the label moves 10 to the right to
  // make room.
  if (b->icon) b->icon->setX(-width / 2 + 18);
  if (b->label) b->label->setX(10);
  return b;
}

void registerMatchDialogs() {
  registerSceneModule("src.dialog.chat", makeChat);
  registerSceneModule("src.dialog.hint", makeHint);
  registerSceneModule("src.dialog.giveup", makeGiveUp);
  registerSceneModule("src.dialog.waitReconnect", makeWaitReconnect);
  registerSceneModule("src.dialog.reconnectRoom", makeReconnectRoom);
  registerSceneModule("src.dialog.unfinishedGame", makeUnfinishedGame);
}

}  // namespace morvane::dialog
