/*
 * Keeps lists of integer ids by kind in one JSON object and carries that object to and from a
 * file. After a reset the built-in kinds have empty lists, and a load lays the file's lists over
 * them. Adding and asking work on memory alone, so a new mark reaches the file only through save.
 */
#include "src/ext/_BADGE.hpp"

#include <algorithm>
#include <cmath>

#include "lib/fileSystem.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

namespace {

constexpr const char* kFile = "badge.es";
constexpr const char* kKinds[] = {"item", "skill", "avatar", "collection"};

// The whole-number ids of a saved list; anything else in it is left out.
Json idsOf(const Json& list) {
  // [3, 4.0, 4.5, "6"] keeps 3 and 4: a float must be whole and below 2 to the 31st in size.
  Json ids = Json::array();
  for (const Json& v : list)
    if (v.is_number_integer() || (v.is_number_float() && std::floor(v.get<double>()) == v.get<double>() &&
                                  std::fabs(v.get<double>()) < 2147483648.0))
      ids.push_back(numberJson(v.get<double>()));
  return ids;
}

}  // namespace

void BadgeStore::reset() {
  data_ = Json::object();
  for (const char* kind : kKinds) data_[kind] = Json::array();
}

void BadgeStore::reset(const std::string& kind) { data_[kind] = Json::array(); }

void BadgeStore::load() {
  reset();
  const Json saved = fileLayer().loadData(kFile, nullptr, "doc", true, false);
  if (!saved.is_object()) return;
  // Other kinds found in the file are kept too; a value that is not a list is passed over.
  for (auto it = saved.begin(); it != saved.end(); ++it)
    if (it.value().is_array()) data_[it.key()] = idsOf(it.value());
}

bool BadgeStore::save() const { return fileLayer().saveData(kFile, data_, "doc", true, false); }

void BadgeStore::add(const std::string& kind, int id) {
  if (has(kind, id)) return;
  Json& list = data_[kind];
  // Indexing a new kind creates a null, which must become a list before the push.
  if (!list.is_array()) list = Json::array();
  list.push_back(id);
}

bool BadgeStore::has(const std::string& kind, int id) const {
  const auto it = data_.find(kind);
  return it != data_.end() && std::find(it->begin(), it->end(), Json(id)) != it->end();
}

int BadgeStore::count(const std::string& kind) const {
  const auto it = data_.find(kind);
  return it != data_.end() ? static_cast<int>(it->size()) : 0;
}

BadgeStore& loadBadge() {
  ModuleLoad loading;
  return declareGlobal("_BADGE", std::make_shared<BadgeStore>());
}

BadgeStore& BADGE() { return singleton<BadgeStore>("_BADGE"); }

}  // namespace morvane
