// `_BADGE`: the new-entry marks. Per kind ("item", "skill", "avatar", "collection") the ids of the
// rows the user gained and has not looked at yet, each once, in the order they were marked. Saved
// enciphered in "badge.es", without a backup twin.
#pragma once

#include <string>

#include "lib/base.hpp"

namespace morvane {

class BadgeStore {
 public:
  BadgeStore() { reset(); }

  // Every kind's marks, or one kind's (the kind is created when missing).
  void reset();
  void reset(const std::string& kind);
  // Resets, then lays the saved kinds over the empty lists; an unreadable file leaves them empty.
  void load();
  bool save() const;  // whether the file was written

  // Marks the id unless it is marked already.
  void add(const std::string& kind, int id);
  bool has(const std::string& kind, int id) const;
  int count(const std::string& kind) const;

  // Kind to its list of ids.
  const Json& data() const { return data_; }

 private:
  Json data_;
};

// Declares the global "_BADGE" with an empty store and gives it.
BadgeStore& loadBadge();
// The global "_BADGE"; raises when it was not loaded.
BadgeStore& BADGE();

}  // namespace morvane
