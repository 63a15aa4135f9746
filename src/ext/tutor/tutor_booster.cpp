/*
 * Shows the player a newly available booster on the boss screen and has them tap its toggle. The
 * booster's row in a fixed table gives the flag to set, the texts and their places. The checks on
 * the row, the unlock state and the toggle come first, then the flags are saved, and only then is
 * the tutorial laid over the toggle, held until input and closed. The result is true only when the
 * tutorial was played to its end.
 */
#include "src/ext/tutor/tutor_scripts.hpp"

#include "src/_USER.hpp"
#include "src/dialog/showBoss.hpp"

namespace morvane::tutor {

namespace {

// One tutorial per row. The x values are used as they stand, while arrowY is added to the y of the
// toggle's tap area: with that at 100, the "score" arrow points at y 70, its title stands at -10
// and its description at 20.
struct BoosterStep {
  const char* booster;
  const char* flag;
  double arrowX, arrowY, arrowRotation;
  double textX;
  const char* title;
  const char* desc;
};

constexpr BoosterStep kSteps[] = {
    {"ans", "tutorBoosterAns", 5, -25, 0, 0, "『真理符石』", "自動隱藏一個錯誤答案"},
    {"score", "tutorBoosterScore", 30, -30, -20, 20, "『知識寶典』", "答對分數加成 +30%"},
    {"time", "tutorBoosterTime", 80, -30, -20, 20, "『時空懷錶』", "回合時間增加 2 秒"},
};

// The user operations may answer with a boolean or a number; 0 and any other type count as no.
bool userSays(const char* operation, const std::string& code) {
  const Json r = USER().call(operation, Json::array({code}));
  return r.is_boolean() ? r.get<bool>() : (r.is_number() && r.get<double>() != 0);
}

}  // namespace

bool showTutorBooster(Scene& boss, const std::string& booster) {
  const BoosterStep* step = nullptr;
  for (const BoosterStep& s : kSteps)
    if (booster == s.booster) step = &s;
  if (!step) return false;
  const std::string code = "booster_" + booster;
  // Due: the level reached the booster's, or the player owns one.
  if (userSays("isFunctionUnlocked", code) || !userSays("isFunctionNeedsUnlockAnimation", code)) return false;
  auto* screen = dynamic_cast<dialog::BossScreen*>(&boss);
  const eng::DisplayPtr toggle = screen && screen->dialog ? findPart(*screen->dialog, "spButton_" + booster) : nullptr;
  const auto* group = dynamic_cast<const eng::Group*>(toggle.get());
  // A missing or empty toggle ends the call before any flag is written, so the record stays as it
  // was.
  if (!group || group->children().empty()) return false;
  const eng::DisplayPtr hit = group->children().front();

  // Done before the tap: the toggle answers a tap only once its booster is unlocked.
  User& user = USER();
  user.data().flag[step->flag] = 1;
  user.data().flag["tutorNewsLevelup"] = 1;
  user.call("setBossLogLoseCounter", Json::array({0}));
  user.save();

  auto t = dialog::showTutor(boss.board());
  if (!t) return false;
  const double ty = hit->y();
  t->setTouchArea({.target = hit});
  t->setMask({.target = hit});
  t->showMask({.alpha = 0.9});
  t->zoom({.target = hit, .scale = 1.1});
  t->showArrow({.x = step->arrowX, .y = ty + step->arrowY, .scale = {-0.25, -0.25}, .rotation = step->arrowRotation, .delay = 200});
  t->showText({.x = step->textX, .y = ty - 110, .text = step->title, .delay = 200});
  t->showDesc({.x = step->textX, .y = ty - 80, .text = step->desc, .delay = 200});
  WAIT(700);
  t->waitInput();
  closeTutor(*t, 500);
  return true;
}

bool showTutorBoosterAns(Scene& boss) { return showTutorBooster(boss, "ans"); }
bool showTutorBoosterScore(Scene& boss) { return showTutorBooster(boss, "score"); }
bool showTutorBoosterTime(Scene& boss) { return showTutorBooster(boss, "time"); }

}  // namespace morvane::tutor
