// The match scene's entry helpers: the canned stage match of test builds, the music check, peer
// texts, the seat record a portrait takes, and the scene's particle emitters.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/display/group.hpp"
#include "src/ext/match/match_screens.hpp"

namespace morvane {

// A test build (`_APP.test`) whose API base is not the production one.
bool cannedMatchAllowed();
// The canned stage match: first play, "new_york" quest 1, the three boosters, both sides replayed
// "all_correct", weather "rain".
void setUpCannedMatch();

Json seatJson(const PlayerRecord& seat);

// A named emitter in the scene, neither looping nor started (the widgets find it by name).
void addRoomEmitter(eng::Group& parent, const match::RoomScreen::EmitterSpec& spec);

}  // namespace morvane
