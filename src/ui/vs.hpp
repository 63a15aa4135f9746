// "ui.vs": the versus intro. Two slanted panels close in from above and below, the players'
// portraits and dark full-body models slide in, a separator flashes, the screen shakes and the VS
// mark pops up with "impact". With a stake the pot then counts up both players' stakes.
// `show` builds its parts one per frame and waits for the whole intro, so it runs inside a task.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/display/group.hpp"
#include "lib/base.hpp"
#include "src/ui/match/betAnimation.hpp"
#include "src/ui/picture.hpp"

namespace morvane {

struct VsPlayer {
  std::string name = "???";
  std::string fbid;
  std::string avatar = "soldier";
  // Missing or mistyped fields keep the defaults.
  static VsPlayer fromJson(const Json& record);
};

struct VsOptions {
  VsPlayer user, rival;
  double bet = 0;  // the stake of one player
};

// Where a model stands: its target x and its y, from its drawn height.
struct ModelPlace {
  double x = 0, y = 0;
};
// The user's model (upper half) and the rival's (lower half), against half the content height
// `halfH`, with the safe-area top inset `top` (the user's only) and the model's offset x.
ModelPlace userModelPlace(double drawnHeight, double halfH, double top, double offsetX);
ModelPlace rivalModelPlace(double drawnHeight, double halfH, double offsetX);

class VsIntro : public eng::Group {
 public:
  static constexpr double kPartWaitMs = 2, kHideMs = 800, kModelHideMs = 400;

  VsIntro();

  bool isRunning = false;
  int partsBuilt = 0;  // parts made by the current or last show
  eng::DisplayPtr bgUp, userSd, bgDown, rivalSd, sp, vs;
  std::shared_ptr<PictureFrame> picP1, picP2;
  eng::DisplayPtr userModel, rivalModel;
  std::shared_ptr<BetAnimation> betAnimation;
  std::string userModelPath, rivalModelPath;  // the pictures the models were drawn from

  // Ignored while running; returns when the intro (and a stake's count-up) is done.
  void show(VsOptions options);
  // Takes the intro away in 800 ms (the models in 400 ms); returns at once.
  void hide();

 private:
  void build(const VsOptions& o);
  void playIntro(const VsOptions& o);
  ModelPlace userPlace_, rivalPlace_;
};

void registerVsModule();

}  // namespace morvane
