// The versus intro and the stake pot: how the intro is built and placed, and how the pot counts.
#include "tests/src/dialog/match_overlay_fixture.hpp"

#include "engine/particles/particles.hpp"
#include "lib/ui_core.hpp"
#include "src/data/avatar.hpp"
#include "src/ui/match/betAnimation.hpp"
#include "src/ui/vs.hpp"

namespace morvane::testing {
namespace {

// The intro's options: the user's and the rival's avatar and name (empty keeps the default).
VsOptions options(const std::string& userName = "", const std::string& userAvatar = "", const std::string& rivalAvatar = "",
                  double bet = 0) {
  VsOptions o;
  if (!userName.empty()) o.user.name = userName;
  if (!userAvatar.empty()) o.user.avatar = userAvatar;
  if (!rivalAvatar.empty()) o.rival.avatar = rivalAvatar;
  // Passed on as it is, since 0 has a meaning of its own: an intro without a pot.
  o.bet = bet;
  return o;
}

// Builds intros in the hud layer and plays them in tasks. Calls on the player's global state, such
// as the storyboard or the match record, go through with, and time is moved from outside through
// cluster.
struct VersusIntro : OverlayWorld {
  // A fresh intro in the hud layer.
  std::shared_ptr<VsIntro> intro() {
    return with([] {
      auto v = std::make_shared<VsIntro>();
      storyboard().getLayer("hud")->insert(v);
      return v;
    });
  }
  // Starts `show` in a task; the flag turns true when it returns.
  std::shared_ptr<bool> show(const std::shared_ptr<VsIntro>& v, VsOptions o) {
    // The flag is shared and captured by value because the task goes on after this function has
    // returned; a reference to a local would dangle.
    auto done = std::make_shared<bool>(false);
    with([&] { SYNC([v, o, done] { v->show(o); *done = true; }); });
    return done;
  }
};

TEST_F(VersusIntro, BuildsOnePartPerFrameThenAnimates) {
  for (const double bet : {0.0, 25.0}) {
    SCOPED_TRACE(bet);
    auto v = intro();
    auto done = show(v, options("", "", "", bet));
    // The pot is the one extra part of an intro with a stake.
    const int parts = bet > 0 ? 11 : 10;
    int last = 0;
    for (int frame = 0; frame < parts + 1; ++frame) {
      cluster.step();
      // One part per frame at most spreads the building over several frames; one frame more than
      // there are parts is allowed for all of it.
      EXPECT_LE(v->partsBuilt - last, 1) << frame;
      last = v->partsBuilt;
      if (v->partsBuilt < parts) {
        EXPECT_EQ(v->alpha(), 0) << "no animation before the last part";
      }
    }
    EXPECT_EQ(v->partsBuilt, parts);
    EXPECT_EQ(v->betAnimation != nullptr, bet > 0);
    ASSERT_TRUE(cluster.stepUntil([&] { return *done; }, 400));
    EXPECT_NEAR(v->alpha(), 1, 1e-6);
    // With a stake the mark is faded out and not hidden, so it stays visible with alpha 0.
    EXPECT_TRUE(v->vs->isVisible());
    // Without a stake the VS mark stays; with one it gives way to the pot.
    EXPECT_NEAR(v->vs->alpha(), bet > 0 ? 0 : 1, 1e-6);
  }
}

TEST_F(VersusIntro, SecondShowWhileRunningChangesNothing) {
  auto v = intro();
  auto first = show(v, options("甲"));
  cluster.advance(100);
  // Taken in the middle of the building, so the second call arrives while parts are still missing.
  const int parts = v->partsBuilt;
  const std::size_t children = v->childCount();
  auto second = show(v, options("乙"));
  cluster.step();
  EXPECT_TRUE(*second) << "ignored: it returns at once";
  EXPECT_GE(v->partsBuilt, parts);
  ASSERT_TRUE(cluster.stepUntil([&] { return *first; }, 400));
  EXPECT_EQ(v->partsBuilt, 10);
  // Each missing part adds one child. If 4 parts stood at the snapshot, exactly 6 children may
  // follow; a second build would add more.
  EXPECT_EQ(v->childCount(), children + (10 - static_cast<std::size_t>(parts)));
  EXPECT_EQ(v->picP1->nameLabel->label->text(), "甲");
}

// The three height branches of the user's model and the two of the rival's, with H = 240.
TEST_F(VersusIntro, PlacesModelsByTheirHeight) {
  // One model height with the vertical places expected for it, in a half screen of 240.
  struct Row {
    double h;
    double userY, rivalY;  // with no safe-area inset
  };
  constexpr double H = 240;
  // The heights sit on both sides of each change. The user's model is placed at -15 - h / 2 below
  // 230, at 10 - h / 2 from 230, and at -240 + 15 + h / 2 from 240; the rival's at 30 + h / 2
  // below 240 and 20 + h / 2 from there. A height of 200 gives -115 and 130, one of 240 gives -105
  // and 140.
  for (const Row& r : {Row{200, -15 - 100, 30 + 100}, Row{229.9, -15 - 114.95, 30 + 114.95},
                       Row{230, 10 - 115, 30 + 115}, Row{239, 10 - 119.5, 30 + 119.5},
                       Row{240, -240 + 15 + 120, 20 + 120}, Row{300, -240 + 15 + 150, 20 + 150}}) {
    SCOPED_TRACE(r.h);
    EXPECT_DOUBLE_EQ(userModelPlace(r.h, H, 0, 0).y, r.userY);
    EXPECT_DOUBLE_EQ(userModelPlace(r.h, H, 44, 0).y, r.userY + 44) << "moved down by the inset";
    EXPECT_DOUBLE_EQ(rivalModelPlace(r.h, H, 0).y, r.rivalY);
  }
  // The model's own offset counts toward the middle on both sides: 45 puts the user at -35 and the
  // rival at 35.
  EXPECT_DOUBLE_EQ(userModelPlace(100, H, 0, 45).x, -80 + 45);
  EXPECT_DOUBLE_EQ(rivalModelPlace(100, H, 45).x, 80 - 45);

  // A shown intro stands its models there, from the avatar rows' models.
  auto v = intro();
  auto done = show(v, options("", "soldier", "soldier"));
  ASSERT_TRUE(cluster.stepUntil([&] { return *done; }, 400));
  const auto row = with([&] { return data::findAvatar(user.ds, "soldier"); });
  ASSERT_TRUE(row && row->model.offset);
  // Qualified because the local constant H hides the function of that name. The placing functions
  // take half the screen height, not the whole.
  const double half = with([] { return morvane::H() / 2; });
  const double top = with([] { return SATOP(); });
  // The height that counts is the drawn one, so the scale is multiplied in, and abs keeps it
  // positive should the scale be negative.
  const ModelPlace u = userModelPlace(std::abs(v->userModel->height() * v->userModel->yScale()), half, top, (*row->model.offset)[0]);
  EXPECT_NEAR(v->userModel->x(), u.x, 1e-6);
  EXPECT_NEAR(v->userModel->y(), u.y, 1e-6);
  EXPECT_LT(v->rivalModel->xScale(), 0) << "the rival's model is mirrored";
}

TEST_F(VersusIntro, MirrorsTheRivalPictureOnlyInTheStageMode) {
  for (const char* mode : {"pve", "pvf", "live"}) {
    SCOPED_TRACE(mode);
    // The mode is set before the intro is built, as it decides how the rival's picture is drawn.
    with([&] { GAME().mode = mode; });
    auto v = intro();
    auto done = show(v, options());
    ASSERT_TRUE(cluster.stepUntil([&] { return *done; }, 400));
    ASSERT_TRUE(v->picP2 && v->picP2->pic->img());
    EXPECT_EQ(v->picP2->pic->img()->xScale() < 0, std::string(mode) == "pve");
    EXPECT_GT(v->picP1->pic->img()->xScale(), 0);
    // Takes the finished intro off the hud so that the next mode starts without it.
    with([&] { v->removeSelf(); });
  }
}

TEST_F(VersusIntro, UnknownAvatarIsDrawnAsUserOne) {
  auto v = intro();
  VsOptions o = options("", "no_such_avatar");
  // A number where a name belongs is skipped, which leaves the rival's default avatar and name.
  // That differs from the user's case above, where the avatar is text but has no row and user_1 is
  // drawn in its place.
  o.rival = VsPlayer::fromJson(Json{{"avatar", 7}});
  auto done = show(v, o);
  ASSERT_TRUE(cluster.stepUntil([&] { return *done; }, 400));
  const auto one = with([&] { return data::findAvatar(user.ds, "user_1"); });
  const auto soldier = with([&] { return data::findAvatar(user.ds, "soldier"); });
  ASSERT_TRUE(one && soldier);
  EXPECT_EQ(v->userModelPath, one->model.path);
  EXPECT_EQ(v->rivalModelPath, soldier->model.path) << "a mistyped avatar keeps the default";
  EXPECT_EQ(v->picP2->nameLabel->label->text(), "???");
}

// ------------------------------------------------------------------ the stake pot

struct StakePot : VersusIntro {
  std::shared_ptr<BetAnimation> pot() {
    return with([] {
      auto p = std::make_shared<BetAnimation>();
      storyboard().getLayer("hud")->insert(p);
      return p;
    });
  }
  // The label's texts as they change while the pot plays `amount`, and whether the call returned
  // at the end of the count-up.
  std::vector<std::string> countUp(const std::shared_ptr<BetAnimation>& p, double amount) {
    auto done = std::make_shared<bool>(false);
    with([&] { SYNC([p, amount, done] { p->play("pve", amount); *done = true; }); });
    std::vector<std::string> seen;
    // The limit of 240 frames keeps a pot that never returns from hanging the test; its shorter
    // list then fails the comparison.
    for (int i = 0; i < 240 && !*done; ++i) {
      cluster.step();
      const std::string t = p->label->text();
      // Only changes are recorded, so a text that stays for several frames, or for several steps,
      // appears once.
      if (seen.empty() || seen.back() != t) seen.push_back(t);
    }
    return seen;
  }
};

TEST_F(StakePot, CountsUpInTenStepsToTheWholeAmount) {
  struct Row {
    const char* name;
    double amount;
    std::vector<std::string> shown;
  };
  // The step is a tenth of the amount, rounded: 64 gives 6, so nine steps reach 54 and the tenth
  // goes straight to 64. For 15 the step is 2, seven steps reach 14, the eighth is capped at 15,
  // and the last two change nothing, which leaves nine texts instead of eleven.
  const Row rows[] = {
      {"stake 25", 50, {"0", "5", "10", "15", "20", "25", "30", "35", "40", "45", "50"}},
      {"stake 600", 1200, {"0", "120", "240", "360", "480", "600", "720", "840", "960", "1080", "1200"}},
      {"stake 32: the tenth step shows the amount", 64, {"0", "6", "12", "18", "24", "30", "36", "42", "48", "54", "64"}},
      {"stake 8: capped, then kept", 15, {"0", "2", "4", "6", "8", "10", "12", "14", "15"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto p = pot();
    EXPECT_EQ(countUp(p, row.amount), row.shown);
    EXPECT_TRUE(p->isWaiting) << "the pot stops 500 ms after the count-up";
    // 600 ms is past the 500 ms for which the pot still plays after the count.
    cluster.advance(600);
    EXPECT_FALSE(p->isWaiting);
  }
}

// The rate rises in brackets that begin at powers of ten, and the lower edge belongs to the
// bracket: 99 gives 5 and 100 gives 8. From 1e9 on it stays at 20.
TEST_F(StakePot, CoinRateFollowsTheAmount) {
  const std::pair<double, double> rows[] = {{0, 5},     {99, 5},      {100, 8},     {999, 8},    {1000, 9},
                                            {9999, 9},  {10000, 10},  {1e5, 12},    {1e6, 14},   {1e7, 16},
                                            {1e8, 18},  {999999999, 18}, {1e9, 20}, {1e15, 20}};
  for (const auto& [amount, rate] : rows) EXPECT_EQ(BetAnimation::coinRate(amount), rate) << amount;
}

TEST_F(StakePot, LabelIsCappedAtNinetyPointsAndStopLeavesNothing) {
  auto p = pot();
  auto done = std::make_shared<bool>(false);
  // Twelve digits make the label too wide at full size, so its scale has to drop below 1; the
  // amount also lies in the top bracket, hence the rate of 20 expected below.
  with([&] { SYNC([p, done] { p->play("pve", 123456789012.0); *done = true; }); });
  // Stops short of the end of the count, so that stop is called while sound, timers and particles
  // are still active.
  cluster.advance(300);
  with([&] {
    for (const char* name : BetAnimation::kEmitters) EXPECT_NE(eng::Fx::find(name), nullptr) << name;
    EXPECT_LE(p->label->width() * p->labelScale, BetAnimation::kLabelMaxWidth + 1e-6);
    EXPECT_LT(p->labelScale, 1);
    EXPECT_EQ(eng::Fx::find(BetAnimation::kEmitters[0])->attachedTypes().at(0).rate, 20);
    p->stop();
    // Emitters are looked up by name, so one left behind would still be found here, and by the
    // next pot too.
    for (const char* name : BetAnimation::kEmitters) EXPECT_EQ(eng::Fx::find(name), nullptr) << name;
    // The fields are gone: their names are free again.
    for (const char* field : BetAnimation::kFields) {
      // Creating a field under a name that is still taken would fail, which makes this a test that
      // stop deleted it. The field is deleted again at once, so the test leaves none of its own.
      EXPECT_TRUE(eng::Fx::createField(field, 0, 0, 10, 1, 0)) << field;
      eng::Fx::deleteField(field);
    }
    EXPECT_TRUE(p->handleSound.empty());
    EXPECT_TRUE(p->handleLabel.empty());
    EXPECT_FALSE(p->isWaiting);
  });
  // Long enough for a count-up left running to change the label, which has to stay at the "0" that
  // stop leaves.
  cluster.advance(3000);
  EXPECT_EQ(p->label->text(), "0") << "a stopped pot counts no further";
}

}  // namespace
}  // namespace morvane::testing

namespace morvane::testing {
namespace {

// Two players with names and avatars in the current match record.
void seatPlayers(const std::string& mode, double bet) {
  // A reference, so the lines below write to the current match record and not to a copy. Call this
  // before the intro is opened.
  GameRecord& g = GAME();
  g.mode = mode;
  g.rule.bet = bet;
  // Makes a new record per call, so the two seats never share one.
  const auto seat = [](const std::string& name, const std::string& avatar) {
    auto p = std::make_shared<PlayerRecord>();
    p->name = name;
    p->avatar = avatar;
    return p;
  };
  g.p1 = seat("小明", "user_2");
  g.p2 = seat("沙漠傭兵", "soldier");
}

TEST_F(VersusIntro, StageIntroInTheMatchmakingOverlayWithThePotAtStepSix) {
  // The players are seated before the overlay opens, so the intro has its names, avatars and stake
  // to read.
  with([] { seatPlayers("pve", 25); });
  open("pve");
  cluster.advance(800);
  std::shared_ptr<MatchDialog> d = dialog();
  ASSERT_TRUE(d);
  auto done = std::make_shared<bool>(false);
  // showVs blocks until the intro is over, so it runs in a task while the test watches the label.
  with([&] { SYNC([d, done] { d->showVs(); *done = true; }); });
  // A pot of 50 in steps of 5: the sixth step shows 30.
  ASSERT_TRUE(cluster.stepUntil([&] { return d->vs->betAnimation && d->vs->betAnimation->label->text() == "30"; }, 400));
  EXPECT_LT(d->vs->picP2->pic->img()->xScale(), 0);
  shoot("vs-pve.png");
  ASSERT_TRUE(cluster.stepUntil([&] { return *done; }, 400));
  // When the call returns, the room is already the main scene.
  EXPECT_EQ(mainScene(), "src.room");
}

TEST_F(VersusIntro, OnlineIntroOverlayHasNoPotAndClosesItself) {
  with([] {
    // A stake of 0 in a mode other than the stage's: no pot is built and the rival's picture is
    // not mirrored.
    seatPlayers("pvf", 0);
    storyboard().gotoScene("home");
  });
  cluster.step();
  auto vs = with([] { return std::dynamic_pointer_cast<VsDialog>(storyboard().showOverlay("dialog.vs")); });
  ASSERT_TRUE(vs);
  auto done = std::make_shared<bool>(false);
  with([&] { SYNC([vs, done] { vs->showAnimation(); *done = true; }); });
  ASSERT_TRUE(cluster.stepUntil([&] { return *done; }, 400));
  EXPECT_EQ(vs->vs->betAnimation, nullptr);
  EXPECT_GT(vs->vs->picP2->pic->img()->xScale(), 0);
  EXPECT_NEAR(vs->filter->alpha(), 0.5, 1e-6);
  shoot("vs-online.png");
  // The back key does nothing here.
  with([&] { user.driver->key("back", "up"); });
  cluster.step();
  EXPECT_EQ(vs->lifecycle, SceneDef::shown);
  with([&] { vs->hideAnimation(); });
  // The 1000 ms start only when the intro has left, so after 1200 ms in all the overlay is still
  // shown. By 1500 ms it must have been removed.
  cluster.advance(1200);
  EXPECT_EQ(vs->lifecycle, SceneDef::shown) << "hidden 1000 ms after the intro leaves";
  cluster.advance(300);
  EXPECT_EQ(vs->lifecycle, SceneDef::dead);
}

}  // namespace
}  // namespace morvane::testing
