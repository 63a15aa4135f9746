// The prize reveal's scene: its parts and the state of one showing.
#pragma once

#include <memory>
#include <vector>

#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/tween.hpp"
#include "lib/cowork.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/_EMITTER.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "src/dialog/lottery.hpp"

namespace morvane::dialog {

class LotteryScene : public Scene {
 public:
  using Scene::Scene;

  LotteryPlan plan;
  double pace = 1;          // 0.3 once the player asked to hurry
  bool ready = false;       // the whole sequence has been played
  bool closeShown = false;  // the close button has begun to fade in
  bool finished = false;    // the announcements too are over
  int described = -1, spotlit = -1;
  double lastDropStart = 0;  // engine ms when the last drop started falling

  std::shared_ptr<eng::Rect> bg, marker, panelFrame;
  eng::DisplayPtr title, spotLight, flash;
  std::shared_ptr<eng::Group> field, panel;
  std::vector<std::shared_ptr<eng::Group>> dropViews;
  std::vector<eng::DisplayPtr> glows;  // one a drop, null where the picture is missing
  std::shared_ptr<Label> panelText, footer;
  std::shared_ptr<RoundButton> btnClose;
  std::shared_ptr<EmitterWidget> emitter;
  ScenePtr splash;  // the series announcement on screen

  TaskRef task;
  std::vector<TaskRef> dropTasks;
  std::vector<eng::TweenHandle> tweens;
  eng::TweenHandle titleTween;

  // A tap on a drop: hurries before ready, shows its description after.
  void tapDrop(int index);
  void hurry();
  // A drop has reached its column: the spotlight comes onto it when it deserves one.
  void landed(int index);
  void describe(int index);
  // The coroutine, the drops' tasks and every running animation.
  void cancelAll();
};

}  // namespace morvane::dialog
