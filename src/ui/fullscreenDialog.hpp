// "ui.fullscreenDialog": the chrome of every full-screen dialog: a black rectangle (`bgbg`) and the
// backdrop image (`bg`) over the whole screen, the title bar (`title`: hairline, gear, title, the
// optional compact wallet and the message `lblMsg`), an invisible band that swallows touches over
// the content (`rectHit`) and the close button (`btnClose`).
//
// It follows its owner scene's `beforeEnter`, `onEnter`, `onExit` and `onAndroidBack`, ahead of
// the owner's own handlers. The close button plays "click_2" and runs the owner's handler
// "onFullscreenDialogClose" when it has one, else hides the owner; the back key and a tap on the
// backdrop press it. An owner shown with `isQuickShow` marks itself (setQuickShow) in its own
// `beforeEnter`, and the chrome is then put in place without its entry animation.
#pragma once

#include <memory>
#include <string>

#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "src/ext/_UTIL.hpp"

namespace morvane {

class FullscreenDialog : public eng::Group, public SceneListener, public HasResourceUpdate {
 public:
  static constexpr double kEnterMs = 400, kSlideMs = 300, kExitMs = 500;

  // Where the owner lays its content out from: the title bar's and the close button's resting y.
  double yTop = 0, yButton = 0;

  std::shared_ptr<eng::Rect> bgbg;
  eng::DisplayPtr bg;
  std::shared_ptr<eng::Group> title;
  std::shared_ptr<Label> titleLabel;
  eng::DisplayPtr smallGemCoin;  // null unless asked for
  std::shared_ptr<Label> lblMsg;  // null until setMsg
  eng::DisplayPtr rectHit;
  std::shared_ptr<RoundButton> btnClose;
  std::weak_ptr<Scene> owner;

  // Refreshes the wallet in the title bar, when there is one.
  void update() override;
  // The small message at the right end of the title bar.
  void setMsg(const std::string& text);

  void beforeEnter(Scene&) override { update(); }
  void onEnter(Scene& scene) override;
  void onExit(Scene&) override;
  void onAndroidBack(Scene&) override { btnClose->trigger(); }

  // What the close button does after its sound.
  void close();

 protected:
  void onFinalize() override;
};

// The owner's mark that it is shown without its entry animation.
void setQuickShow(Scene& scene, bool quick);
bool isQuickShow(const Scene& scene);

// Makes "src.ui.fullscreenDialog" loadable by `_UI`; options `title`, `textButtonClose` (default
// "關閉"), `iconButtonClose` (default "img/icon/yes.png"), `smallGemCoin`, `noShowShop`, `msg`.
void registerFullscreenDialogModule();

}  // namespace morvane
