// "dialog.joinRoom": a full-screen keypad for the match code a host or a friend gave, or the code
// of the deep link the app was opened with. A known code starts the matchmaking overlay for the
// room's mode.
#pragma once

#include <memory>
#include <string>

#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/text_entry.hpp"
#include "engine/display/tween.hpp"
#include "lib/cowork.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/_BITMAP_LABEL.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"

namespace morvane {
class FullscreenDialog;
class Spinner;
}  // namespace morvane

namespace morvane::dialog {

class JoinRoomScene : public Scene {
 public:
  static constexpr std::size_t kCodeMax = 6, kCodeMin = 4;
  static constexpr double kFadeMs = 100, kJoinFadeMs = 200, kLookupWaitMs = 1000;

  explicit JoinRoomScene(Storyboard& board);

  bool isHideNoAnimation = false;
  bool joining = false;

  std::shared_ptr<FullscreenDialog> chrome;
  std::shared_ptr<Spinner> loading;
  std::shared_ptr<eng::Group> panel, codeBox, keypad;
  std::shared_ptr<Label> placeholder;
  std::shared_ptr<BitmapLabel> lblNo;
  std::shared_ptr<RoundButton> btnJoin;
  std::shared_ptr<eng::Rect> strip;  // swallows presses while the code is short
  // Takes a keyboard's digits into the code box (transparent; the label shows the code).
  std::shared_ptr<eng::TextField> keys;

  // Puts a code (cut to six characters) on the label and updates the join button.
  void showInviteId(const std::string& text);
  // Runs the join; an `iid` in the record takes the place of the typed code.
  void onJoin(const Json& event = nullptr);
  void showError(const std::string& message);
  std::string getRoomCode() const;
  // The chrome, the code box and the keypad (once, as the dialog is made).
  void build();

 protected:
  void onFinalize() override;

 private:
  void buildKeypad();
  void join(const std::string& code);
  void takeDeepLink();
  eng::TweenHandle joinFade_;
  TaskRef task_;
};

}  // namespace morvane::dialog
