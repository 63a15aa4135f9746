// "dialog.match": the matchmaking overlay. It mixes in the mode's matchmaking plug-in (after
// installing the mode's room service), covers the screen with the matchmaking screen and runs the
// plug-in's "match" step in its command thread. It ends in the match scene (stage mode, after the
// versus intro), in the lobby or box (the online plug-ins switch and hide it), back where the user
// came from (cancel, or the confirm button of the error state) or in the login scene.
//
// "dialog.vs": the versus intro as an overlay of its own, for the online modes.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "lib/storyboardEx.hpp"
#include "src/ext/match/match_screens.hpp"
#include "src/ui/match/bg.hpp"
#include "src/ui/vs.hpp"

namespace morvane {

class MatchDialog : public Scene, public match::MatchDialogScreen {
 public:
  static constexpr double kHideOthersMs = 300, kRadarMs = 100, kMatchMs = 200;

  explicit MatchDialog(Storyboard& board);

  std::shared_ptr<eng::Group> root;  // id "dialog.match"
  std::shared_ptr<eng::DisplayObject> filter;
  std::shared_ptr<MatchBg> bgWidget;
  std::shared_ptr<VsIntro> vs;

  std::shared_ptr<CommandTarget> commandTarget() override;
  void mixInPlugin(const std::string& path) override;

  Bg& bg() override { return *bgWidget; }
  void showMsg(std::optional<std::string> text = {}) override;
  void showError(std::optional<std::string> text = {}) override;
  void showVs() override;
  void gotoLoginScene() override;
  void hide() override { Scene::hide(); }
  // The cancel (`exec_cancel`): once per matchmaking, refused once the match is paid for.
  void cancel();

 private:
  void enter();
  void leave();
  void hookInTask(const std::string& name);
  int shows_ = 0, hides_ = 0;  // showings entered and left, to tell a late hide from the last one
};

class VsDialog : public Scene, public match::VsOverlay {
 public:
  explicit VsDialog(Storyboard& board);
  std::shared_ptr<eng::Group> root;  // id "dialog.vs"
  std::shared_ptr<eng::DisplayObject> filter;
  std::shared_ptr<VsIntro> vs;

  void showAnimation() override;
  void hideAnimation() override;
};

// The music a match plays: the rule's when it is a known music name, else "play_2".
std::string matchMusic(const std::optional<std::string>& music);

// Registers "src.dialog.match", "src.dialog.vs" and the widgets they are made of ("src.ui.vs",
// "src.ui.match.bg", "src.ui.match.radar", "src.ui.match.betAnimation").
void registerMatchOverlays();

}  // namespace morvane
