/*
 * Runs the versus intro before a match: a background picture fades in, the two players and the bet
 * are shown, and timers take everything down again. Entering the scene only starts the music;
 * `showAnimation` and `hideAnimation` are separate calls. Both the music and the players come from
 * the current match record, and each use copes with there being none.
 */
#include "lib/audioEx.hpp"
#include "lib/cowork.hpp"
#include "lib/timing.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_R.hpp"
#include "src/dialog/match.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/ui/match/betAnimation.hpp"
#include "src/ui/match/bg.hpp"
#include "src/ui/match/parts.hpp"
#include "src/ui/match/radar.hpp"
#include "src/ui/picture.hpp"

namespace morvane {

namespace {
constexpr double kShadeInMs = 1000, kShadeOutMs = 300, kCloseMs = 1000;

// A missing record, or an empty name or avatar, leaves the defaults of `VsPlayer` in place; `fbid`
// is copied even when empty.
VsPlayer playerOf(const std::shared_ptr<PlayerRecord>& p) {
  VsPlayer out;
  if (!p) return out;
  if (!p->name.empty()) out.name = p->name;
  out.fbid = p->fbid;
  if (!p->avatar.empty()) out.avatar = p->avatar;
  return out;
}
}  // namespace

// The requested track is used only if the manifest lists it with type "music"; a sound effect or
// an unknown name gives "play_2".
std::string matchMusic(const std::optional<std::string>& music) {
  if (music) {
    const Json& audio = resourceManifest()["audio"];
    if (audio.is_object() && audio.contains(*music) && audio[*music].value("type", "") == "music") return *music;
  }
  return "play_2";
}

VsDialog::VsDialog(Storyboard& board) : Scene(board) {
  isAutoRemove = true;
  root = std::make_shared<eng::Group>();
  root->setId("dialog.vs");
  insert(root);
  // Inserted before the intro so that it lies behind it.
  filter = matchui::picture(*root, "img/bg/b2.png", {.width = W(), .height = H(), .alpha = 0, .id = "filter"});
  vs = std::make_shared<VsIntro>();
  root->insert(vs);
  on("onEnter", [](Scene&) {
    const std::shared_ptr<GameRecord> g = findGame();
    if (AudioService* audio = findAUDIO()) audio->play("music", matchMusic(g ? g->rule.music : std::nullopt));
  });
}

void VsDialog::showAnimation() {
  transition(filter, {.alpha = 0.5, .time = kShadeInMs});
  const std::shared_ptr<GameRecord> g = findGame();
  VsOptions o;
  if (g) o = VsOptions{.user = playerOf(g->p1), .rival = playerOf(g->p2), .bet = g->rule.bet};
  vs->show(o);
}

// The steps follow each other: the picture fades for 300 ms, then the intro is told to hide, and
// at 300 + 1000 = 1300 ms the scene hides. The timers hold the scene weakly, so one that fires
// after the scene is gone does nothing.
void VsDialog::hideAnimation() {
  transition(filter, {.alpha = 0, .time = kShadeOutMs});
  std::weak_ptr<Scene> weak = self();
  delay(kShadeOutMs, [weak](const eng::TimerEvent&) {
    if (auto s = std::dynamic_pointer_cast<VsDialog>(weak.lock())) s->vs->hide();
  });
  delay(kShadeOutMs + kCloseMs, [weak](const eng::TimerEvent&) {
    if (auto s = weak.lock()) s->hide();
  });
}

void registerMatchOverlays() {
  registerPictureModule();
  registerRadarModule();
  registerMatchBgModule();
  registerBetAnimationModule();
  registerVsModule();
  // `isAutoRemove` is set here for this scene; `VsDialog` sets it in its own constructor.
  registerSceneModule("src.dialog.match", [] {
    auto s = storyboard().newScene<MatchDialog>();
    s->isAutoRemove = true;
    return ScenePtr(s);
  });
  registerSceneModule("src.dialog.vs", [] {
    return ScenePtr(storyboard().newScene<VsDialog>());
  });
}

}  // namespace morvane
