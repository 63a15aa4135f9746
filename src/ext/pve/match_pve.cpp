// The stage-mode matchmaking plug-in of `dialog.match`: reserves the player on the server, plays a
// short simulated search, fetches the questions and the recorded opponent, takes the entry fee, the
// boosters and the ticket, books the loss of an abandoned match and hands over to the versus splash.
#include <string>

#include "lib/cowork.hpp"
#include "lib/helpers.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ext/_USER/user_server.hpp"
#include "src/ext/match/match_screens.hpp"
#include "src/ext/pve/pve.hpp"

namespace morvane::pve {

namespace {

using match::MatchDialogScreen;

std::string questType(const GameRecord& g) { return g.quest ? g.quest->type : std::string(); }

// The stage code in upper case with each "_" as a blank.
std::string stageTitle(const std::string& code) {
  std::string out = code;
  for (char& c : out) c = c == '_' ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

void execMatch(MatchDialogScreen& dialog) {
  logText("[match_pve] exec_match");
  GameRecord& g = GAME();
  const std::string type = questType(g);
  dialog.showMsg(type == "boss" ? "正在準備比賽" : "正在搜尋對手");
  dialog.bg().radar().start();
  dialog.bg().showCancelButton("取消");
  WAIT(1000);

  User& user = USER();
  const HttpEvent locked = lockUserRecord(user);
  if (locked.isError || locked.isFailed) return dialog.showError(locked.errorMsg + "，" + locked.errorTitle);

  WAIT(type == "player" ? dice(500, 2000) : dice(100, 500));

  const std::shared_ptr<GameRecord> fetched = SESSION().getQuiz();
  GameRecord& game = fetched ? *fetched : GAME();
  if (game.isError) return dialog.showError(game.errorMsg + "，" + game.errorTitle);

  // From here to the save nothing waits: the fee and the pre-booked loss reach the disk in the frame
  // in which they are taken, marked unsynced, so killing the app cannot erase them.
  dialog.showMsg("比賽即將開始");
  dialog.refuseCancel();
  dialog.bg().hideCancelButton();
  playMusic(game.rule.music.value_or(""));

  // An entrance ticket waives the fee: the match is played at no bet, so nothing is charged, booked
  // or staked in coins.
  if (game.ticket != 0) {
    user.call("paid", Json::array({"item#ticket=1"}));
    game.rule.bet = 0;
  }
  user.call("paid", Json::array({Json{{"coin", numberJson(game.rule.bet)}}}));
  const std::pair<int, const char*> boosters[] = {
      {game.booster.ans, "booster_ans"}, {game.booster.score, "booster_score"}, {game.booster.time, "booster_time"}};
  for (const auto& [on, code] : boosters)
    if (on == 1) user.call("paid", Json::array({std::string("item#") + code + "=1"}));
  UserAttrs& attrs = user.data().attrs;
  if (!attrs.table("bossLog") || !attrs.table("bossLog")->is_array()) attrs.set("bossLog", Json::array());
  attrs.set("game", SESSION().match().getReplayFinalResult("p2", game.rule, game.quiz).toJson());
  user.save();

  dialog.showVs();
}

}  // namespace

void installMatchPve() {
  registerModule("src.ext.pve.match_pve", [] {
    return std::any(std::function<void(MatchDialogScreen&)>([](MatchDialogScreen& dialog) {
      dialog.setHook("onMatchOpening", [&dialog] {
        CMD().clear();
        const GameRecord& g = GAME();
        if (g.stage) dialog.bg().showTitle(stageTitle(g.stage->code), "");
      });
      dialog.setHook("onMatchCancel", [] {});
      dialog.setHook("onMatchError", [] {});
      dialog.setHandler("exec_match", [&dialog](CommandTarget&, Command&, double) { execMatch(dialog); });
    }));
  });
}

}  // namespace morvane::pve
