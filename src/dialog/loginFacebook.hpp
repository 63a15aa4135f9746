// The typed options of the overlay "dialog.loginFacebook" (`SceneParams.options`): the callbacks it
// calls with itself. The switch `shouldCheckSyncData` and the results (`event`, `syncBy`, `fbData`,
// `userdata`) travel in the dialog's `opt.data`.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "lib/storyboardEx.hpp"

namespace morvane {
class User;
}

namespace morvane::dialog {

struct LoginFacebookOptions {
  std::function<void(Scene&)> onBefore = {};            // at the start of the entry
  std::function<void(Scene&)> onSuccess = {};           // a sign-in or link that needed no choice
  std::function<void(Scene&)> onError = {};             // an error, "確認" or "取消"
  std::function<void(Scene&)> onRecoverySuccess = {};   // the cloud record was restored
  std::function<void(Scene&)> onOverwriteSuccess = {};  // the device's record went over the cloud one
};

// What a record shows on its card of the choice, and what the comparison reads.
struct SyncSide {
  double plays = 0, wins = 0, stage = 0, quest = 0, exp = 0, gem = 0, coin = 0, lv = 0;
  std::string avatar, name, fbid, uid;
};
// The cloud record (packed: `stat` a list in the order of the statistic definitions, `coin` and
// `exp` texts) and the device's record, read the same way.
SyncSide cloudSide(const Json& packed, User& user);
SyncSide deviceSide(const User& user);
// The names of the compared fields that differ ("fbid" among them when the social ids differ);
// `uid` is never one.
std::vector<std::string> syncDifferences(const SyncSide& device, const SyncSide& cloud);

// Registers "src.dialog.loginFacebook".
void registerLoginFacebookDialog();

}  // namespace morvane::dialog
