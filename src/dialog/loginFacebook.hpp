// The typed options of the overlay "dialog.loginFacebook" (`SceneParams.options`): the callbacks it
// calls with itself. The switch `shouldCheckSyncData` and the results (`event`, `syncBy`, `fbData`,
// `userdata`) travel in the dialog's `opt.data`.
#pragma once

#include <functional>

#include "lib/storyboardEx.hpp"

namespace morvane::dialog {

struct LoginFacebookOptions {
  std::function<void(Scene&)> onBefore = {};            // at the start of the entry
  std::function<void(Scene&)> onSuccess = {};           // a sign-in or link that needed no choice
  std::function<void(Scene&)> onError = {};             // an error, "確認" or "取消"
  std::function<void(Scene&)> onRecoverySuccess = {};   // the cloud record was restored
  std::function<void(Scene&)> onOverwriteSuccess = {};  // the device's record went over the cloud one
};

}  // namespace morvane::dialog
