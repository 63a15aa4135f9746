/*
 * Gathers the register functions of the shared widget modules behind one call, so that a caller
 * need not know the single modules; a module missing from this list has to be registered elsewhere
 * before `_UI` can load it.
 */
#include "src/ui/commonWidgets.hpp"

#include "src/ui/barr.hpp"
#include "src/ui/chat.hpp"
#include "src/ui/chatBubble.hpp"
#include "src/ui/dialogNavigator.hpp"
#include "src/ui/fullscreenDialog.hpp"
#include "src/ui/iapList.hpp"
#include "src/ui/itemLabel.hpp"
#include "src/ui/loading.hpp"
#include "src/ui/picture.hpp"
#include "src/ui/smallGemCoin.hpp"

namespace morvane {

void registerCommonWidgets() {
  registerPictureModule();
  registerLoadingModule();
  registerFullscreenDialogModule();
  registerDialogNavigatorModule();
  registerBarrModule();
  registerChatModule();
  registerChatBubbleModule();
  registerItemLabelModule();
  registerSmallGemCoinModule();
  registerIapListModule();
}

}  // namespace morvane
