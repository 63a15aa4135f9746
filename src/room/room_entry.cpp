/*
 * Supplies what the match scene needs on entry: a canned match for test builds, a checked music
 * name, and plain JSON for portraits and emitters.
 */
#include "src/room/room_entry.hpp"

#include "lib/_APP.hpp"
#include "lib/ui/_EMITTER.hpp"
#include "lib/ui_core.hpp"
#include "src/_R.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/room/room.hpp"

namespace morvane {

// An unset test flag counts as false.
bool cannedMatchAllowed() { return APP().test.value_or(false) && !APP().isProductionUrl(APP().url.api); }

void setUpCannedMatch() {
  USER().data().flag["firstPlay"] = 1;
  SessionGame& engine = SESSION().match();
  GameOptions options;
  options.mode = "pve";
  options.stage = std::string("new_york");
  options.quest = 1;
  options.booster = Booster{.ans = 1, .score = 1, .time = 1};
  engine.initGame(options);
  GameRecord& g = engine.game();
  // The list holds copies of the seat pointers, so the replays land on the record's own seats; an
  // empty seat is skipped.
  for (const auto& seat : {g.p1, g.p2})
    if (seat) seat->replay = engine.createReplay(*seat, "all_correct");
  g.weather = "rain";
}

std::string roomMusic(const std::optional<std::string>& name) {
  return name && isManifestMusic(*name) ? *name : "play_2";
}

Json seatJson(const PlayerRecord& seat) {
  Json j{{"uid", seat.uid}, {"name", seat.name}, {"avatar", seat.avatar}};
  // The key is left out, not sent empty, when the seat has no fbid.
  if (!seat.fbid.empty()) j["fbid"] = seat.fbid;
  return j;
}

void addRoomEmitter(eng::Group& parent, const match::RoomScreen::EmitterSpec& spec) {
  Json particles = Json::array();
  for (const auto& p : spec.particles) {
    Json one = {{"name", p.type}, {"rate", p.rate}};
    // A duration of zero or less is left out, so the emitter gets no "duration" key.
    if (p.durationMs > 0) one["duration"] = p.durationMs;
    particles.push_back(one);
  }
  EMITTER(EmitterOptions{.name = spec.name, .particle = particles, .loop = false, .autoStart = false,
                         .set = {.id = spec.name, .parent = &parent}});
}

}  // namespace morvane
