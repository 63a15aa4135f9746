/*
 * Turns two lists of friend records, the current one and a snapshot, into ranked rows, and
 * resolves a stage number to a name. Both lists go through the same sort with the same order, so a
 * place in one can be compared with a place in the other. Neither input list is changed.
 */
#include "src/friendListRank.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "lib/_DS.hpp"
#include "lib/i18n.hpp"
#include "lib/vantleEx.hpp"
#include "src/data/stage.hpp"

namespace morvane {

namespace {

// An id stored as a number in one list can still match the same id stored as text in the other; a
// value of another type gives an empty id.
std::string fbidOf(const Json& row) {
  const auto it = row.find("fbid");
  if (it == row.end()) return "";
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number()) return numberToText(it->get<double>());
  return "";
}

// The list's records in the order, as pointers into the list (only the result is copied).
std::vector<const Json*> sortedRows(const Json& list, const FriendOrder& order) {
  std::vector<const Json*> rows;
  if (list.is_array()) {
    rows.reserve(list.size());
    for (const Json& row : list)
      if (row.is_object()) rows.push_back(&row);
  }
  // Stable, so records that tie under `order` keep their list order and still get different ranks.
  std::stable_sort(rows.begin(), rows.end(), [&order](const Json* a, const Json* b) { return order(*a, *b); });
  return rows;
}

}  // namespace

std::vector<Json> sortAndRank(const Json& current, const Json& snapshot, const FriendOrder& order,
                              const std::string& ownFbid) {
  std::vector<Json> rows;
  for (const Json* row : sortedRows(current, order)) rows.push_back(*row);
  const std::vector<const Json*> before = sortedRows(snapshot, order);
  const auto count = static_cast<double>(rows.size());
  // Each id's first place in the snapshot, looked up once per row.
  std::unordered_map<std::string, std::size_t> placeBefore;
  placeBefore.reserve(before.size());
  for (std::size_t i = 0; i < before.size(); ++i) placeBefore.try_emplace(fbidOf(*before[i]), i + 1);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double place = static_cast<double>(i + 1);
    const std::string fbid = fbidOf(rows[i]);
    // Place 5 before and 2 now gives 3, a rise; the own row, new at place 4 of 10, gets 6.
    double trend = 0;
    if (const auto was = placeBefore.find(fbid); was != placeBefore.end())
      trend = static_cast<double>(was->second) - place;
    else if (!fbid.empty() && fbid == ownFbid)
      trend = count - place;
    rows[i]["rank"] = place;
    rows[i]["trend"] = trend;
  }
  return rows;
}

std::string friendStageName(const Json& stage) {
  double n = stage.is_number() ? stage.get<double>() : 0;
  // floor(n) == n also holds for infinity, hence the separate finite test.
  if (!stage.is_number() || !std::isfinite(n) || std::floor(n) != n) return "";
  if (n < 2) n = 2;
  const Rows& rows = singleton<DS>("_DS").load("stage").data;
  // Tested before the cast, so the index stays within the table; a stage of 0 has become 2 and
  // reads index 1.
  if (n > static_cast<double>(rows.size())) return "";
  auto row = std::dynamic_pointer_cast<data::StageRecord>(rows[static_cast<std::size_t>(n) - 1]);
  return row ? _(row->name) : "";
}

}  // namespace morvane
