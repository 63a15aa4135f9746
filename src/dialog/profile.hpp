// "dialog.profile": the player's own record as a full-screen dialog titled "履歷": the picture and
// the buttons to the wardrobe, the album, the settings and the achievements on the left, the
// statistics and the ability hexagon on the right, the worn avatar's figure in the middle.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/storyboardEx.hpp"
#include "src/dialog/systemDialogs.hpp"
#include "src/ext/_UTIL.hpp"

namespace morvane {
class User;
class FullscreenDialog;
class RadarChart;
}  // namespace morvane

namespace morvane::dialog {

// What the wardrobe calls on the open profile after the player wears an avatar.
class HasSetAvatar {
 public:
  virtual ~HasSetAvatar() = default;
  // The avatar of `code`, or of the worn one without a code; an unknown code shows the fall-back.
  virtual void setAvatar(const std::optional<std::string>& code = std::nullopt) = 0;
};

// One statistics line: its id, its caption and the text of its value.
struct ProfileLine {
  std::string id, caption, value;
};
// The lines of the statistics column for the record, in order ("超能力:" only with the flag `sp`).
std::vector<ProfileLine> profileLines(User& user);
// The hexagon's values: `correct` − `wrong` of the first six categories in `c1` order, at least 1.
std::array<double, 6> profileAbility(const User& user);
// The avatar code shown for `code`: itself when the avatar data set has it, else "help" when the set
// has that row, else "user_1".
std::string profileAvatarCode(const std::string& code);

// Registers "src.dialog.profile".
void registerProfileDialog();

}  // namespace morvane::dialog
