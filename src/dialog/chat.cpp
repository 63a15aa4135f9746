// "dialog.chat": the quick-chat panel. The phrases the player's chat level unlocks in one scrolling
// column; a released row shows on the player's own portrait (a local "chat" command), goes to the
// room outside stage matches, counts in `stat.chatTotal` and closes the panel. "取消", a backdrop
// tap and the back key cancel: `onYes` with the panel when given, else close.
#include "lib/cowork.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "lib/ui/_SCROLLVIEW.hpp"
#include "lib/ui/highlight.hpp"
#include "lib/ui_core.hpp"
#include "src/data/chat.hpp"
#include "src/dialog/band_dialog.hpp"
#include "src/dialog/match_dialogs.hpp"
#include "src/dialog/panel.hpp"
#include "src/ext/_SESSION/game_record.hpp"

namespace morvane::dialog {

namespace {

// `kFadeMs` serves both the transitions and the waits after them, so the enter and exit handlers
// last as long as their fades.
constexpr double kWidth = 260, kHeight = 320, kRowHeight = 34, kFadeMs = 200;
const HighlightOptions kRowHighlight{.corner = 6, .fillColor = ColorValue{1, 1, 0.8, 0.3}, .index = 2};

// `opt` and `phrases` are set before build reads them. `sent` limits one showing to a single
// phrase.
struct ChatState {
  ChatOptions opt;
  std::vector<std::string> phrases;
  bool sent = false;
  std::shared_ptr<eng::Rect> bg;
  std::shared_ptr<eng::Group> dialog;
};

ChatOptions chatOptions(const SceneParams& p) {
  ChatOptions o = typedOptions<ChatOptions>(p);
  takeText(p.data, "bg", o.bg);
  takeText(p.data, "bgDir", o.bgDir);
  return o;
}

// Once the panel is on its way out, further presses do nothing. With `onYes` given, closing is
// left to that callback, as nothing is hidden here.
void cancel(Scene& s, ChatState& st) {
  if (s.lifecycle > SceneDef::shown) return;
  if (st.opt.onYes) return st.opt.onYes(s);
  s.hide();
}

// A released row: the own bubble at once, the room (not in a stage match), the counter, closed.
void say(Scene& s, ChatState& st, const std::string& msg) {
  if (st.sent || s.lifecycle > SceneDef::shown) return;
  // Set before anything is sent, so that another row released during the closing fade is ignored;
  // beforeEnter clears it.
  st.sent = true;
  const GameRecord& g = GAME();
  // A player speaks under the uid of `p1`; without `p1`, or when not playing, the record's own uid
  // is used.
  const std::string uid = g.p1 && g.isPlayer ? g.p1->uid : g.uid;
  const Json line{{"action", "chat"}, {"uid", uid}, {"msg", msg}};
  portQueue(line);
  if (g.mode != "pve") {
    // Only the room's copy carries the recipient; the line queued for the local bubble stays as it
    // was. The bubble is queued first, so it does not depend on the sending.
    Json out = line;
    out["_to"] = "others";
    // The message is captured by value, so the task does not rely on this call's locals.
    SYNC([out] { portSend(out); }, "chat:send");
  }
  // Stands outside the condition, so phrases said in stage matches are counted too.
  portUser("countChat");
  s.hide();
}

void build(Scene& s, const std::shared_ptr<ChatState>& st) {
  auto rootPtr = dialogRoot(s, "dialog.chat");
  eng::Group& root = *rootPtr;
  std::weak_ptr<Scene> weak = s.self();
  std::weak_ptr<ChatState> held = st;
  // One cancel action serves both the backdrop and the button.
  const auto doCancel = pressOf(s, st, &cancel);
  st->bg = backdrop(doCancel);
  st->bg->setAlpha(0);
  root.insert(st->bg);

  st->dialog = std::make_shared<eng::Group>();
  st->dialog->setId("dialog");
  auto panel = std::make_shared<eng::RoundedRect>(kWidth, kHeight, 8);
  panel->setId("panel");
  fillGradient(*panel, st->opt.bg, st->opt.bgDir);
  panel->setStroke({1, 1, 1, 0.6}, 1);
  // Touches and taps that land on the panel are reported as handled, so that a press beside a row
  // does not fall through to the backdrop and cancel.
  panel->addListener("touch", [](eng::Event&) { return true; });
  panel->addListener("tap", [](eng::Event&) { return true; });
  st->dialog->insert(panel);
  auto title = line(_("對話  (可上下捲動)"), getFontSize() + 1, {1, 1, 0.8, 1});
  title->setId("title");
  title->setY(-kHeight / 2 + 16);
  st->dialog->insert(title);
  root.insert(st->dialog);

  // The view is 320 - 90 = 230 high and centred at -160 + 32 + 115 = -13, so it spans -128 to 102.
  // The button, centred at 130 and 34 high, begins at 113, below it.
  const double viewH = kHeight - 90;
  auto view = SCROLLVIEW(ScrollViewOptions{.parent = st->dialog.get(),
                                           .scene = s.self(),
                                           .id = "scrollView",
                                           .x = 0,
                                           .y = -kHeight / 2 + 32 + viewH / 2,
                                           .width = kWidth - 16,
                                           .height = viewH,
                                           .showScrollbar = true});
  Scene* scene = &s;
  view->onTouchStart = [scene](const RowEvent& e) {
    if (auto* row = dynamic_cast<eng::Group*>(e.target.get())) scene->showHighlight(*row, kRowHighlight);
  };
  view->onTouchCancel = [scene](const RowEvent&) { scene->hideHighlight(); };
  // Scene and state are held weakly: the state owns the dialog, which contains this view, so a
  // strong pointer here would close a circle and none of them would be freed.
  view->onTouchEnd = [weak, held](const RowEvent& e) {
    auto live = weak.lock();
    auto state = held.lock();
    if (!live || !state || !e.target) return;
    live->hideHighlight();
    const std::string id = e.target->id();
    if (id.rfind("row", 0) != 0) return;
    // Reads the number behind "row", so "row12" selects the twelfth phrase. Without digits the
    // result is 0, which the range check rejects.
    const std::size_t index = std::strtoul(id.c_str() + 3, nullptr, 10);
    if (index < 1 || index > state->phrases.size()) return;
    say(*live, *state, state->phrases[index - 1]);
  };
  for (std::size_t i = 0; i < st->phrases.size(); ++i) {
    auto row = std::make_shared<eng::Group>();
    row->setId("row" + std::to_string(i + 1));
    auto face = std::make_shared<eng::RoundedRect>(kWidth - 30, kRowHeight - 4, 6);
    face->setId("face");
    face->setFillColor({0, 0, 0, 0.2});
    face->setStroke({1, 1, 1, 0.25}, 1);
    row->insert(face);
    auto text = LABEL({.text = st->phrases[i], .fontSize = getFontSize(), .set = {.parent = nullptr}});
    text->setId("text");
    // The face is 230 wide and the text at most 216, which leaves 7 on either side of a long
    // phrase.
    fitWidth(*text, kWidth - 44);
    row->insert(text);
    // Row centres are counted from the view's top left corner: x is 122, and y is 21 for the first
    // row and 55 for the second. Faces 30 high in steps of 34 leave gaps of 4.
    row->setPosition((kWidth - 16) / 2, kRowHeight / 2 + 4 + kRowHeight * static_cast<double>(i));
    row->addListener("touch", view->rowListener());
    view->insert(row);
  }
  ROUND_BUTTON({.onRelease = [doCancel](eng::TouchEvent&) { doCancel(); },
                                 .width = 110,
                                 .height = 34,
                                 .text = _("取消"),
                                 .fontSize = getFontSize(),
                                 .bg = ColorValue{1, 1, 1, 0.2},
                                 .bgPress = ColorValue{0, 0, 0, 0.35},
                                 .set = {.x = 0, .y = kHeight / 2 - 30, .id = "btnCancel", .parent = st->dialog.get()}});
}

}  // namespace

ScenePtr makeChat() {
  ScenePtr scene = storyboard().newScene();
  scene->isAutoRemove = true;
  auto st = std::make_shared<ChatState>();
  scene->on("beforeEnter", [st](Scene& s, const SceneParams& p) {
    st->opt = chatOptions(p);
    st->sent = false;
    const Json level = portUser("chatlv", nullptr);
    const std::optional<double> lv = toNumber(level);
    // A level that is no number is passed on as absent and not as level 0; a fraction is cut, so
    // 2.9 counts as 2.
    st->phrases = data::Chat().getList(lv ? std::optional<int>(static_cast<int>(*lv)) : std::nullopt);
    build(s, st);
  });
  scene->on("onEnter", [st](Scene& s) {
    // The dialog is made transparent here, while build has already done so for the backdrop; both
    // must start at 0 for the fade to show.
    st->dialog->setAlpha(0);
    s.transition(st->bg, {.alpha = 0.6, .time = kFadeMs, .easing = eng::easing::outQuad});
    s.transition(st->dialog, {.alpha = 1, .time = kFadeMs, .easing = eng::easing::outQuad});
    WAIT(kFadeMs);
  });
  scene->on("onExit", [st](Scene& s) {
    s.transition(st->bg, {.alpha = 0, .time = kFadeMs});
    s.transition(st->dialog, {.alpha = 0, .time = kFadeMs});
    WAIT(kFadeMs);
  });
  scene->on("onAndroidBack", [st](Scene& s) {
    cancel(s, *st);
    // The back key counts as handled even when cancel ignored it because the panel was already
    // closing.
    return true;
  });
  return scene;
}

}  // namespace morvane::dialog
