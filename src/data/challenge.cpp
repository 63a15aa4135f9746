/*
 * Reads the daily task templates from JSON into a plain list, outside the data set store.
 */
#include "src/data/challenge.hpp"

#include "lib/_DS.hpp"
#include "src/data/data_rows.hpp"

namespace morvane::data {

std::vector<TaskTemplate> challengesFromJson(const Json& rows) {
  std::vector<TaskTemplate> templates;
  // Keeps the rows' order; a row without goals gets hard 2 and easy 1.
  for (const Json& r : rows)
    templates.push_back({textOf(r, "title"), textOf(r, "desc"), static_cast<int>(numberOf(r, "hard", 2)),
                         static_cast<int>(numberOf(r, "easy", 1)), textOf(r, "s")});
  return templates;
}

std::vector<TaskTemplate> loadChallenges() { return challengesFromJson(readDataFile("src/data/challenge.json")); }

}  // namespace morvane::data
