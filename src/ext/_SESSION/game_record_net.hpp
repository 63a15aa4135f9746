// What the room layer `_NET` takes from the session: the player's user id (`_USER.uid`), the
// session's device id as the room service's credential (`_SESSION.did`) and the current match record
// (`_GAME`) behind `NetMatch`.
#pragma once

#include <memory>
#include <string_view>

#include "lib/_NET.hpp"
#include "src/ext/_SESSION/game_record.hpp"

namespace morvane {

// `_NET`'s fields of a match record, as they travel in the room: seats {`uid`, `fbid`, `name`,
// `avatar`}, answer lists of [code, tick] with null holes, marks, rematch flags and `banUserList`.
// `mode` and the seats are only read here: the match engine and the room services write them.
class GameRecordNet : public NetMatch {
 public:
  explicit GameRecordNet(std::shared_ptr<GameRecord> record = nullptr) : record(std::move(record)) {}
  Json get(std::string_view field) const override;
  // A value of the wrong type leaves the field as it was.
  void set(std::string_view field, Json value) override;

  std::shared_ptr<GameRecord> record;
};

// Installs on `net` and its wrapper the player's user id, the credential and the match record, each
// read from the session's globals when used (none of them yet: "", "" and no record). The session's
// `load` calls it when `_NET` is loaded.
void bindRoomLayer(Net& net);

}  // namespace morvane
