/*
 * Builds the panel in beforeEnter from the opener's parameters and the match record, then lets the
 * user move between choosing a phrase and typing a line. The `typing` flag flips at once, while
 * runSwitch plays the change in a task under the screen lock. Both ways of speaking meet in
 * sendBarr, which cleans, cuts and prefixes the text before handing it to roomBarr; the caller
 * then hides the panel. Actions check that the lifecycle is `shown`, so taps during the fades have
 * no effect.
 */
#include "src/dialog/barr.hpp"

#include <cmath>

#include "engine/text/utf8.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "lib/ui_core.hpp"
#include "src/dialog/panel.hpp"
#include "src/dialog/room_ports.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ext/match/room_fields.hpp"

namespace morvane::dialog {

namespace {

// Heights measured from the panel's centre. With kHeight at 300 the panel runs from -150 to 150,
// so the button row at 118 sits near its lower edge.
constexpr double kTabsY = -100, kGridY = -15, kInputY = 75, kButtonsY = 118;
constexpr double kTabBarWidth = 280, kFieldWidth = 250, kFieldHeight = 30;
constexpr eng::Color kTabOn{0.95, 0.75, 0.25, 1}, kTabOff{0.3, 0.32, 0.45, 1};

bool swallow(eng::Event&) { return true; }

// The touch is swallowed as well as the tap handled, so neither goes on to an object lying
// underneath, such as the backdrop that would close the panel.
void onTapOf(eng::DisplayObject& object, std::function<void()> fn) {
  object.addListener("touch", swallow);
  object.addListener("tap", [fn = std::move(fn)](eng::Event&) {
    if (fn) fn();
    return true;
  });
}

// These are the Unicode embeddings, overrides and isolates. Left in a line, one of them could
// reorder the text shown around it for other users.
bool isBidiControl(char32_t c) { return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069); }

std::string nameOf(const std::shared_ptr<PlayerRecord>& p) { return p ? p->name : ""; }

}  // namespace

// Each field is checked by itself, so one value of the wrong type keeps its default and the others
// are still taken. A limit that is not accepted as a whole number from 1 to 1000 stays at 30.
BarrParams barrParams(const Json& data) {
  BarrParams p;
  // Json::value throws on anything but an object, so missing or odd data has to leave here with
  // the defaults.
  if (!data.is_object()) return p;
  const Json state = data.value("state", Json()), mode = data.value("mode", Json()), tag = data.value("tag", Json());
  if (state.is_string()) p.state = state.get<std::string>();
  if (mode.is_string()) p.mode = mode.get<std::string>();
  if (tag.is_string()) p.tag = tag.get<std::string>();
  if (const auto limit = match::fields::wholeIn(data.value("limit", Json()), 1, 1000)) p.limit = *limit;
  return p;
}

// Filtering works on code points, not bytes, so characters of several bytes stay whole. Removed
// characters leave no space behind: "a", a line break and "b" come out as "ab".
std::string cleanBarrText(std::string_view text) {
  std::u32string kept;
  for (char32_t c : eng::utf8::codepoints(text))
    if (c != U'\n' && c != U'\r' && c != U'\t' && !isBidiControl(c)) kept.push_back(c);
  return removeEmoji(eng::utf8::encode(std::vector<char32_t>(kept.begin(), kept.end())));
}

BarrPanel::BarrPanel(Storyboard& board) : Scene(board) {
  isAutoRemove = true;
  declareSound("click_2");
  // The parameters must be read before build, which uses the limit for the counter, the tag for
  // the first tab, and the state and mode for that tab's phrases.
  on("beforeEnter", [](Scene& s, const SceneParams& p) {
    auto& self = static_cast<BarrPanel&>(s);
    self.params = barrParams(p.data);
    self.build();
  });
  on("onEnter", [](Scene& s) {
    auto& self = static_cast<BarrPanel&>(s);
    self.backdrop->setAlpha(0);
    self.panel->setAlpha(0);
    s.transition(self.backdrop, {.alpha = 0.6, .time = 300, .easing = eng::easing::outQuad});
    s.transition(self.panel, {.alpha = 1, .time = 300, .easing = eng::easing::outQuad});
    WAIT(300);
  });
  // The running switch is cancelled before the field is removed; otherwise its step could wake up
  // during the fade and focus or create a field on a panel that is leaving. The wait covers the
  // backdrop's fade, the longer of the two.
  on("onExit", [](Scene& s) {
    auto& self = static_cast<BarrPanel&>(s);
    CANCEL(self.switch_);
    self.removeField();
    s.transition(self.backdrop, {.alpha = 0, .time = 400});
    s.transition(self.panel, {.alpha = 0, .time = 300});
    WAIT(400);
  });
  // Back leaves typing first and closes the panel only on the next press. It is consumed in both
  // cases.
  on("onAndroidBack", [](Scene& s) {
    auto& self = static_cast<BarrPanel&>(s);
    if (self.typing) self.stopTyping();
    else self.close();
    return true;
  });
}

