// The widgets of the waiting rooms (the live lobby and the duel box): the side tabs
// ("ui.lobby.btnTrapezoid", "ui.box.btnTrapezoid"), the button layer ("ui.lobby.buttons",
// "ui.box.buttons"), the seats ("ui.lobby.picture", "ui.box.picture") and the online-user counter
// ("ui.lobby.onlineUser"). Each pair is one widget with a `kind`; the box's look and rules differ in
// the places noted. The layers, seats and counter unload their module when destroyed, so the next
// waiting room builds them afresh; the side tabs stay loaded.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/display/group.hpp"
#include "engine/display/tween.hpp"
#include "lib/base.hpp"
#include "lib/ui/_BASE_BUTTON.hpp"
#include "lib/ui/_BITMAP_LABEL.hpp"
#include "lib/ui/_LABEL.hpp"

namespace morvane {

class PictureFrame;

enum class WaitingRoomKind { lobby, box };

// What a seat's taps call on the scene that holds it.
class SeatOwner {
 public:
  virtual ~SeatOwner() = default;
  virtual void speak() = 0;
  virtual void kick(const std::string& uid, const std::string& name) = 0;
};

// A trapezoid tab at a screen edge: "離開" on the left, "發言" ("right" style) on the right.
class SideTab : public eng::Group {
 public:
  static constexpr double kWidth = 96, kHeight = 48, kRestAlpha = 0.5;
  WaitingRoomKind kind = WaitingRoomKind::lobby;
  std::string style;  // "right": the speak tab; anything else: the leave tab
  eng::DisplayPtr image, icon;
  std::shared_ptr<Label> label;  // child 2 in the lobby, child 3 in the box
  std::shared_ptr<Label> lit;    // child 2: what lights up on a press (the label, or the box's empty one)

  bool isSpeak() const { return style == "right"; }
  // The touch rules: lit on a press, back on a move-off; a release also acts.
  void press();
  void cancel();
  void release();
};

// The size and place of the match code by its length.
struct CodeLook {
  double size = 46, spacing = 2, shift = 10;
};
CodeLook codeLook(std::size_t characters);

// The button layer: side tabs, match code, rule line, and for the host the start button and the
// tool bar, for the others the waiting line.
class WaitingButtons : public eng::Group {
 public:
  static constexpr double kSlideMs = 500, kFadeMs = 500;
  WaitingRoomKind kind = WaitingRoomKind::lobby;
  std::shared_ptr<SideTab> btnLeft, btnRight;
  std::shared_ptr<Label> rule, caption;
  std::shared_ptr<BitmapLabel> iid;
  std::shared_ptr<BaseButton> btnStart;  // host only
  std::shared_ptr<eng::Group> toolBar;   // host only
  eng::DisplayPtr diamond;               // under the pressed tool
  std::shared_ptr<eng::Group> waitLine;  // the lobby's waiting line for the others
  eng::DisplayPtr bgStart;               // the box's waiting band and line at the start button's place
  std::shared_ptr<Label> lblStart;
  double tabY = 0;

  // The side tabs slide in to 48 inside their edges.
  void show();
  // The side tabs slide back beyond their edges.
  void hide();
  // The start button fades in and the box's waiting line out; `hideBtnStart` the reverse.
  void showBtnStart();
  void hideBtnStart();
  // The start rule: without a prize the chooser and the button reset; else the button hidden and
  // one "prep" queued.
  void pressStart();

 protected:
  void onFinalize() override;

 private:
  void fade(const eng::DisplayPtr& object, double alpha);
  std::vector<eng::TweenHandle> tweens_;
};

// One player's seat.
class Seat : public eng::Group {
 public:
  static constexpr double kSlideMs = 500;
  WaitingRoomKind kind = WaitingRoomKind::lobby;
  std::string role = "p1";
  eng::Point from;  // the start offset of the picture's image
  std::shared_ptr<eng::Group> container;
  std::shared_ptr<PictureFrame> pic;
  eng::DisplayPtr hover, icon;
  std::shared_ptr<Label> lblRole;
  std::string uid, name, fbid, avatar;
  bool isKickMark = false;  // `icon` is the kick mark

  // Fills the seat with the user record (`uid`, `name`, `fbid`, `avatar`); nothing without one.
  void joined(const Json& user, bool atOnce = false);
  // The user has left: "已離開", the mark removed, the image back out.
  void left();
  // The touch rules.
  void press();
  void cancel();
  void release();
  // Puts a mark at the box's upper left.
  void addMark(const char* path, double size);

 protected:
  void onFinalize() override;

 private:
  bool lights() const;
  SeatOwner* owner() const;
  eng::TweenHandle slide_;
};

// The online-user counter at the upper right.
class OnlineUserCounter : public eng::Group {
 public:
  static constexpr double kPopScale = 1.7, kPopMs = 250, kHoldMs = 250, kBackMs = 400, kRestAlpha = 0.8;
  eng::DisplayPtr icon;
  std::shared_ptr<Label> label;
  int value = 0;
  // Shows the number (nothing when it is the shown one); pops unless `atOnce`.
  void show(int number, bool atOnce = false);

 protected:
  void onFinalize() override;

 private:
  void cancelPop();
  eng::TweenHandle pop_, back_;
};

// The role of the local user as the speak panel names it: "host", "player" or "audience".
std::string localSpeakRole();

// Makes the seven modules loadable by `_UI` (registering again is harmless).
void registerWaitingRoomWidgets();

}  // namespace morvane
