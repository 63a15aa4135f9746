// The side tabs and the button layer of the waiting rooms.
#include <algorithm>

#include "lib/_CMD.hpp"
#include "lib/_NET.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/timing.hpp"
#include "lib/cowork.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/ui_core.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/dialog/message.hpp"
#include "src/dialog/panel.hpp"
#include "src/ext/_LIVE_CONFIG.hpp"
#include "src/ext/match/match_screens.hpp"
#include "src/ui/currentGame.hpp"
#include "src/ui/lobby/waitingRoom.hpp"
#include "src/ui/lobby/waitingRoomParts.hpp"

namespace morvane {

namespace {

// The same grey as the "#ddd" the labels are built with (0xdd / 255 is about 0.87), so `cancel`
// brings back the starting colour.
const eng::Color kTabText{0xdd / 255.0, 0xdd / 255.0, 0xdd / 255.0, 1};

// May be null when there is no game; the callers here test for that and then treat the user as
// neither host nor player.
std::shared_ptr<GameRecord> game() { return peekGame(); }

// The leave question's text by the local user's role.
std::string leaveText(WaitingRoomKind kind) {
  const auto g = game();
  // The host test comes first, so a host who also plays gets the host's text: "cancelled" in a box
  // room, "aborted" in a lobby.
  if (g && g->isHost) return _(kind == WaitingRoomKind::box ? "比賽將取消" : "比賽將中止");
  if (g && g->isPlayer) return _("退出比賽");
  return _("退出觀戰");
}

void askLeave(WaitingRoomKind kind) {
  dialog::ConfirmOptions o{.title = _("離開?"),
                           .desc = leaveText(kind),
                           .icon = {.texture = "img/head/doubt.png", .wh = 32}};
  o.onYes = [](Scene& confirm) {
    // The confirm scene is held weakly: if it is gone when the job runs, only the `hide` is
    // skipped and the leaving still goes ahead.
    std::weak_ptr<Scene> weak = confirm.self();
    SYNC([weak] {
      dialog::playSound("click_2");
      if (auto c = weak.lock()) c->hide();
      // The cast yields null when "#main" is absent or is another kind of scene, and then nothing
      // is left.
      if (auto main = std::dynamic_pointer_cast<match::WaitingRoomScreen>(storyboard().getScene("#main")))
        main->leaveGame();
    }, "waitingRoom:leave");
  };
  storyboard().showOverlay("dialog.confirm", {.options = std::move(o)});
}

}  // namespace

std::string localSpeakRole() {
  // Same precedence as in `leaveText`: host before player, and without a game the user counts as
  // audience.
  const auto g = game();
  if (g && g->isHost) return "host";
  if (g && g->isPlayer) return "player";
  return "audience";
}

// ------------------------------------------------------------------ side tab

void SideTab::press() {
  image->setAlpha(1);
  lit->setFillColor({1, 1, 1, 1});
}

void SideTab::cancel() {
  image->setAlpha(kRestAlpha);
  lit->setFillColor(kTabText);
}

void SideTab::release() {
  // The resting look returns before the overlay opens, since the release ends the press and no
  // separate cancel is relied on.
  cancel();
  dialog::playSound("click_3");
  if (isSpeak())
    storyboard().showOverlay("dialog.barr", {.data = Json{{"state", "lobby"}, {"role", localSpeakRole()}}});
  else
    askLeave(kind);
}

std::shared_ptr<SideTab> makeSideTab(WaitingRoomKind kind, const std::string& style) {
  auto tab = std::make_shared<SideTab>();
  tab->kind = kind;
  tab->style = style;
  const bool speak = tab->isSpeak();
  tab->image = IMG(ImgOptions{.image = {.path = "img/ui/live/btn_trapezoid.png"},
                              .set = {.width = SideTab::kWidth, .height = SideTab::kHeight,
                                      .alpha = SideTab::kRestAlpha, .id = "bg", .parent = tab.get()}});
  // Missing art gives a translucent rectangle of the same size, so `press` and `cancel` can use
  // `image` without a null test.
  if (!tab->image) tab->image = waitingParts::rect(*tab, SideTab::kWidth, SideTab::kHeight, {1, 1, 1, 0.2});
  // Flipping both axes equals a half turn, so one trapezoid picture serves both edges of the
  // screen.
  if (speak) tab->image->setScale(-1, -1);
  const std::string text = _(speak ? "發言" : "離開");
  // Text and icon take opposite sides of the centre: "speak" has its text at -10 and its icon at
  // 22, "leave" has them at 10 and -22.
  const double textX = speak ? -10 : 10;
  auto label = [&](const std::string& s) {
    return LABEL({.text = s, .fontSize = "-1", .color = "#ddd", .set = {.x = textX, .parent = tab.get()}});
  };
  // In a lobby `lit` and `label` are one object, so the text itself brightens under the finger. In
  // a box room they are two, and `label` keeps its colour during a press.
  tab->lit = label(kind == WaitingRoomKind::box ? "" : text);
  tab->label = kind == WaitingRoomKind::box ? label(text) : tab->lit;
  tab->label->setId("label");
  tab->icon = IMG(ImgOptions{.image = {.path = speak ? "img/icon/barr.png" : "img/icon/leave.png"},
                             .set = {.wh = speak ? 32.0 : 28.0, .x = speak ? 22.0 : -22.0, .alpha = 0.8,
                                     .id = "icon", .parent = tab.get()}});
  waitingParts::touchRules(tab);
  return tab;
}

// ------------------------------------------------------------------ button layer

CodeLook codeLook(std::size_t n) {
  // The longer the code, the smaller the first number: 86 for four characters down to 56 for
  // seven. Any other length, including fewer than four, takes the default row.
  switch (n) {
    case 4: return {86, 5, 15};
    case 5: return {72, 3, 12};
    case 6: return {66, 1, 10};
    case 7: return {56, 2, 10};
    default: return {46, 2, 10};
  }
}

void WaitingButtons::onFinalize() {
  // Every tween this layer starts is pushed to `tweens_`, so this loop reaches them all. A new
  // animation has to be stored there too, or it could go on after the layer is finalized.
  for (auto& t : tweens_) eng::cancelTween(t);
  releaseUI(kind == WaitingRoomKind::box ? "ui.box.buttons" : "ui.lobby.buttons");
}

void WaitingButtons::fade(const eng::DisplayPtr& object, double alpha) {
  // The null test lets the callers name parts that not every layer has: `btnStart` exists only for
  // a host, `bgStart` and `lblStart` only in a box room.
  if (object) tweens_.push_back(transition::play(object, TransitionParams{.alpha = alpha, .time = kFadeMs}));
}

void WaitingButtons::show() {
  // The tabs are built at `LEFT(-48)` and `RIGHT(-48)`, beyond the edges, so they stay out of view
  // until this slides them to 48 inside. `hide` sends them back to the same places.
  tweens_.push_back(transition::play(btnLeft, TransitionParams{.x = LEFT(48), .time = kSlideMs, .easing = eng::easing::outQuad}));
  tweens_.push_back(transition::play(btnRight, TransitionParams{.x = RIGHT(48), .time = kSlideMs, .easing = eng::easing::outQuad}));
}

void WaitingButtons::hide() {
  tweens_.push_back(transition::play(btnLeft, TransitionParams{.x = LEFT(-48)}));
  tweens_.push_back(transition::play(btnRight, TransitionParams{.x = RIGHT(-48)}));
}

void WaitingButtons::showBtnStart() {
  // In a box room the button and the waiting band share one spot, so the two cross-fade; in a
  // lobby only the button changes.
  fade(btnStart, 1);
  fade(bgStart, 0);
  fade(lblStart, 0);
}

void WaitingButtons::hideBtnStart() {
  fade(btnStart, 0);
  fade(bgStart, 1);
  fade(lblStart, 1);
}

void WaitingButtons::pressStart() {
  const auto g = game();
  // Without a prize the match cannot start yet: the press opens the chest list instead, and no
  // command is sent.
  if (!g || g->prize.empty()) {
    dialog::playSound("click_3");
    storyboard().showOverlay("dialog.chestList");
    // The button is built with `isAutoCancel` off, so it is reset here by hand and can be pressed
    // again once a prize is chosen.
    if (btnStart) btnStart->reset();
    return;
  }
  // Set at once rather than faded, so the button is out of sight before the "prep" command is
  // added.
  if (btnStart) btnStart->setAlpha(0);
  CMD().add(Json{{"action", "prep"}});
}

namespace {

struct Tool {
  const char* id;
  const char* text;
  const char* icon;
  double iconSize;
  const char* fontSize;
  double rest, labelAlpha;
};

// `id` names the tool's group and is also what `useTool` branches on. An entry with an id unknown
// there would open the "dialog.liveConfig" overlay.
constexpr Tool kTools[] = {
    {"quizset", "題庫", "img/icon/book.png", 20, "-4", 0.5, 0.5},
    {"invite", "邀請", "img/icon/invite.png", 30, "-2", 0.7, 0.9},
    {"config", "設定", "img/icon/config.png", 20, "-4", 0.5, 0.5},
};

void useTool(const std::string& id) {
  if (id == "quizset") {
    // Without the live configuration global a tap on this tool does nothing.
    if (!globals().peek("_LIVE_CONFIG")) return;
    LIVE_CONFIG().showQuizsetDialog([](const Json& option) {
      // The option is checked for being an object before `text` is read from it; a missing or
      // non-string text gives a blank name, and the announcement still goes out.
      const std::string name = option.is_object() && option.value("text", Json()).is_string()
                                   ? option["text"].get<std::string>()
                                   : "";
      // Tested when the choice is made, not when the dialog opens, because the callback runs
      // later.
      if (globals().peek("_NET"))
        NET().barr({.msg = _F("變更題庫為%s", name), .fields = Json{{"bubble", "burst"}}});
    });
  } else if (id == "invite") {
    if (globals().peek("_SESSION")) SESSION().shareInvite();
  } else {
    storyboard().showOverlay("dialog.liveConfig");
  }
}

void buildToolBar(WaitingButtons& layer, double y) {
  layer.toolBar = waitingParts::group(layer, "toolBar", 0, y);
  eng::Group& bar = *layer.toolBar;
  ROUND_RECT({.corner = 22, .set = {.width = 230, .height = 38, .fillColor = {0, 0, 0, 1}, .alpha = 0.35,
                                    .id = "band", .parent = &bar}});
  layer.diamond = IMG(ImgOptions{.image = {.path = "img/ui/live/diamond.png"},
                                 .set = {.y = 20, .scale = 0.6, .isVisible = false, .id = "diamond", .parent = &bar}});
  if (!layer.diamond) layer.diamond = waitingParts::rect(bar, 10, 10, {1, 1, 1, 1});
  layer.diamond->setVisible(false);
  // The three tools land at -70, 0 and 70. Their touch areas are 50 wide, which leaves a gap of 20
  // between neighbours.
  double x = -70;
  for (const Tool& t : kTools) {
    auto tool = waitingParts::group(bar, t.id, x, 0);
    x += 70;
    eng::DisplayPtr icon = IMG(ImgOptions{.image = {.path = t.icon},
                                          .set = {.wh = t.iconSize, .x = -14, .alpha = t.rest, .id = "icon",
                                                  .parent = tool.get()}});
    auto label = LABEL({.text = _(t.text), .fontSize = t.fontSize,
                        .set = {.anchor = eng::Point{0, 0.5}, .x = 2, .alpha = t.labelAlpha, .id = "label",
                                .parent = tool.get()}});
    // The area is fully transparent, so `isHitTestable` is what lets it take touches; it is also
    // larger than the icon and easier to hit.
    auto area = RECT({.set = {.width = 50, .height = 50, .alpha = 0, .isHitTestable = true, .id = "area",
                              .parent = tool.get()}});
    // The handlers belong to a descendant of the layer, so a strong pointer here would form a
    // cycle and the layer would never be freed. `shared_from_this` also requires the layer to be
    // owned by a shared pointer already, as it is in `makeButtons`.
    std::weak_ptr<WaitingButtons> weak = std::static_pointer_cast<WaitingButtons>(layer.shared_from_this());
    const double rest = t.rest, toolX = tool->x();
    const std::string id = t.id;
    // Shared by release and cancel, so a touch that slides away clears the marker just as a tap
    // does.
    auto restore = [weak, icon, label, rest] {
      if (icon) icon->setAlpha(rest);
      label->setAlpha(rest);
      if (auto l = weak.lock()) l->diamond->setVisible(false);
    };
    set(area, SetOptions{.onPress = [weak, icon, label, toolX](eng::TouchEvent&) {
                           if (icon) icon->setAlpha(1);
                           label->setAlpha(1);
                           if (auto l = weak.lock()) {
                             // One diamond serves all the tools, so each press moves it to the
                             // tool that was touched before showing it.
                             l->diamond->setX(toolX);
                             l->diamond->setAlpha(0.5);
                             l->diamond->setVisible(true);
                           }
                           dialog::playSound("click_2");
                         },
                         .onRelease = [restore, id](eng::TouchEvent&) {
                           // The marker is cleared before the tool acts, so it does not stay lit
                           // behind a dialog.
                           restore();
                           useTool(id);
                         },
                         .onCancel = [restore](eng::TouchEvent&) { restore(); }});
  }
}

// A line on a dark band: the waiting lines.
std::pair<eng::DisplayPtr, std::shared_ptr<Label>> bandLine(eng::Group& parent, const std::string& text, double y,
                                                            double w, double h, double alpha) {
  auto band = ROUND_RECT({.corner = 10, .set = {.width = w, .height = h, .y = y, .fillColor = {0, 0, 0, 1},
                                                .alpha = alpha, .parent = &parent}});
  auto label = LABEL({.text = text, .fontSize = "-2", .set = {.y = y, .parent = &parent}});
  // Both parts are returned because the box room keeps them to fade later; the lobby's waiting
  // line ignores them.
  return {band, label};
}

std::shared_ptr<WaitingButtons> makeButtons(WaitingRoomKind kind, const Json& options) {
  const bool box = kind == WaitingRoomKind::box;
  auto layer = std::make_shared<WaitingButtons>();
  layer->kind = kind;
  // The tabs' height also anchors the match code and its caption, so changing it moves all of them
  // together.
  layer->tabY = box ? -10 : IS_WIDE_SCREEN() ? -15 : -30;

  layer->btnLeft = makeSideTab(kind, "");
  layer->btnLeft->setId("btnLeft");
  layer->btnLeft->setPosition(LEFT(-48), layer->tabY);
  layer->insert(layer->btnLeft);
  layer->btnRight = makeSideTab(kind, "right");
  layer->btnRight->setId("btnRight");
  layer->btnRight->setPosition(RIGHT(-48), layer->tabY);
  layer->insert(layer->btnRight);

  layer->rule = LABEL({.text = "", .fontSize = "-3", .color = {1, 1, 1},
                       .set = {.y = BOTTOM(24, "safe"), .alpha = 0.6, .id = "rule", .parent = layer.get()}});

  const Json iid = options.value("iid", Json());
  // The id may come as a string or a number: 1234 becomes "1234". Any other type falls through to
  // "0000" below.
  std::string code = iid.is_string() ? iid.get<std::string>() : iid.is_number() ? iid.dump() : "";
  if (code.empty()) code = "0000";
  // The length is counted by `characters`, and it selects the row of `codeLook`; the fallback
  // "0000" takes the row for four.
  const CodeLook look = codeLook(waitingParts::characters(code));
  const double codeY = layer->tabY - look.shift;
  layer->iid = BITMAP_LABEL({.text = code, .font = "corpo", .fontSize = look.size, .spacing = look.spacing,
                             .set = {.y = codeY, .blendMode = "add", .alpha = box ? 0.4 : 0.5, .id = "iid",
                                     .parent = layer.get()}});
  // The caption follows the code's size: at size 46 it sits 23 + 22 = 45 below the code's centre.
  layer->caption = LABEL({.text = _("比賽代碼"), .fontSize = IS_WIDE_SCREEN() ? 10 : 12, .color = {1, 1, 1},
                          .set = {.y = codeY + look.size / 2 + 22, .alpha = 0.5, .id = "caption", .parent = layer.get()}});

  const auto g = game();
  // The role is read once, while the layer is being built, and decides which parts exist at all.
  const bool host = g && g->isHost;
  // `startY` is shared by the start button and the box room's waiting band, `barY` by the host's
  // tool bar and the lobby's waiting line. The latter two never meet, because one needs a host and
  // the other a non-host.
  const double startY = 185;
  const double barY = TOP(40, "safe");
  if (host) {
    // The button is a child of the layer, so its handler holds the layer weakly to avoid a cycle.
    std::weak_ptr<WaitingButtons> weak = layer;
    layer->btnStart = ROUND_BUTTON({.onRelease = [weak](eng::TouchEvent&) {
                                      if (auto l = weak.lock()) l->pressStart();
                                    },
                                    .isAutoCancel = false,
                                    .width = box ? 160.0 : 140.0,
                                    .height = 48,
                                    .text = _("開始比賽"),
                                    .textOffset = eng::Point{box ? 8.0 : 6.0, 0},
                                    .fontSize = box ? Json("+2") : Json(nullptr),
                                    .color = {1, 1, 1, 200.0 / 255},
                                    .colorIconPress = "#333",
                                    // The play icon left of the text, which the offset moves right.
                                    .icon = IMG(ImgOptions{.image = {.path = "img/icon/play.png"},
                                                           .set = {.wh = 12, .x = box ? -40.0 : -36.0}}),
                                    .set = {.y = startY, .alpha = 0, .id = "btnStart", .parent = layer.get()}});
    buildToolBar(*layer, barY);
  }
  // In a box room everyone gets the band, with a text by role. For a host the button lies on the
  // same spot at alpha 0 until `showBtnStart` swaps the two.
  if (box) {
    auto [band, label] = bandLine(*layer, _(host ? "請等待對手加入比賽" : "請等待主辦人啟動比賽"), startY, 220, 30, 0.2);
    layer->bgStart = band;
    layer->bgStart->setId("bgStart");
    layer->lblStart = label;
    layer->lblStart->setId("lblStart");
  } else if (!host) {
    // A lobby host gets no waiting line, and `bgStart` and `lblStart` stay unset in a lobby.
    layer->waitLine = waitingParts::group(*layer, "waitLine", 0, barY);
    bandLine(*layer->waitLine, _("請等待主持人啟動比賽"), 0, 220, 25, 0.3);
  }
  return layer;
}

}  // namespace

void registerWaitingRoomButtons() {
  for (const WaitingRoomKind kind : {WaitingRoomKind::lobby, WaitingRoomKind::box}) {
    const std::string family = kind == WaitingRoomKind::box ? "src.ui.box." : "src.ui.lobby.";
    // `kind` is captured by value at both levels because the constructors run later, when the loop
    // variable is gone.
    registerModule(family + "btnTrapezoid", [kind] {
      return std::any(UiConstructor([kind](UiRecord& record) -> eng::DisplayPtr {
        const Json style = record.options.value("style", Json());
        return makeSideTab(kind, style.is_string() ? style.get<std::string>() : "");
      }));
    });
    registerModule(family + "buttons", [kind] {
      return std::any(UiConstructor(
          [kind](UiRecord& record) -> eng::DisplayPtr { return makeButtons(kind, record.options); }));
    });
  }
}

}  // namespace morvane