void BarrPanel::onFinalize() {
  // A panel removed mid-switch gives its lock back with the task's unwind.
  CANCEL(switch_);
  // Does nothing if onExit has already removed the field; it matters for a panel that is finalized
  // without an exit.
  removeField();
  Scene::onFinalize();
}

// Turns the match record into a question for the phrase table. In the lobby no standings are asked
// for; in other states the engine supplies one for each of p1, pa and pb that is set. The answer
// is returned as a copy, with an empty array standing for no table or no list.
Json BarrPanel::phrasesOf(const std::string& tab) const {
  if (!table_) return Json::array();
  const GameRecord& g = GAME();
  data::BarrAsk ask{.isPlayer = g.isPlayer, .isHost = g.isHost, .isDuel = g.mode == "pvf", .state = params.state, .tag = tab};
  if (params.state != "lobby") {
    SessionGame& engine = roomEngine();
    // Only the standings of pa and pb depend on the phase; without a mode they are asked for
    // "next_round".
    const std::string phase = params.mode.value_or("next_round");
    if (g.p1) ask.standing = engine.getGameSituration(g.p1->uid);
    if (g.pa) ask.paStanding = engine.getGameSituration(g.pa->uid, phase);
    if (g.pb) ask.pbStanding = engine.getGameSituration(g.pb->uid, phase);
  }
  const Json* list = table_->list(ask);
  return list ? *list : Json::array();
}

// Order matters here: activateTab at the end needs the table, the tab groups, the pointer and the
// grid to exist already.
void BarrPanel::build() {
  table_ = std::make_shared<data::Barr>();
  const GameRecord& g = GAME();
  role = g.isPlayer ? "player" : g.isHost ? "host" : "audience";
  tabIds.clear();
  // A player gets no "left" tab. With both p1 and p2 present a player sees mid and right, while a
  // host or the audience sees left, mid and right. "mid" is there in either case, so the list
  // cannot be empty.
  if (g.isPlayer) {
    tabIds.push_back("mid");
    if (g.p2) tabIds.push_back("right");
  } else {
    if (g.p1) tabIds.push_back("left");
    tabIds.push_back("mid");
    if (g.p2) tabIds.push_back("right");
  }

  // The scene owns the buttons and the buttons own these callbacks, so a strong pointer would make
  // a cycle that keeps the panel alive.
  std::weak_ptr<Scene> weak = self();
  // Wraps a method as a callback that does nothing once the panel is gone.
  auto with = [weak](void (BarrPanel::*fn)()) {
    return [weak, fn] {
      if (auto s = std::static_pointer_cast<BarrPanel>(weak.lock())) ((*s).*fn)();
    };
  };
  // A tap outside follows the same two steps as Back: out of typing first, then out of the panel.
  backdrop = dialog::backdrop([weak] {
    auto s = std::static_pointer_cast<BarrPanel>(weak.lock());
    if (!s || s->lifecycle != SceneDef::shown) return;
    if (s->typing) s->stopTyping();
    else s->close();
  });
  insert(backdrop);

  panel = std::make_shared<eng::Group>();
  panel->setId("dialog");
  insert(panel);
  panelBg = std::make_shared<eng::Rect>(kWidth, kHeight);
  panelBg->setId("bg");
  fillGradient(*panelBg, "blue_2", "tb");
  // stopTyping returns at once when nobody is typing, so a tap on the bare panel while choosing is
  // simply absorbed.
  onTapOf(*panelBg, with(&BarrPanel::stopTyping));
  panel->insert(panelBg);

  title = LABEL({.text = _("發言"), .fontSize = 18.0, .set = {.y = -130, .id = "title", .parent = panel.get()}});

  tabs = std::make_shared<eng::Group>();
  tabs->setId("tabs");
  tabs->setPosition(0, kTabsY);
  panel->insert(tabs);
  buildTabs();

  grid = std::make_shared<eng::Group>();
  grid->setId("grid");
  grid->setPosition(0, kGridY);
  panel->insert(grid);

  input = std::make_shared<eng::Group>();
  input->setId("input");
  input->setPosition(0, kInputY);
  panel->insert(input);
  auto face = std::make_shared<eng::RoundedRect>(kFieldWidth + 10, kFieldHeight + 4, 6);
  face->setId("face");
  face->setFillColor({1, 1, 1, 0.9});
  input->insert(face);
  placeholder = LABEL({.text = _("輸入文字"), .fontSize = 14.0, .color = ColorValue{0.5, 0.5, 0.55},
                       .set = {.id = "placeholder", .parent = input.get()}});
  onTapOf(*input, with(&BarrPanel::startTyping));

  btnCancel = button("btnCancel", _("取消"), with(&BarrPanel::close));
  btnCancel->setPosition(0, kButtonsY);
  panel->insert(btnCancel);

  typingGroup = std::make_shared<eng::Group>();
  typingGroup->setId("typing");
  typingGroup->setAlpha(0);
  typingGroup->setVisible(false);
  panel->insert(typingGroup);
  counter = LABEL({.text = "0/" + std::to_string(params.limit), .fontSize = 12.0,
                   .set = {.x = kFieldWidth / 2 - 12, .y = kInputY - 28, .id = "counter", .parent = typingGroup.get()}});
  auto quit = button("btnQuit", _("取消"), with(&BarrPanel::stopTyping));
  quit->setPosition(-60, kButtonsY);
  typingGroup->insert(quit);
  auto send = button("btnSend", _("送出"), with(&BarrPanel::sendTyped));
  send->setPosition(60, kButtonsY);
  typingGroup->insert(send);

  // Only a player's tag from the opener counts, and only if that tab was built. A player with the
  // tag "right" but no p2 starts on "mid", as does any other role.
  const bool player = role == "player";
  std::string first = "mid";
  if (player) {
    for (const std::string& id : tabIds)
      if (id == params.tag) first = id;
  }
  // Cleared so that activateTab does not take the first tab for one already active and return
  // before filling the grid.
  activeTabId.clear();
  activateTab(first, false);
}

