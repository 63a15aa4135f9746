// The results scene's own commands (chat, bullet comments, kick, a player or the host leaving, rule
// changes) and the host's rule change. The rematch, prize and game start are the plug-ins'.
#include "lib/_CMD.hpp"
#include "lib/_NET.hpp"
#include "lib/i18n.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/dialog/room_dialogs.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/fin/fin.hpp"
#include "src/ui/fin/parts.hpp"

namespace morvane {

namespace {

// Reads a string field of a command. A field that is missing or holds another type gives "", which
// the handlers below treat as "not sent", so a malformed command does not throw.
std::string text(const Json& data, const char* key) {
  const auto it = data.find(key);
  return it != data.end() && it->is_string() ? it->get<std::string>() : "";
}

const Json kBurst = "burst";

}  // namespace

void ResultsScene::installHandlers() {
  // The answer goes further only when match::keepsFirstRoundAnswer accepts it for the current
  // record; otherwise it ends here.
  setHandler("exec_answer", [](CommandTarget&, Command& c, double) {
    if (match::keepsFirstRoundAnswer(GAME(), c)) CommandQueue::pass(c);
  });
  setHandler("exec_match", [](CommandTarget&, Command& c, double) { CommandQueue::pass(c); });
  // Empty bodies: when these three arrive, nothing on the results scene changes.
  for (const char* quiet : {"exec_user_enter_game", "exec_giveup", "exec_hit"})
    setHandler(quiet, [](CommandTarget&, Command&, double) {});

  // The sender is matched by uid against p1, then p2; a chat from someone else shows nothing. In
  // "pve" mode p1's own messages are also kept in the record under pveChat["fin"], in arrival
  // order and already cleaned.
  setHandler("exec_chat", [this](CommandTarget&, Command& c, double) {
    GameRecord& g = GAME();
    const std::string from = text(c.data, "uid"), msg = finPeerText(text(c.data, "msg"));
    if (from.empty()) return;
    if (g.p1 && from == g.p1->uid) {
      if (g.mode == "pve") {
        // Both containers are made on first use. The type checks matter because indexing or
        // pushing into a JSON value of another type throws.
        if (!g.pveChat.is_object()) g.pveChat = Json::object();
        if (!g.pveChat["fin"].is_array()) g.pveChat["fin"] = Json::array();
        g.pveChat["fin"].push_back(msg);
      }
      chatBubble("p1").show(msg, false);
    } else if (g.p2 && from == g.p2->uid) {
      chatBubble("p2").show(msg, g.isBossBattle || g.isTutor);
    }
  });

  setHandler("exec_barr", [this](CommandTarget&, Command& c, double) {
    const GameRecord& g = GAME();
    const std::string from = text(c.data, "uid");
    // Only an entry that is present and true silences the sender. exec_kick_by_host sets these
    // entries, so a kicked uid's later comments are dropped here.
    if (auto it = g.banUserList.find(from); it != g.banUserList.end() && it->second) return;
    Json message = c.data;
    message.erase("action");
    message["msg"] = finPeerText(text(c.data, "msg"));
    // The name is cleaned only if sent, so a message without one does not gain an empty name.
    if (message.contains("name")) message["name"] = finPeerText(text(c.data, "name"));
    barr().addMessage(message);
  });

  setHandler("exec_kick_by_host", [this](CommandTarget&, Command& c, double) {
    GameRecord& g = GAME();
    const std::string who = text(c.data, "who");
    if (who.empty()) return;
    // Recorded before the check for the local user, so the ban holds on the devices that stay in
    // the room too.
    g.banUserList[who] = true;
    // A player goes by p1's uid, a spectator by the record's uid. The test below also compares
    // g.uid, which covers a record where the two differ.
    const std::string own = g.p1 && g.isPlayer ? g.p1->uid : g.uid;
    if (who == own || who == g.uid) {
      if (Session* s = findSession(); s && g.iid) s->banInviteList[*g.iid] = true;
      storyboard().showOverlay("dialog.alert", SceneParams{.data = Json{{"icon", Json{{"texture", "img/head/sad.png"}, {"wh", 32}}},
                                                                         {"title", "你被踢出比賽了"},
                                                                         {"desc", "無法再加入同一場比賽"}}});
      // Leaves after the alert is up and returns, so the kicked user does not also get the notice
      // meant for the others.
      leaveGame();
      return;
    }
    barr().add(_F("%s 已經被踢出比賽", finPeerText(text(c.data, "name"))), "0", kBurst);
  });

  setHandler("exec_user_exit_game", [this](CommandTarget&, Command& c, double) {
    const GameRecord& g = GAME();
    const std::string role = text(c.data, "role");
    if (role == "host") return barr().add(_("主持人已離開比賽"), "0", kBurst);
    if (role != "pa" && role != "pb") return;
    SessionGame* engine = finMatchEngine();
    // Maps the room seat to the side on this screen. Without a match engine, pa is taken as p1 and
    // pb as p2.
    const std::string side = engine ? engine->getLocalRole(role) : (role == "pa" ? "p1" : "p2");
    chatBubble(side).show(_("已離開"), true);
    if (g.mode == "pvf" || g.mode == "live") {
      const auto& seat = role == "pa" ? g.pa : g.pb;
      std::string name = text(c.data, "name");
      // A command without a name falls back on the name stored for that seat.
      if (name.empty() && seat) name = seat->name;
      barr().add(_F("\"%s\"已離開比賽", finPeerText(name)), "0", kBurst);
    }
  });

  setHandler("exec_rule_changed", [this](CommandTarget&, Command& c, double) {
    ruleChanged(c.data.value("old", Json::object()), c.data.value("new", Json::object()));
  });
}

// Only announces the change. exec_rule_changed comes straight here, while setRule applies the
// change first.
void ResultsScene::ruleChanged(const Json& oldRule, const Json& newRule) {
  for (const std::string& line : dialog::ruleNotices(oldRule, newRule)) barr().add(line, "0", kBurst);
}

// A result that is not an object means there is no old and new rule to compare, so no lines are
// shown.
void ResultsScene::setRule(const Json& change) {
  const Json applied = dialog::applyRuleChange(change);
  if (applied.is_object()) ruleChanged(applied["old"], applied["new"]);
}

}  // namespace morvane
