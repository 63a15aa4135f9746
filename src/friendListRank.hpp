// The ranking of the friend list: the current rows sorted for a tab, each with its rank and its
// trend against the week's snapshot, and the value column's stage name.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "lib/base.hpp"

namespace morvane {

using FriendOrder = std::function<bool(const Json&, const Json&)>;

// Copies of the current rows sorted by `order`, each with "rank" (from 1) and "trend": its place in
// the sorted snapshot minus its current place (found by `fbid`); the own row (`ownFbid`) missing
// from the snapshot gets the number of rows minus its place, any other missing row 0. Entries that
// are not records are skipped.
std::vector<Json> sortAndRank(const Json& current, const Json& snapshot, const FriendOrder& order,
                              const std::string& ownFbid);

// The name of the stage record for a friend's `stage` (below 2 counts as 2); "" when the table has
// no record for it (beyond the table, not a whole number, not a number).
std::string friendStageName(const Json& stage);

}  // namespace morvane