// The tabs share the bar equally around its centre. Two tabs are 140 wide with centres at -70 and
// 70; three are about 93.3 wide with centres at about -93.3, 0 and 93.3.
void BarrPanel::buildTabs() {
  const double w = kTabBarWidth / static_cast<double>(tabIds.size());
  const GameRecord& g = GAME();
  std::weak_ptr<Scene> weak = self();
  for (std::size_t i = 0; i < tabIds.size(); ++i) {
    const std::string id = tabIds[i];
    auto tab = std::make_shared<eng::Group>();
    tab->setId(id);
    tab->setPosition(-kTabBarWidth / 2 + w * (static_cast<double>(i) + 0.5), 0);
    tabs->insert(tab);
    tabById[id] = tab;
    // The face has to be the first child of its tab, because activateTab fetches it as child(1),
    // counting from one.
    auto face = std::make_shared<eng::RoundedRect>(w - 4, 28, 6);
    face->setId("face");
    face->setFillColor(kTabOff);
    tab->insert(face);
    const std::string text = id == "left" ? nameOf(g.p1) : id == "right" ? nameOf(g.p2) : _("大家");
    auto label = LABEL({.text = text, .fontSize = 13.0, .set = {.id = "label", .parent = tab.get()}});
    fitWidth(*label, w - 12);
    // A bar of one tab takes the touch and does nothing.
    onTapOf(*tab, [weak, id] {
      auto s = std::static_pointer_cast<BarrPanel>(weak.lock());
      if (!s || s->tabIds.size() < 2 || s->typing) return;
      s->activateTab(id, true);
    });
  }
  pointer = std::make_shared<eng::Rect>(w - 20, 3);
  pointer->setId("pointer");
  pointer->setFillColor(kTabOn);
  // The faces end at 14, so the pointer lies just below them. Its x is set later by activateTab.
  pointer->setPosition(0, 17);
  tabs->insert(pointer);
}

// An unknown id is ignored. For the tab already active only the colour and the stacking are
// renewed; the pointer and the grid stay as they are.
void BarrPanel::activateTab(const std::string& id, bool animate) {
  const auto it = tabById.find(id);
  if (it == tabById.end()) return;
  const std::shared_ptr<eng::Group> tab = it->second;
  if (auto face = std::dynamic_pointer_cast<eng::RoundedRect>(tab->child(1))) face->setFillColor(kTabOn);
  // This changes the order of the children in `tabs`, which is why a tab is looked up through
  // tabById and not by its position in the group.
  tabs->toFront(tab.get());
  if (activeTabId == id) return;
  // sendBarr reads this too: it decides whose name is put in front of the line.
  activeTabId = id;
  if (animate) transition(pointer, {.x = tab->x(), .time = 200, .easing = eng::easing::outQuad});
  else pointer->setX(tab->x());
  for (const std::string& other : tabIds) {
    if (other == id) continue;
    if (auto face = std::dynamic_pointer_cast<eng::RoundedRect>(tabById[other]->child(1))) face->setFillColor(kTabOff);
  }
  buildGrid(phrasesOf(id), animate);
}

