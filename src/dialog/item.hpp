// "dialog.item": one item of the bag over a band, with "取消", the confirm button ("兌換" or "使用")
// and, for gold, pearls and small lucky bags, "連續" with the batch choices. Confirming acts on the
// item by its effect's action. Its option record is the bag's ItemCellRef; gems and ancient coins are
// sent on to their tables, whoever opens it.
#pragma once

#include <string>
#include <vector>

#include "lib/base.hpp"
#include "lib/storyboardEx.hpp"
#include "src/data/item.hpp"

namespace morvane::dialog {

// The most batch choices a picker lists; the smallest are kept.
inline constexpr int kMaxBatchChoices = 100;

// One batch choice: k items at once, and its line.
struct BatchChoice {
  int k = 0;
  std::string text;
};
// The choices k = 2 up to the case's maximum (empty: no "連續"); `gemName` names what pearls give.
std::vector<BatchChoice> batchChoices(const data::ItemRecord& row, const std::string& gemName);

// What a confirm did, decided and carried out in one step: the check of what is held, the payment,
// the grant, the save and the upload (not awaited) all happen before it returns.
struct ItemUse {
  enum class Kind {
    none,       // no effect: the dialog just closes
    shortage,   // too few held; `price` is what is missing for the shortage dialog
    exchanged,  // `gift` (the gift × k) was granted
    opened,     // `drops` (all bags' drops in one list) were granted
    buffOn,     // the buff runs for the next matches
    buffBusy,   // a buff of that type still runs: nothing used
    filled,     // the superpower was refilled
    spFull,     // the superpower is full already: nothing used
    ancoin,     // the ancient-coin table is to open over the dialog
    booster,    // only a hint: boosters are used on the boss dialog
    ticket,     // only a hint: tickets are used on the boss dialog
    refused,    // an effect the game does not accept (unknown attribute or buff type): nothing used
  } kind = Kind::none;
  Json price = nullptr;
  Json gift = nullptr;
  Json drops = nullptr;
};
// `k` is 1 unless a batch was chosen; a k below 1 counts as 1.
ItemUse useItem(data::ItemRecord& row, int k);

// The confirm button's text: "兌換" for exchanges, else "使用".
std::string confirmText(const data::ItemRecord& row);

ScenePtr makeItem();

}  // namespace morvane::dialog
