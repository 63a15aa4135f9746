/*
 * Ties the scene ids of the rewarded-video gift to the functions that build them, and registers
 * the purchase dialogs for their notice.
 */
#include "src/dialog/ads/scenes.hpp"
#include "src/dialog/dialogs.hpp"
#include "src/ext/ads/adapters.hpp"

namespace morvane::ads {

void registerDialogs() {
  dialog::registerPurchaseDialogs();  // the skip notice is "dialog.alert"
  registerSceneModule("src.dialog.ads.watchAds", dialog::makeWatchAds);
  registerSceneModule("src.dialog.ads.completedAds", dialog::makeCompletedAds);
  registerSceneModule("src.dialog.ads.fakeAds", dialog::makeFakeAds);
  // Unlike the others, this id has no `ads` part.
  registerSceneModule("src.dialog.loadAds", dialog::makeLoadAds);
}

}  // namespace morvane::ads
