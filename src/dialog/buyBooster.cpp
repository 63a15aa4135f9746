// The booster purchase is the booster suggestion's pop-up in its selling form (src/dialog/boosterOffer).
#include "src/dialog/buyBooster.hpp"

#include "src/dialog/boosterOffer.hpp"

namespace morvane::dialog {

ScenePtr makeBuyBooster() { return makeBoosterOffer(false, true); }

}  // namespace morvane::dialog
