/*
 * Pairs scene module names with their factory functions, which are handed over uncalled, so
 * registering builds no dialog; the names are the dialogs' own with "src." in front.
 */
#include "src/dialog/systemDialogs.hpp"

#include "src/dialog/rating/rating.hpp"

namespace morvane::dialog {

void registerSystemDialogs() {
  registerSceneModule("src.dialog.nick", makeNick);
  registerSceneModule("src.dialog.system.password", makePassword);
  registerSceneModule("src.dialog.rating.rating_1", makeRating1);
  registerSceneModule("src.dialog.rating.rating_2", makeRating2);
  registerSceneModule("src.dialog.rating.rating_3", makeRating3);
  registerSceneModule("src.dialog.webView", makeWebView);
}

}  // namespace morvane::dialog
