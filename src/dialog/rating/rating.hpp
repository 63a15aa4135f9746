// The rating funnel: "dialog.rating.rating_1" asks whether the game is fun, "rating_2" takes one to
// five stars, "rating_3" a written suggestion. Five stars lead to the store page, three or four are
// thanked, a dull game or one or two stars ask for a suggestion; every answer but a cancel is sent
// to the game server. The first two are bands like the confirmation whose backdrop takes touches and
// does nothing; the back key does nothing in all three.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display/shapes.hpp"
#include "lib/storyboardEx.hpp"
#include "src/dialog/band_dialog.hpp"
#include "src/dialog/message.hpp"

namespace morvane::dialog {

// Options of the fun question and the stars (a typed record, then the `data` keys over it).
struct RatingOptions {
  std::string title = "";
  std::optional<std::string> msg = {};
  std::string desc = "";
  IconOption icon = {};
  std::string btnTextYes = "", btnTextNo = "";
  DialogCallback onComplete = {};
  std::string bg = "skies", bgDir = "tb_lr";
};

// The longest suggestion sent, in characters.
inline constexpr long long kSuggestionChars = 127;

// Sends {star, recommand} to "rating/index.php" of the API base; the reply is not read and a
// failure is not reported.
void sendRating(double star, const std::string& recommand);

// What the fun question and the stars share: the band, its two buttons, whether one has answered.
struct RatingBand {
  BandParts parts;
  RatingOptions opt;
  bool answered = false;
};
// A question dialog: `defaults` under the options given, the band built like the confirmation's,
// then `decorate` adds to it; `yes` and `no` run once, for the first button pressed.
ScenePtr makeRatingBand(RatingOptions defaults, std::function<void(Scene&, RatingBand&)> decorate,
                        std::function<void(Scene&, RatingBand&)> yes, std::function<void(Scene&, RatingBand&)> no);

ScenePtr makeRating1();
ScenePtr makeRating2();
ScenePtr makeRating3();

}  // namespace morvane::dialog
