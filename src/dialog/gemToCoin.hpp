// "dialog.gemToCoin" and "dialog.exchange": gems for coins. The first is opened by the gem table's
// coin offer (`content`, its `amount` the coins per gem) and exchanges one gem, or a batch picked in
// "dialog.options"; the second exchanges the fixed number of gems its caller names ({exchange {gem
// = -n}}). Both check the gems first (the shortage dialog for what is missing), pay and add in one
// step under a screen lock, allow one exchange per showing, save and upload without waiting.
#pragma once

#include <vector>

#include "engine/display/group.hpp"
#include "lib/base.hpp"
#include "lib/storyboardEx.hpp"
#include "src/dialog/item.hpp"  // kMaxBatchChoices: one limit for every batch picker

namespace morvane {
class User;
}

namespace morvane::dialog {

inline constexpr double kDefaultCoinsPerGem = 500;

// The coins one gem buys by the offer record `content`: its `amount` when a whole 1-500, else 500.
double coinsPerGem(const Json& content);
// The batch sizes for `gems` gems, in order: 2..u, then u + 1..10 when t >= 1, then 10 × (2..t)
// (u = gems mod 10, t = gems / 10 rounded down); at most kMaxBatchChoices of them.
std::vector<int> batchChoices(double gems);
// The picker's rows: "連換 n 個寶石" worth n, each a little more opaque, then "取消" worth 0.
Json batchChoiceRows(double gems);

// Exchanging `n` gems at `rate` coins each in one step: the check, the payment, one addition of
// n × rate coins, the record saved and uploaded.
struct GemExchange {
  enum class Kind { invalid, shortage, exchanged } kind = Kind::invalid;
  double coins = 0;
};
GemExchange exchangeGems(User& user, double n, double rate);

// The band's middle line: the gem picture marked "x<gems>", the arrow and the coin picture marked
// "x<coins>" (ids "gem", "arrow", "coin", "gemAmount", "coinAmount"), in `parent` at height `y`.
struct ExchangePictures {
  eng::DisplayPtr gem, coin;
  double y = 0;
};
ExchangePictures addExchangePictures(eng::Group& parent, double gems, double coins, double y);

ScenePtr makeGemToCoin();
ScenePtr makeExchange();

// Registers "src.dialog.gemList", "src.dialog.ancoinList", "src.dialog.gemToCoin" and
// "src.dialog.exchange".
void registerExchangeDialogs();

}  // namespace morvane::dialog
