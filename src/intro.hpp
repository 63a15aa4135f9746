// The scene "intro": where a device without a signed-in account gets one, through the social
// network, by restoring the account the server holds for the device, or as a new guest. The account
// the server answers with is merged into the session and the player record, uploaded and saved.
#pragma once

#include <optional>

#include "lib/base.hpp"
#include "lib/result.hpp"
#include "lib/storyboardEx.hpp"

namespace morvane {

// The merge of an account the server answered with (`serverData`: `uid`, `did` and optionally
// `userdata`, the packed record as JSON text) and of the social profile's fields, then the upload and
// the saves. Inside a task. On any failure the session fields and the player record are as before.
ResultRecord syncAllData(const Json& serverData, const std::optional<Json>& profileFields = std::nullopt);

// Makes "src.intro" loadable.
void registerIntroScene();

}  // namespace morvane
