// The dialogs that lead into and shape the online rooms: the speak panel "dialog.barr", the live
// menu "dialog.liveMenu", the room settings "dialog.liveConfig", join by code "dialog.joinRoom" and
// the friend invite form "dialog.invite". Each is an overlay destroyed when hidden.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lib/base.hpp"
#include "lib/storyboardEx.hpp"

namespace morvane::dialog {

ScenePtr makeLiveMenu();
ScenePtr makeLiveConfig();
ScenePtr makeJoinRoom();
ScenePtr makeInvite();

// Registers the five under "src.dialog.<name>" (harmless again).
void registerRoomDialogs();

// The announcements of a rule change, one per changed value, each beginning "比賽規則已改變, ":
// seconds, rounds, then who may join. `before` and `after` hold `round`, `time`, `privacy`.
std::vector<std::string> ruleNotices(const Json& before, const Json& after);

// Applies the host's rule change {old, new} to the match record and the room: `old` defaults to
// the record's rule; `time`, `round`, `privacy`, `music` and `room` of `new` are copied into it (a
// new room also brings that room's record from the room table, the "tutor" room for an unknown
// code); the room's `rule` property becomes {round, time, privacy} of the changed rule. Returns
// {old, new} for the scene's announcement, or null when `new` is not a record.
Json applyRuleChange(const Json& change);

// The code a pending deep link carries: the leading digits (at most six) after one of the two
// prefixes ("morvane01live://?iid=", or "morvane01live://" + `inviteHost` + "/?iid="); none for
// another link or one without leading digits.
std::optional<std::string> deepLinkCode(const std::string& link, const std::string& inviteHost);
// The host part of a link base ("https://host:port/path" gives "host:port"); "" when it has none.
std::string linkHost(const std::string& base);

}  // namespace morvane::dialog
