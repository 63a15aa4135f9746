/*
 * Shows the round banner and holds the calling task while it plays. show picks the subject and
 * round from the current game and hands them to play, which resets the parts, starts the tweens
 * and waits. The parts are built once and reused each round, so play must set every state that an
 * earlier round may have left behind.
 */
#include "src/ui/room/labelRound.hpp"

#include <algorithm>

#include "lib/cowork.hpp"
#include "lib/i18n.hpp"
#include "lib/timing.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/ui_core.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/ui/room/gaugePlace.hpp"

namespace morvane {

namespace {

constexpr const char* kModule = "src.ui.room.labelRound";

}  // namespace

void RoundBanner::build(const eng::Group& parent) {
  buildAt(gaugePlace(parent, kTag).height);
}

void RoundBanner::buildAt(double areaHeight) {
  // With H() 960 and an area of 200 this is 60 + 350 + 45 = 455 below TOP(0); the chip sits 45
  // higher, at 410.
  setY(TOP(0) + 60 + (H() - 60 - areaHeight) / 2 + 45);
  setAlpha(0);
  category = std::make_shared<eng::Group>();
  category->setId("category");
  category->setY(-45);
  insert(category);
  categoryBg = ROUND_RECT({.corner = 2, .set = {.width = 80, .height = 22, .fillColor = "#C0350A", .id = "bg",
                                                .parent = category.get()}});
  categoryLabel = LABEL({.fontSize = getFontSize() - 1, .color = "#ffffff", .set = {.id = "label", .parent = category.get()}});
  title = SHADOW_LABEL({.fontSize = getFontSize() + 31,
                        .shadowColor = {0, 0, 0, 80},
                        .shadowOffset = {0, 3},
                        .set = {.id = "title", .parent = this}});
  subtitle = SHADOW_LABEL({.text = _("分數 2 倍"), .fontSize = getFontSize() + 7, .set = {.y = 40, .id = "subtitle", .parent = this}});
}

void RoundBanner::show() {
  const auto g = findGame();
  const int rounds = g ? g->rule.round : 0, k = g ? g->roundNow : 0;
  Json q = Json::object();
  // Rounds count from 1 and the quiz array from 0. A round outside the array leaves q an empty
  // object, and the chip's text is then empty.
  if (g && g->quiz.is_array() && k >= 1 && k <= static_cast<int>(g->quiz.size()))
    q = g->quiz[static_cast<std::size_t>(k - 1)];
  const Json c2 = q.is_object() ? q.value("c2", Json("")) : Json("");
  // The last question (in a one-round match the first).
  play(c2.is_string() ? c2.get<std::string>() : "", k >= rounds, k);
}

void RoundBanner::play(const std::string& chip, bool last, int k) {
  category->setAlpha(0);
  title->setAlpha(0);
  subtitle->setAlpha(0);
  setAlpha(1);
  setVisible(true);

  categoryLabel->setText(chip);
  // 20 wider than the text but at least 80: a text of 50 gives 80, one of 90 gives 110.
  categoryBg->setWidth(std::max(categoryLabel->width() + 20, 80.0));
  transition::play(category, TransitionParams{.alpha = 1, .time = 200, .easing = eng::easing::outQuad});

  title->setScale(0.1, 0.1);
  // The subtitle is animated in this branch alone; in other rounds it stays at the alpha 0 set
  // above.
  if (last) {
    title->setText(_("最後一題"));
    subtitle->setScale(0.1, 0.1);
    transition::play(subtitle, TransitionParams{.alpha = 1, .xScale = 1, .yScale = 1, .time = 500, .delay = 300,
                                                .easing = eng::easing::outElastic});
  } else {
    title->setText(_F("第  %d  題", k));
  }
  transition::play(title, TransitionParams{.alpha = 1, .xScale = 1, .yScale = 1, .time = 500, .easing = eng::easing::outBack});
  // The title is done at 500 ms and the subtitle at 800 ms, so both stand still before the fade
  // begins at 1000 ms.
  WAIT(1000);
  transition::play(shared_from_this(), TransitionParams{.alpha = 0, .time = 800, .easing = eng::easing::outQuad});
  // The caller goes on at 1600 ms, while the fade runs until 1800 ms.
  WAIT(600);
}

void registerRoomLabelRoundModule() { registerGaugePlacedModule<RoundBanner>(kModule, "labelRound"); }

}  // namespace morvane
