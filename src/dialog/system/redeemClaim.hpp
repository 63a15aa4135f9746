// Claims of the redeem service, shared by the redeem-code dialog and the notice inbox. A claim checks
// the whole content first, then asks the server to commit it, and only once the server has accepted
// the commit grants the gift or loads the restored record: an app that stops half way never keeps a
// gift whose code is still unclaimed.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/base.hpp"
#include "lib/result.hpp"

namespace morvane::dialog {

inline constexpr std::size_t kRedeemCodeChars = 127;

// The code as both requests carry it: trimmed of blanks and cut to its first 127 characters.
std::string redeemCode(const std::string& typed);

// The looked-up content (`getRedeem`); `result` holds the failure and its message.
struct RedeemLookup {
  ResultRecord result;
  Json content = Json::object();
};
// Inside a task: POST "redeem/" "prepare" for `code`.
RedeemLookup getRedeem(const std::string& code);

// The grantable entries of a gift: amounts above 0 in the content's order; nothing when the content
// is not an object, has no `redeem` record or names an item code the item table does not know.
std::optional<std::vector<std::pair<std::string, double>>> giftEntries(const Json& content);

// Inside a task: POST "redeem/" "commit"; true only for a reply that is neither an error nor a
// handled refusal.
bool commitRedeem(const std::string& code, const std::string& type);

struct ClaimResult {
  bool accepted = false;
  std::string message;  // the alert to show
};

// Inside a task: checks the gift, commits it and, once accepted, grants, saves and uploads it.
ClaimResult claimGift(const std::string& code, const Json& content);

// Inside a task: backs the current record up, checks the restore (its record and its bindings to the
// player and the device) and commits it. `invalidText` is the refusal of a bad record or a refused
// commit. An accepted restore is applied by applyRestore.
ClaimResult claimRestore(const std::string& code, const Json& content, const std::string& invalidText);
// Loads the restored record under the current uid, saves and uploads it and restarts softly.
void applyRestore(const Json& content);

// The content's `type`, "redeem" when it has none.
std::string contentType(const Json& content);
// A JSON text decoded to a record; nothing for anything else.
std::optional<Json> decodeContent(const Json& text);

}  // namespace morvane::dialog

namespace morvane::dialog {

// The notices of the player's inbox: the rows, or the message of the request's failure.
struct NoticeList {
  std::optional<std::string> error;
  Json rows = Json::array();  // empty unless `data.data` was a list
};
// Inside a task: POST "redeem/index_2.php" "list".
NoticeList listNotices();

}  // namespace morvane::dialog
