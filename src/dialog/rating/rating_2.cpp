// "dialog.rating.rating_2": one to five stars, three lit at the start; the last star pressed
// counts. "送出" sends five stars and invites a store rating, sends three or four and thanks, or
// leads one or two to a suggestion (sent from there); "取消" sends nothing.
#include <cmath>
#include <numbers>

#include "lib/dialogs.hpp"
#include "lib/i18n.hpp"
#include "src/dialog/panel.hpp"
#include "src/dialog/rating/rating.hpp"

namespace morvane::dialog {

namespace {

// Serves both as the number of stars in the row and as the number of points of each star, so
// changing it also changes their shape.
constexpr int kStars = 5;
constexpr double kStarGap = 38, kStarY = 4, kOuter = 14, kInner = 6, kGlow = 44;
constexpr const char* kGlowTexture = "img/ui/_glow.png";

// Ten corners in steps of 36 degrees, alternating between the outer and the inner radius. The
// first is at (0, -14), pointing up, the second at about (3.5, -4.9).
std::vector<eng::Point> starPoints() {
  std::vector<eng::Point> pts;
  for (int i = 0; i < 2 * kStars; ++i) {
    const double r = i % 2 ? kInner : kOuter;
    const double a = -std::numbers::pi / 2 + i * std::numbers::pi / kStars;
    pts.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return pts;
}

// The row of stars and the rating it shows. `stars` and `glows` run in parallel and must hold
// kStars entries each before light() is called, as it indexes them unchecked.
struct Stars {
  int rating = 3;
  std::vector<std::shared_ptr<eng::Polygon>> stars;
  std::vector<eng::DisplayPtr> glows;

  // Stars 1 to N in full colour on their glow; the others grey at 60 % without one.
  void light(int n) {
    // The rating is stored together with the look, so what is submitted matches what is lit.
    rating = n;
    for (int i = 0; i < kStars; ++i) {
      const bool lit = i < n;
      stars[i]->setFillColor(lit ? eng::Color{1, 0.82, 0.2, 1} : eng::Color{0.6, 0.6, 0.6, 1});
      stars[i]->setAlpha(lit ? 1 : 0.6);
      glows[i]->setVisible(lit);
    }
  }
};

void addStars(Scene& s, RatingBand& band, const std::shared_ptr<Stars>& row) {
  // The row belongs to the scene and is filled on beforeEnter; emptying it first keeps index i on
  // the objects of the current band.
  row->stars.clear();
  row->glows.clear();
  std::weak_ptr<Scene> weak = s.self();
  for (int i = 0; i < kStars; ++i) {
    // Centres the row on 0: the stars stand at -76, -38, 0, 38 and 76.
    const double x = (i - (kStars - 1) / 2.0) * kStarGap;
    eng::DisplayPtr glow = picture(kGlowTexture, kGlow, kGlow);
    glow->setId("glow" + std::to_string(i + 1));
    glow->setPosition(x, kStarY);
    glow->setAlpha(0.8);
    // Inserted before its star, so that the glow lies behind it.
    band.parts.dialog->insert(glow);
    auto star = std::make_shared<eng::Polygon>(starPoints());
    star->setId("star" + std::to_string(i + 1));
    star->setPosition(x, kStarY);
    star->setStroke({1, 1, 1, 0.8}, 1);
    // `n` is the star's own number, counted from 1. The row is held weakly because it owns the
    // stars, and through them this listener.
    star->addListener("tap", [weak, held = std::weak_ptr<Stars>(row), n = i + 1](eng::Event&) {
      auto live = weak.lock();
      auto r = held.lock();
      if (live && r && live->lifecycle == SceneDef::shown) r->light(n);
      return true;
    });
    band.parts.dialog->insert(star);
    row->glows.push_back(glow);
    row->stars.push_back(star);
  }
  // Only possible after the loop, when all the stars exist; it also sets the rating back to 3.
  row->light(3);
}

// Runs for the yes button only. Each branch opens the next dialog before this one hides.
void submit(Scene& s, int rating) {
  playSound("click_2");
  Storyboard& board = s.board();
  if (rating >= 5) {
    // Sent before the question about the store, so the five stars count whatever the player
    // answers there.
    sendRating(5, "");
    board.showOverlay("dialog.confirm", {.options = ConfirmOptions{.title = "感謝您",
                                                                   .msg = "是否留下評分給開發團隊鼓勵？",
                                                                   .icon = {.texture = "img/head/love.png", .wh = 32},
                                                                   .btnTextYes = "好的",
                                                                   .btnTextNo = "不了",
                                                                   .onYes =
                                                                       [](Scene& confirm) {
                                                                         confirm.hide();
                                                                         gotoAppStore();
                                                                       },
                                                                   .isAutoCancel = false}});
  } else if (rating <= 2) {
    // Nothing is sent here; the star travels in `data` to the suggestion dialog.
    board.showOverlay("dialog.rating.rating_3", {.data = Json{{"star", rating}}});
  } else {
    sendRating(rating, "");
    board.showOverlay("dialog.alert",
                      {.options = AlertOptions{.title = "感謝您的評分", .msg = "我們會持續改善，直到您滿意為止"}});
  }
  s.hide();
}

}  // namespace

ScenePtr makeRating2() {
  const RatingOptions defaults{.title = "有趣的程度是？",
                               .icon = {.texture = "img/head/happy.png", .wh = 32},
                               .btnTextYes = "送出",
                               .btnTextNo = "取消"};
  // Shared by two of the lambdas: addStars fills the row, and submit reads the rating at the
  // moment of the tap, so the star lit last counts.
  auto row = std::make_shared<Stars>();
  return makeRatingBand(
      defaults, [row](Scene& s, RatingBand& band) { addStars(s, band, row); },
      [row](Scene& s, RatingBand&) { submit(s, row->rating); },
      [](Scene& s, RatingBand&) {
        playSound("click_2");
        s.hide();
      });
}

}  // namespace morvane::dialog
