// "ui.barr": the barrage layer: bullet comments and room notices fly from the right screen edge to
// the left in a stack of rows measured from the layer's position downwards (30 apart; the whole
// stack shifts by 10 every other round of rows). The host of a live room can tap an audience
// member's comment to kick its sender. The layer holds only the bubbles in flight.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/display/group.hpp"
#include "engine/display/tween.hpp"
#include "lib/storyboardEx.hpp"
#include "src/ext/match/match_screens.hpp"
#include "src/ui/chat.hpp"

namespace morvane {

struct BarrOptionsUi {
  int lengthMax = 50;  // characters of a message before it is cut
  int num = 8;         // rows
  double timeMin = 2000, timeMax = 10000;  // ms a bubble takes to cross
  bool showRange = false;  // a faint band where the rows are
};

class Barr : public eng::Group, public match::BarrLayer {
 public:
  static constexpr double kRowHeight = 30, kShift = 10;
  static constexpr std::size_t kKickNameMax = 20;

  explicit Barr(BarrOptionsUi options) : opt(options) {}

  BarrOptionsUi opt;
  int yCounter = 0;    // the row of the last message
  double yOffset = 0;  // 0 or 10
  int transCounter = 0;
  std::map<int, eng::TweenHandle> transList;  // the running flights, by bubble number

  // One flying message: `msg`, `uid` (the sender; "0" for the room's notices), `name`, `fbid`,
  // `avatar`, `bubble` (default "talk"), `bg` (default a random light grey).
  void addMessage(const Json& message) override;
  void add(const std::string& msg, const std::string& uid = {}, const Json& bubble = nullptr) override;

  // The bubble in flight with that number, or null.
  std::shared_ptr<BulletBubble> bubble(int number) const;

 protected:
  void onFinalize() override;

 private:
  void attachKick(const std::shared_ptr<BulletBubble>& bubble);
};

// The confirmation the host's tap on a comment opens (title, icon, the text with the name cut to 20
// characters); yes runs `kick` of `_NET` with the sender's uid and name.
void confirmKick(const std::string& uid, const std::string& name);

// Makes "src.ui.barr" loadable by `_UI`; options `lengthMax`, `num`, `timeMin`, `timeMax`, `showRange`.
void registerBarrModule();

}  // namespace morvane
