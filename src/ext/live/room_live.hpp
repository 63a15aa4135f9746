// The live mode's round plug-in of the match scene `room` ("src.ext.live.room_live"): every device
// plays each round the host starts on its own clock, shows the seats' answers hidden as they come,
// reveals them when the host calls it and follows the host's steps to the results. A round task keeps
// its own round number; the record's `roundNow` is the room's counter.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "src/ext/match/match_screens.hpp"
#include "src/ext/match/room_service.hpp"

namespace morvane::live {

// What the live plug-ins use beyond the screens: the room-service hooks (the match engine, the own
// uid, the player record's operations, the away limit) and the day's theme (its room and music).
struct LiveHooks {
  match::ServiceHooks base;
  std::function<std::pair<std::string, std::optional<std::string>>()> theme;  // room code, music
  // Settles a refereed match for the user (`fin` of the player record), when the results scene's
  // owner gave nothing; absent: nothing.
  std::function<void()> settle;
};

// The hooks of the current engine: those set with setLiveHooks, else the engine's live bindings
// (live.hpp) with the session's theme.
LiveHooks& liveHooks();
void setLiveHooks(LiveHooks hooks);
LiveHooks sessionLiveHooks();

// The plug-ins on a screen ("src.ext.live.room_live" and "src.ext.live.fin_live" by path, see
// registerLiveModules).
void installRoomLive(match::RoomScreen& room);
void installFinLive(match::FinScreen& fin);
// The lobby's start handlers: "prep", "game_start" and "prize_changed".
void installLobbyLive(match::WaitingRoomScreen& lobby);

}  // namespace morvane::live