// Replaces the grid's content. Removing child(1) moves the next one into its place, so the loop
// empties the group. A list that is not an array leaves the grid empty.
void BarrPanel::buildGrid(const Json& list, bool animate) {
  while (grid->childCount() > 0) grid->child(1)->removeSelf();
  const std::size_t n = list.is_array() ? list.size() : 0;
  const std::size_t rows = (n + 1) / 2;
  std::weak_ptr<Scene> weak = self();
  for (std::size_t i = 0; i < n; ++i) {
    const Json entry = list[i];
    const std::string text = entry.is_array() && !entry.empty() && entry[0].is_string() ? entry[0].get<std::string>()
                             : entry.is_string()                                        ? entry.get<std::string>()
                                                                                        : "";
    const double x = i % 2 == 0 ? -70 : 70;
    // Centres the rows on the grid. Five phrases give three rows at -40, 0 and 40, and the fifth
    // stands alone on the left at 40.
    const double y = (static_cast<double>(i / 2) - (static_cast<double>(rows) - 1) / 2) * kRowGap;
    // The button keeps a copy of the whole entry, so the bubble style in its second place reaches
    // sendBarr along with the text.
    auto b = ROUND_BUTTON({.onRelease =
                               [weak, entry](eng::TouchEvent&) {
                                 auto s = std::static_pointer_cast<BarrPanel>(weak.lock());
                                 if (!s || s->lifecycle != SceneDef::shown) return;
                                 s->sendBarr(entry);
                                 s->hide();
                               },
                           .width = 134,
                           .height = 32,
                           .text = text,
                           .fontSize = 12.0,
                           .bg = ColorValue{1, 1, 1, 0.2},
                           .bgPress = ColorValue{0, 0, 0, 0.35},
                           .set = {.x = x, .y = y, .id = "phrase" + std::to_string(i + 1), .parent = grid.get()}});
    if (b->label) fitWidth(*b->label, 126);
    // Buttons pop up only after a tap on a tab. On the first build they appear with the fade of
    // the whole panel.
    if (animate) {
      b->setScale(0.1, 0.1);
      b->setAlpha(0.1);
      transition(b, {.alpha = 1, .xScale = 1, .yScale = 1, .time = kPopMs, .easing = eng::easing::outBack});
    }
  }
}

// Takes the text and style apart. A style inside the entry wins over the `bubble` argument, and a
// null one leaves the argument in force.
void BarrPanel::sendBarr(const Json& entry, const Json& bubble) {
  std::string text;
  Json style = bubble;
  if (entry.is_array()) {
    if (!entry.empty() && entry[0].is_string()) text = entry[0].get<std::string>();
    if (entry.size() > 1 && !entry[1].is_null()) style = entry[1];
  } else if (entry.is_string()) {
    text = entry.get<std::string>();
  }
  // Cleaning comes before cutting, so removed characters do not use up the limit. The addressee's
  // quoted name is added after this cut: with a limit of 30, a full line to a player with a
  // three-letter name grows to 35 characters, and the sender's name then goes in front.
  text = eng::utf8::sub(cleanBarrText(text), 1, params.limit);
  const GameRecord& g = GAME();
  if (activeTabId == "left" && g.p1) text = "\"" + g.p1->name + "\"" + text;
  else if (activeTabId == "right" && g.p2) text = "\"" + g.p2->name + "\"" + text;
  const Json user = roomUser();
  const Json name = user.value("name", Json(""));
  BarrOptions o{.msg = (name.is_string() ? name.get<std::string>() : "") + ": " + text, .user = user, .limit = params.limit};
  if (!style.is_null()) o.fields["bubble"] = style;
  roomBarr(std::move(o));
}

// The step runs in a task, so it may use WAIT. The task shares ownership of the lock and of the
// panel while the step runs.
void BarrPanel::runSwitch(std::function<void(BarrPanel&)> step) {
  std::weak_ptr<Scene> weak = self();
  // Ends an unfinished switch the other way. If typing is left within the 250 ms of opening, the
  // opening step never reaches its focus call.
  CANCEL(switch_);
  // Locked at once; the count goes back when the task ends or unwinds (a panel removed meanwhile).
  auto lock = std::make_shared<ScreenLock>(holdScreenLock());
  switch_ = SYNC(
      [weak, step = std::move(step), lock] {
        auto s = std::static_pointer_cast<BarrPanel>(weak.lock());
        if (s) step(*s);
        lock->release();
      },
      "dialog.barr:switch");
}

