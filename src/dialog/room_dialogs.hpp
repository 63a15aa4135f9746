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

// The code a pending deep link carries: the leading digits (at most six) after one of the two
// prefixes ("morvane01live://?iid=", or "morvane01live://" + `inviteHost` + "/?iid="); none for
// another link or one without leading digits.
std::optional<std::string> deepLinkCode(const std::string& link, const std::string& inviteHost);
// The host part of a link base ("https://host:port/path" gives "host:port"); "" when it has none.
std::string linkHost(const std::string& base);

}  // namespace morvane::dialog
