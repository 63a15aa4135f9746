// The friend list service: which of the player's social friends play the game and how far they are
// (asked of the game server for the ids the social network client gives), kept in memory and in an
// enciphered file for a few minutes; and a weekly snapshot of that list, kept until the next Monday,
// against which the friend list screen shows how far each friend has moved.
//
// It declares no global: users reach it through the module table (FRIENDLIST()).
#pragma once

#include <optional>
#include <string>

#include "lib/httpEx.hpp"
#include "lib/result.hpp"

namespace morvane {

// A failure of getFriendListRemote, or its new list.
struct FriendListRemote : ResultRecord {
  std::string module{};             // on failure: "facebook" or "server"
  std::string permission{};         // social failures about a permission
  std::optional<HttpEvent> event{}; // server failures: the slot's event
  Json list = nullptr;              // on success: the normalised rows
};

class FriendList {
 public:
  // Rows of friends who play, the player's own row among them (see normalise).
  Json friendList = nullptr;     // null: none in memory
  double lastFriendListTime = 0; // wall-clock second of that list; 0 = none
  Json rankList = nullptr;       // the weekly snapshot
  double lastRankListTime = 0;

  // From memory or "server_friends_2.es" while fresh; nothing otherwise. With `cachedOnly` the
  // file's list whatever its age, as saved.
  std::optional<Json> getFriendList(bool cachedOnly = false);
  // Inside a task: asks the social network client for the friend ids, then the game server for
  // their rows.
  FriendListRemote getFriendListRemote();
  // The snapshot of the current week (taken from `current` at the first call of the week).
  std::optional<Json> getRankList(const std::optional<Json>& current);
  // Drops both lists from memory and deletes their files and the social client's id file.
  void clearCache();
  void updateFriendListWithUser();

  // Every row in place: numbers that arrive as texts become numbers, `fbid` a text, `collection` 0
  // when absent, the player's own row from the local record, `win_rate` computed. Rows that are not
  // records are dropped.
  void normalise(Json& list) const;

  static bool sortByStage(const Json& a, const Json& b);
  static bool sortByLv(const Json& a, const Json& b);
  static bool sortByCollection(const Json& a, const Json& b);

 private:
  void refreshOwnRow(Json& list) const;
};

// The wall-clock time of this week's Monday at 00:00 local time (the latest Monday at or before
// now), moved by `weeks` × 7 days on the calendar.
double get_week_monday_tm(int weeks = 0);

// The service, loaded once per run through the module table ("src.ext._FRIENDLIST").
FriendList& FRIENDLIST();

}  // namespace morvane
