// "dialog.skillList", the knowledge cards: the cards collected so far grouped by category, three to a
// row, each with its level, its progress towards the next level, the "new" mark and, when it can
// rise, a bobbing arrow; and "dialog.skill", one card's bonus, progress and price with "升級" (its
// option value is a SkillCardRef with the list's cell).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/timer.hpp"
#include "lib/storyboardEx.hpp"
#include "src/data/skill.hpp"
#include "src/dialog/cellGrid.hpp"
#include "src/dialog/tabbedGrid.hpp"
#include "src/ext/_USER/user_skill.hpp"
#include "src/ext/_UTIL.hpp"

namespace morvane {
class FullscreenDialog;
class Progress;
class Label;
}  // namespace morvane

namespace morvane::dialog {

// The progress of a card at its level: the curve's numbers and `value`, the copies towards the next.
struct LevelupInfo {
  double total = 0, start = 0, needs = 0, value = 0;
};
LevelupInfo levelupInfo(const data::SkillRecord& card);

// A card cell of the list: the card, its progress record and its level label.
class SkillCell : public GridCell {
 public:
  LevelupInfo info;
  std::shared_ptr<Label> lv;
  std::shared_ptr<Progress> bar;
};

// The bobbing arrow "img/icon/up.png" over a card that can rise: up for 500 ms, down for 500 ms,
// every second, until it is removed or the owner's timers are cancelled.
class BobbingArrows {
 public:
  void show(eng::Group& into, double x, double y);  // once per group
  void hide(eng::Group& from);
  void cancelAll();

 private:
  std::map<const eng::Group*, eng::TimerHandle> loops_;
};

class SkillListScene : public Scene, public HasFullscreenDialog, public HasBadgeAndGrid, public TabbedGrid {
 public:
  using Scene::Scene;
  HasResourceUpdate* fullscreenDialog() override;

  // The new-entry counts of the tab bar.
  void updateBadge() override { updateTabBadges(); }
  // The cell's progress, "new" mark, status and arrow from the card as it is now.
  void updateItemStatus(SkillCell& cell);
  // Unlocks the card-count achievements reached; saves once when a flag was set.
  void unlockAchievement();

  BobbingArrows arrows;
};

struct SkillCardRef {
  std::weak_ptr<SkillCell> cell;
};

// What a press of "升級" did, decided in one step.
struct SkillLevelup {
  enum class Kind { raised, missingCopies, shortage } kind = Kind::missingCopies;
  double missing = 0;       // copies still to collect
  Json cost = nullptr;      // the price of the next level
  Json shortage = nullptr;  // the check's result, for a shortage
};
// Checks copies and money for the next level and, when both suffice, pays and raises the level.
SkillLevelup levelUpSkill(data::SkillRecord& card);

ScenePtr makeSkillList();
ScenePtr makeSkill();

// Registers "src.dialog.skillList" and "src.dialog.skill".
void registerSkillDialogs();

}  // namespace morvane::dialog
