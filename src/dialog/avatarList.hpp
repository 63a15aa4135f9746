// "dialog.avatarList", the wardrobe: every avatar of the player record in a grid of four, where an
// owned one is worn and one for sale opens its purchase "dialog.avatar" (its option value is an
// AvatarOffer with the cell). Wearing hands the code to the profile ("dialog.profile") through
// HasSetAvatar (src/dialog/profile.hpp).
#pragma once

#include <memory>
#include <string>

#include "lib/storyboardEx.hpp"
#include "src/data/avatar.hpp"
#include "src/dialog/cellGrid.hpp"
#include "src/dialog/profile.hpp"
#include "src/ext/_UTIL.hpp"

namespace morvane {
class FullscreenDialog;
}

namespace morvane::dialog {

class AvatarListScene : public Scene, public HasFullscreenDialog {
 public:
  using Scene::Scene;
  HasResourceUpdate* fullscreenDialog() override;

  // The border of the cell's status: the for-sale border for `sale`, else the plain one.
  void updateItemStatus(GridCell& cell);
  // Fills the scroll view anew from `avatarList` (sorted by id).
  void buildScrollView();

  std::shared_ptr<FullscreenDialog> chrome;
  std::shared_ptr<eng::Group> dialog;  // holds `scrollView`
  std::shared_ptr<ScrollView> scrollView;
};

// The option value of "dialog.avatar".
struct AvatarOffer {
  std::weak_ptr<GridCell> cell;
};

// What a press of "購買" did, decided in one step.
struct AvatarPurchase {
  enum class Kind { bought, shortage, refused } kind = Kind::refused;
  Json shortage = nullptr;  // the check's result, for a shortage
};
// Checks the price and, when it is covered, pays it and grants the gifts in one all-or-nothing
// change of the record, raises `chatlv` for chat-level gifts, makes the avatar owned, saves and
// starts the upload. Only an avatar for sale with a price can be bought; a gift that cannot be
// resolved refuses the purchase with nothing paid.
AvatarPurchase buyAvatar(const std::shared_ptr<data::AvatarRecord>& row);

ScenePtr makeAvatarList();
ScenePtr makeAvatar();

// Registers "src.dialog.avatarList" and "src.dialog.avatar".
void registerAvatarDialogs();

}  // namespace morvane::dialog
