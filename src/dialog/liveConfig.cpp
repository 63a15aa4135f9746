// "dialog.liveConfig": the host's room settings. Rounds, seconds per question, who may join and the
// question set, each a button that opens a picker; every way out confirms. Confirming announces a
// new question set to the room and hands a changed rule to the scene underneath.
#include "lib/_DS.hpp"
#include "lib/_NET.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/dialog/options.hpp"
#include "src/dialog/panel.hpp"
#include "src/dialog/room_dialogs.hpp"
#include "src/dialog/room_ports.hpp"
#include "src/ext/_LIVE_CONFIG.hpp"
#include "src/ext/_SESSION/game_record.hpp"

namespace morvane::dialog {

namespace {

struct Row {
  const char* key;    // the field of `old` and `new`
  const char* label;  // "回合:"
  const char* first;  // the button's text before a value is found in the list
};
// The order sets the place in the two-by-two grid that `build` lays out: round and time on top,
// privacy and quizset below. Each key is also a key of `old`, `now`, `lists` and `buttons`, so a
// rename has to reach the key lists in `confirm` and `build` as well.
constexpr Row kRows[] = {{"round", "回合:", "5 回合"}, {"time", "時間:", "5秒"}, {"privacy", "參賽:", "任何人"},
                         {"quizset", "題庫:", "Morvane題庫"}};

// Values are numbers for round and time and strings for privacy, the same kinds the rule fields
// are compared with. Rounds run from 3 to 7, both included. Another key gives an empty array;
// `build` gets the question sets from the config instead.
Json choiceList(const std::string& key) {
  Json list = Json::array();
  if (key == "round") {
    for (int n = 3; n <= 7; ++n) list.push_back(Json{{"text", _F("%d 回合", n)}, {"value", n}});
  } else if (key == "time") {
    for (int s : {5, 8, 10}) list.push_back(Json{{"text", _F("%d 秒", s)}, {"value", s}});
  } else if (key == "privacy") {
    list.push_back(Json{{"text", _("任何人")}, {"value", "public"}});
    list.push_back(Json{{"text", _("好友")}, {"value", "friends"}});
  }
  return list;
}

// The result points into `list`, so the list must outlive it and stay unchanged while it is used;
// callers pass the lists kept in ConfigState. The first match wins, and null means that no entry
// has the value.
const Json* entryOf(const Json& list, const Json& value) {
  for (const Json& e : list)
    if (e.value("value", Json()) == value) return &e;
  return nullptr;
}

// `old` is the snapshot taken when the dialog is built and `now` is the working copy. Picking an
// option writes to `now` and to the button's text; `confirm` then compares the two to decide what
// to announce, save and pass on.
struct ConfigState {
  Json old = Json::object(), now = Json::object();
  std::map<std::string, Json> lists;
  std::map<std::string, std::shared_ptr<RoundButton>> buttons;
  std::shared_ptr<eng::Rect> bg;
  std::shared_ptr<eng::Group> panel;
  bool confirmed = false;
};

void confirm(Scene& s, ConfigState& st) {
  // The backdrop, the button and the back key all lead here, so the flag makes the first one count
  // and the rest do nothing. A press before the scene is shown returns without setting the flag,
  // and a later one still works.
  if (st.confirmed || s.lifecycle != SceneDef::shown) return;
  st.confirmed = true;
  playSound("click_2");
  s.hide();
  if (st.now["quizset"] != st.old["quizset"]) {
    // The set's name is looked up by its id; an id that is not in the list gives an announcement
    // with an empty name.
    const Json* set = entryOf(st.lists["quizset"], st.now["quizset"]);
    const Json name = set ? set->value("text", Json("")) : Json("");
    BarrOptions o{.msg = _F("變更題庫為%s", name.is_string() ? name.get<std::string>() : std::string()), .user = roomUser()};
    o.fields["bubble"] = "burst";
    roomBarr(std::move(o));
  }
  bool ruleChanged = false;
  for (const char* key : {"round", "time", "privacy"}) ruleChanged |= st.now[key] != st.old[key];
  // A new question set alone ends here: it has been announced, and it is not among the rule fields
  // handled below.
  if (!ruleChanged) return;
  LiveConfig& config = LIVE_CONFIG();
  // Time and round go into the stored config, and a value that is not a number leaves the stored
  // one as it was. Privacy travels in the change record alone.
  if (st.now["time"].is_number()) config.time = st.now["time"].get<double>();
  if (st.now["round"].is_number()) config.round = st.now["round"].get<double>();
  config.save();
  Json change{{"old", Json::object()}, {"new", Json::object()}};
  // All three fields are sent, changed or not, and the reader compares the halves. With time going
  // from 5 to 10 and round staying at 5, `ruleNotices` makes one line, for the time.
  for (const char* key : {"round", "time", "privacy"}) {
    change["old"][key] = st.old[key];
    change["new"][key] = st.now[key];
  }
  // When the main scene is missing or does not implement RuleTarget, the change is not handed on,
  // but the config has been saved by then.
  if (auto target = std::dynamic_pointer_cast<RuleTarget>(storyboard().getScene("#main"))) target->setRule(change);
}

void openRow(ConfigState& st, const std::string& key, std::weak_ptr<ConfigState> held) {
  playSound("click_3");
  // Used by both kinds of picker. It holds the state weakly, because a picker can call back after
  // this dialog has gone; the option is then ignored.
  auto apply = [held, key](const Json& option) {
    auto state = held.lock();
    if (!state) return;
    state->now[key] = option.value("value", Json());
    if (auto b = state->buttons[key]) b->setText(option.value("text", Json("")).is_string() ? option["text"].get<std::string>() : "");
  };
  // Question sets have a dialog of their own, which gets the same callback, so the row updates in
  // the same way.
  if (key == "quizset") return LIVE_CONFIG().showQuizsetDialog(apply);
  // The picker gets its own copy of the list, so what it does to a row does not reach `st.lists`,
  // which `confirm` and `build` search.
  PickerOptions options{.list = std::make_shared<Json>(st.lists[key]),
                        .value = st.now[key],
                        .onSelected = [apply](Scene& picker, Json& row) {
                          apply(row);
                          picker.hide();
                        }};
  storyboard().showOverlay("dialog.options", SceneParams{.options = std::move(options)});
}

void build(Scene& s, ConfigState& st, std::weak_ptr<ConfigState> held) {
  const GameRecord& g = GAME();
  LiveConfig& config = LIVE_CONFIG();
  // The lists must be filled before the rows are made, since each caption is found by looking up
  // the current value in its list.
  for (const char* key : {"round", "time", "privacy"}) st.lists[key] = choiceList(key);
  st.lists["quizset"] = config.getQuizsetOptionList();
  // The starting rule comes from the running match, not from the stored config; an unset privacy
  // counts as "public". The question set is the config's active one.
  st.old = Json{{"round", g.rule.round}, {"time", g.rule.time}, {"privacy", g.rule.privacy.value_or("public")},
                {"quizset", config.getActiveQsid()}};
  st.now = st.old;

  std::weak_ptr<Scene> weak = s.self();
  auto doConfirm = [weak, held] {
    auto scene = weak.lock();
    auto state = held.lock();
    if (scene && state) confirm(*scene, *state);
  };
  st.bg = backdrop(doConfirm);
  st.bg->setAlpha(0);
  s.insert(st.bg);
  st.panel = std::make_shared<eng::Group>();
  st.panel->setId("dialog");
  st.panel->setAlpha(0);
  s.insert(st.panel);
  auto face = band(190, "blue_2", "tb");
  face->setId("bg");
  st.panel->insert(face);
  LABEL({.text = _("設定比賽"), .fontSize = 18.0, .set = {.y = -70, .id = "title", .parent = st.panel.get()}});
  for (std::size_t i = 0; i < std::size(kRows); ++i) {
    const Row& row = kRows[i];
    const std::string key = row.key;
    // Even rows go left and odd rows right, two to a line: rows 0 to 3 land at (-75,-30),
    // (75,-30), (-75,15) and (75,15). The label is then moved 50 left and the button 18 right,
    // which puts row 0 at -125 and -57.
    const double x = i % 2 == 0 ? -75 : 75, y = i < 2 ? -30 : 15;
    LABEL({.text = _(row.label), .fontSize = 13.0, .set = {.x = x - 50, .y = y, .id = key + "Label", .parent = st.panel.get()}});
    const Json* current = entryOf(st.lists[key], st.now[key]);
    const Json text = current ? current->value("text", Json()) : Json();
    auto b = ROUND_BUTTON({.onRelease =
                               [held, key](eng::TouchEvent&) {
                                 if (auto state = held.lock()) openRow(*state, key, held);
                               },
                           .width = 86,
                           .height = 30,
                           .text = text.is_string() ? text.get<std::string>() : _(row.first),
                           .fontSize = 13.0,
                           .bg = ColorValue{1, 1, 1, 0.2},
                           .set = {.x = x + 18, .y = y, .id = key, .parent = st.panel.get()}});
    if (b->label) fitWidth(*b->label, 80);
    st.buttons[key] = b;
  }
  auto yes = button("btnYes", _("確認"), doConfirm);
  yes->setPosition(0, 65);
  st.panel->insert(yes);
}

}  // namespace

ScenePtr makeLiveConfig() {
  ScenePtr scene = storyboard().newScene();
  scene->isAutoRemove = true;
  for (const char* s : {"click_2", "click_3"}) declareSound(s);
  auto st = std::make_shared<ConfigState>();
  // The state keeps the backdrop and the buttons, whose callbacks need the state. A strong pointer
  // there would close a cycle and neither would be freed, so they get this weak one; the scene's
  // handlers hold the strong one.
  std::weak_ptr<ConfigState> held = st;
  scene->on("beforeEnter", [st, held](Scene& s) { build(s, *st, held); });
  scene->on("onEnter", [st](Scene& s) {
    s.transition(st->bg, {.alpha = 0.6, .time = 300, .easing = eng::easing::outQuad});
    s.transition(st->panel, {.alpha = 1, .time = 300, .easing = eng::easing::outQuad});
    WAIT(300);
  });
  scene->on("onExit", [st](Scene& s) {
    s.transition(st->panel, {.alpha = 0, .time = 200, .easing = eng::easing::inQuad});
    s.transition(st->bg, {.alpha = 0, .time = 350, .easing = eng::easing::inQuad});
    // As long as the slower of the two fades, so the backdrop is gone before the exit ends.
    WAIT(350);
  });
  // The back key confirms like the other ways out: picked values are kept, not discarded. It is
  // consumed even when `confirm` ignores the press.
  scene->on("onAndroidBack", [st](Scene& s) {
    confirm(s, *st);
    return true;
  });
  return scene;
}

// Builds one line per changed rule, in the order time, round, privacy. A key missing from `before`
// is compared with null, so it counts as changed: an empty `before` and {"time": 10} give the line
// for 10 seconds. A key missing from `after` gives nothing.
std::vector<std::string> ruleNotices(const Json& before, const Json& after) {
  std::vector<std::string> out;
  if (!after.is_object()) return out;
  const Json old = before.is_object() ? before : Json::object();
  const std::string head = _("比賽規則已改變, ");
  const auto changed = [&](const char* key) { return after.contains(key) && after[key] != old.value(key, Json()); };
  if (changed("time"))
    if (const auto t = toNumber(after["time"])) out.push_back(head + _F("%d秒內回答", static_cast<int>(*t)));
  if (changed("round"))
    if (const auto r = toNumber(after["round"])) out.push_back(head + _F("共%d回合", static_cast<int>(*r)));
  if (changed("privacy"))
    out.push_back(head + (after["privacy"] == "public" ? _("任何人皆可參加") : _("限定好友參加")));
  return out;
}

// Merges the `new` half of a change into the running match and returns both halves, or null when
// there is no `new` object, in which case nothing is touched.
Json applyRuleChange(const Json& change) {
  GameRecord& g = GAME();
  const Json fresh = change.is_object() ? change.value("new", Json()) : Json();
  if (!fresh.is_object()) return nullptr;
  // Reads the rule at the moment of the call: before the merge it gives the old values, after it
  // the new ones. Both uses below depend on that.
  const auto current = [&g] {
    Json r{{"round", g.rule.round}, {"time", g.rule.time}};
    if (g.rule.privacy) r["privacy"] = *g.rule.privacy;
    return r;
  };
  Json old = change.value("old", Json());
  // A sender may leave out `old`; it is then taken from the match, which has to happen before the
  // merge or it would equal the new rule.
  if (!old.is_object()) old = current();
  Json patch = Json::object();
  // Just these keys reach the rule. Others in `fresh` are not merged, though they are still in the
  // returned `new`.
  for (const char* k : {"time", "round", "privacy", "music", "room"})
    if (fresh.contains(k)) patch[k] = fresh[k];
  g.rule.merge(patch);
  if (fresh.contains("room") && fresh["room"].is_string())
    if (const auto ds = globals().isDeclared("_DS") ? findGlobal<DS>("_DS") : nullptr) {
      RowPtr row = ds->find("room", fresh["room"].get<std::string>());
      // An unknown room falls back to the "tutor" row; if that is missing too, the match keeps the
      // room it had.
      if (!row) row = ds->find("room", "tutor");
      if (row) g.room = row->toJson();
    }
  // Sends the merged rule, so the room gets round, time and privacy in full even when one of them
  // changed. Music and room are not part of it.
  if (globals().peek("_NET")) NET().setRoomInfo(Json{{"rule", current()}});
  return Json{{"old", old}, {"new", fresh}};
}

}  // namespace morvane::dialog
