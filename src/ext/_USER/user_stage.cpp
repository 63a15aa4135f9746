#include "src/ext/_USER/user_stage.hpp"

#include <cstddef>
#include <memory>
#include <vector>

#include "src/_USER.hpp"
#include "src/data/stage.hpp"

namespace morvane {

namespace {

namespace status = data::status;
using StagePtr = std::shared_ptr<data::StageRecord>;
using QuestPtr = std::shared_ptr<data::QuestRecord>;

struct StageStatus {
  StagePtr stage, unlockStage;
  QuestPtr quest, unlockQuest;
};

void setAll(const StagePtr& stage, int value) {
  for (const auto& q : stage->quest) q->status = value;
}

// Derives every stage's and quest's status from the quests' win counts (see the header).
StageStatus stageStatus(User& user) {
  UserRecord& r = user.data();
  const std::vector<StagePtr> list = data::stages(user.ds());
  StageStatus out;
  for (const auto& stage : list)
    if ((stage->status == status::locked || stage->status == status::disabled) && !stage->quest.empty())
      stage->quest.front()->status = status::disabled;

  // The current quest: the first one below its goal; those passed on the way are clamped to it.
  double counted = 0;
  std::size_t s = 0, q = 0;  // positions in the lists, from 0
  for (std::size_t i = 0; i < list.size() && !out.quest; ++i) {
    for (std::size_t j = 0; j < list[i]->quest.size(); ++j) {
      const QuestPtr& quest = list[i]->quest[j];
      counted += 1;
      if (quest->win < quest->goal) {
        out.stage = list[i];
        out.quest = quest;
        s = i;
        q = j;
        break;
      }
      quest->win = quest->goal;
    }
  }
  r.stat["quest"] = numberJson(counted);
  r.stat["stage"] = 0;

  if (!out.quest) {
    // Every boss beaten: the last stage stays the current one until its completion was shown.
    if (list.empty()) return {};
    const StagePtr& last = list.back();
    r.stat["stage"] = last->id;
    for (std::size_t i = 0; i + 1 < list.size(); ++i) list[i]->status = status::finished;
    if (last->status == status::finished) return {};
    last->status = status::passed;
    QuestPtr lastQuest = last->quest.empty() ? nullptr : last->quest.back();
    if (lastQuest) lastQuest->status = status::passed;
    return {last, last, lastQuest, lastQuest};
  }

  const StagePtr& S = out.stage;
  const QuestPtr& Q = out.quest;
  r.stat["stage"] = S->id;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i < s) {
      list[i]->status = status::finished;
      setAll(list[i], status::finished);
    } else if (i > s) {
      if (i <= s + 2) {
        list[i]->status = status::locked;
        user.call("add", Json::array({"stage", list[i]->code}));
      } else {
        list[i]->status = status::disabled;
      }
      setAll(list[i], status::disabled);
    }
  }
  for (std::size_t j = 0; j < S->quest.size(); ++j)
    if (j != q) S->quest[j]->status = j < q ? status::finished : status::disabled;
  if (q > 0) S->status = status::normal;
  if (Q->win > 0) S->status = Q->status = status::normal;

  if (Q->status == status::normal) {
    S->status = status::normal;
    return out;
  }
  // The quest's unlock is still to be shown: the quest beaten before it is the one to animate.
  Q->status = status::disabled;
  const StagePtr previousStage = s > 0 ? list[s - 1] : nullptr;
  QuestPtr before;
  StagePtr holder;
  if (q > 0) {
    before = S->quest[q - 1];
    holder = S;
  } else if (previousStage && !previousStage->quest.empty()) {
    before = previousStage->quest.back();
    holder = previousStage;
  }
  if (before) before->status = status::passed;
  if (q == 0 && previousStage) {
    previousStage->status = status::passed;
    S->status = status::locked;
  }
  out.unlockStage = holder ? holder : (q == 0 ? previousStage : nullptr);
  out.unlockQuest = before;
  return out;
}

Json rowJson(const std::shared_ptr<Row>& row) { return row ? row->toJson() : Json(); }

}  // namespace

void installUserStage(User& user) {
  user.define("getStageStatus", [](User& u, const Json&) {
    const StageStatus st = stageStatus(u);
    return Json::array({rowJson(st.stage), rowJson(st.quest), rowJson(st.unlockStage), rowJson(st.unlockQuest)});
  });
}

}  // namespace morvane
