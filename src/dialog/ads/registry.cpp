#include "src/dialog/dialogs.hpp"
#include "src/ext/ads/adapters.hpp"

namespace morvane::ads {

void registerDialogs() { dialog::registerPurchaseDialogs(); }

}  // namespace morvane::ads