void BarrPanel::startTyping() {
  if (typing || lifecycle != SceneDef::shown) return;
  // Set before the task starts, so a second tap on the input cannot start another switch.
  typing = true;
  runSwitch([](BarrPanel& s) {
    for (const eng::DisplayPtr& o : {eng::DisplayPtr(s.tabs), eng::DisplayPtr(s.grid), eng::DisplayPtr(s.title), s.btnCancel})
      s.transition(o, {.alpha = 0, .time = 100});
    s.typingGroup->setVisible(true);
    s.transition(s.typingGroup, {.alpha = 1, .time = 100});
    s.placeholder->setVisible(false);
    s.counter->setText("0/" + std::to_string(s.params.limit));
    const double top = kHeight / 2 - kTypingHeight;
    // Shrinks the background towards its lower edge. The top becomes 150 - 110 = 40 and the centre
    // (40 + 150) / 2 = 95, so it spans 40 to 150 and still holds the counter, the input and the
    // buttons.
    s.transition(s.panelBg, {.y = (top + kHeight / 2) / 2, .height = kTypingHeight, .time = 250});
    if (!s.field) {
      s.field = std::make_shared<eng::TextField>(eng::TextEntryOptions{
          .w = kFieldWidth, .h = kFieldHeight, .font = getFont(), .size = std::floor(kFieldHeight * 0.5),
          .placeholder = _("輸入文字")});
      s.field->setId("field");
      std::weak_ptr<Scene> weak = s.self();
      s.field->addListener("editing", [weak](eng::Event&) {
        if (auto p = std::static_pointer_cast<BarrPanel>(weak.lock())) p->onEditing();
        return false;
      });
      s.field->addListener("submitted", [weak](eng::Event&) {
        if (auto p = std::static_pointer_cast<BarrPanel>(weak.lock())) p->sendTyped();
        return true;
      });
      s.input->insert(s.field);
    }
    s.field->setVisible(true);
    // The field gets focus only when the background has finished shrinking.
    WAIT(250);
    s.field->focus();
  });
}

// Undoes startTyping. The typed text is dropped with the field, so the next start begins with an
// empty one.
void BarrPanel::stopTyping() {
  if (!typing || lifecycle != SceneDef::shown) return;
  typing = false;
  runSwitch([](BarrPanel& s) {
    s.removeField();
    s.placeholder->setVisible(true);
    for (const eng::DisplayPtr& o : {eng::DisplayPtr(s.tabs), eng::DisplayPtr(s.grid), eng::DisplayPtr(s.title), s.btnCancel})
      s.transition(o, {.alpha = 1, .time = 100});
    // The group is hidden only after its fade, and the callback holds it weakly so as not to keep
    // it alive.
    s.transition(s.typingGroup, {.alpha = 0, .time = 100, .onComplete = [t = std::weak_ptr<eng::Group>(s.typingGroup)] {
                                   if (auto g = t.lock()) g->setVisible(false);
                                 }});
    s.transition(s.panelBg, {.y = 0, .height = kHeight, .time = 250});
    WAIT(250);
  });
}

// Length is counted in characters, not bytes. The counter reads the field again after a cut, so
// text pasted over a limit of 30 shows 30/30.
void BarrPanel::onEditing() {
  if (!field) return;
  const std::string text = field->text();
  if (eng::utf8::length(text) > static_cast<std::size_t>(params.limit)) field->setText(eng::utf8::sub(text, 1, params.limit));
  counter->setText(std::to_string(eng::utf8::length(field->text())) + "/" + std::to_string(params.limit));
}

// Serves both the send button and the field's submit event. An empty field keeps the user in
// typing mode. Since removeField clears `field`, a second call stops at the first check.
void BarrPanel::sendTyped() {
  if (!typing || !field || lifecycle != SceneDef::shown) return;
  const std::string text = field->text();
  if (eng::utf8::length(text) == 0) return;
  sendBarr(Json(text));
  removeField();
  hide();
}

// May be called at any time, with or without a field. Focus is given up before the object is
// removed.
void BarrPanel::removeField() {
  if (!field) return;
  field->blur();
  field->remove();
  field = nullptr;
}

void BarrPanel::close() {
  // While typing this does nothing, so the faded btnCancel, which lies between the two typing
  // buttons, cannot close the panel.
  if (typing || lifecycle != SceneDef::shown) return;
  playSound("click_2");
  hide();
}

ScenePtr makeBarr() {
  auto s = storyboard().newScene<BarrPanel>();
  return s;
}

}  // namespace morvane::dialog
