// "dialog.lottery": the prize reveal. It shows what the player has just been given (the opener
// granted it already): the drops fall one after another into rows of three, the best one gets the
// spotlight and its description, then every collection series the drops completed is announced.
// Opening it also grants the collection achievements the player's piece count has reached, and
// saves the player record once.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lib/base.hpp"
#include "lib/display.hpp"
#include "lib/storyboardEx.hpp"

namespace morvane {
class DS;
class User;
class GameService;
}  // namespace morvane

namespace morvane::dialog {

// One drop as the reveal shows it.
struct LotteryDrop {
  Json info;                  // the display record: the data row's fields with type, code, amount,
                              // rarity (1 to 5), isNew, isShow
  std::string caption;        // name, " x" + amount when above 1 (coins: also " x1")
  double score = 0;           // for the best drop
  std::string badge;          // the slanted badge over the caption; empty: none
  int badgeRarity = 1;        // its colour
  bool consolation = false;   // the red "安慰獎"
  double x = 0, y = 0;        // its place in the field
  int turn = 0;               // -1 anticlockwise (left column), 1 clockwise (right), 0 none
  double bounce = 4;          // the bounce height factor, 4 to 8

  double amount() const;
  int rarity() const;
  const std::string& type() const;
  bool isNew() const;
  bool isShow() const;
};

struct LotteryPlan {
  std::vector<LotteryDrop> drops;
  int best = -1;           // index of the best drop; -1 when there is none
  double fieldScale = 1;   // the whole field shrinks when more than two rows stand in it
};

// Cell distances of the field: columns and rows.
inline constexpr double kLotteryColumn = 100, kLotteryRow = 130;

// The display records of `drop` (a resource text, one record or a list of them): entries of empty
// type left out, rarity 1 where none, isNew from checkNew of `_USER` where it is not already true.
Json lotteryRecords(User& user, const Json& drop);
// Captions, scores, badges, the best drop and the places of the records.
LotteryPlan planLottery(const Json& records);
// The description panel's text of a drop; `footer` is set where the kind of drop has one.
std::string lotteryDescription(const Json& info, std::string& footer);
// The data sets: the player record's, else the global "_DS".
DS& lotteryDataSets();
// The tag and the colour name of a rarity (1 to 5) from the loot table.
std::pair<std::string, std::string> rarityLook(int rarity);
// The colour of a rarity's glow and badge, from its colour name.
ColorValue rarityColor(int rarity);

// The collection achievements the player's piece count has reached: each whose flag is still 0 is
// unlocked through the game service; its flag is set only when the service is connected at that
// moment, so that a later opening tries again. Returns the keys unlocked now.
std::vector<std::string> grantCollectionAchievements(User& user, GameService* gs);

ScenePtr makeLottery();
void registerLotteryDialog();

}  // namespace morvane::dialog

