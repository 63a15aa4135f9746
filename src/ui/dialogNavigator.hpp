// "ui.dialogNavigator": the tab bar at the foot of the shop, knowledge, item and safe dialogs
// ("商店", "知識", "道具", "保險箱"; the last three once their tutorials are done) that replaces the
// owning dialog by another. Hidden when only the shop tab is there. Each tab carries the id of its
// value ("shop", "skillList", "itemList", "safeList"); the item and knowledge tabs show the count of
// new entries as a badge (`badge`).
#pragma once

#include <memory>
#include <string>

#include "engine/display/group.hpp"
#include "lib/ui/_TAB.hpp"

namespace morvane {

class DialogNavigator : public eng::Group {
 public:
  static constexpr double kWidth = 260, kButtonsHeight = 33, kY = 146, kSwitchMs = 350;

  std::shared_ptr<Tab> tab;

  // The badges of the item and knowledge tabs from the new-entry counts.
  void updateBadge();
  // A tap on the tab of `value` (the tab bar's release).
  void release(const Json& value, const Json& activeValue);
};

// Makes "src.ui.dialogNavigator" loadable by `_UI`; option `value`, the tab shown as active.
void registerDialogNavigatorModule();

}  // namespace morvane
