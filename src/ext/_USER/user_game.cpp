#include "src/ext/_USER/user_game.hpp"

#include <memory>
#include <optional>
#include <string>

#include "lib/helpers.hpp"
#include "src/_USER.hpp"
#include "src/data/stage.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/ext/_USER/user_resource.hpp"

namespace morvane {

namespace {

namespace status = data::status;
using StagePtr = std::shared_ptr<data::StageRecord>;
using QuestPtr = std::shared_ptr<data::QuestRecord>;

Json argAt(const Json& args, std::size_t i) {
  const Json a = argList(args);
  return i < a.size() ? a[i] : Json();
}

// A stage given as a row (its id), a code or an id.
StagePtr stageOf(DS& ds, const Json& given) {
  Json key = given;
  if (given.is_object()) key = given.contains("id") ? given["id"] : given.value("code", Json());
  if (!key.is_string() && !key.is_number()) return nullptr;
  return rowAs<data::StageRecord>(ds.find("stage", key));
}

// A quest of the stage given as a row (its id) or its position.
QuestPtr questOf(const StagePtr& stage, const Json& given) {
  const Json key = given.is_object() ? given.value("id", Json()) : given;
  if (!stage || !key.is_number()) return nullptr;
  for (const auto& q : stage->quest)
    if (q->id == key.get<double>()) return q;
  return nullptr;
}

QuestPtr firstActiveQuest(const StagePtr& stage) {
  if (!stage) return nullptr;
  for (const auto& q : stage->quest)
    if (q->win < q->goal) return q;
  return nullptr;
}

void unlockQuest(User& user, StagePtr stage, QuestPtr quest) {
  if (!stage || !quest || quest->win < quest->goal) return;
  DS& ds = user.ds();
  const auto list = data::stages(ds);
  for (const RsEntry& e : DS::parseRs(quest->field("unlock"))) {
    if (e.type == "stage") {
      const auto opened = rowAs<data::StageRecord>(ds.find("stage", e.code));
      if (!opened) continue;
      user.call("add", Json::array({"stage", opened->code}));
      const bool done = opened->status == status::finished;
      if (!done) {
        opened->status = status::isNew;
        if (const QuestPtr first = firstActiveQuest(opened);
            first && first->status != status::finished && first->status != status::passed)
          first->status = status::normal;
      }
      user.data().stat["stage"] = opened->id - 1;
      if (!done && static_cast<std::size_t>(opened->id) < list.size()) {
        const StagePtr& next = list[opened->id];
        next->status = status::locked;
        user.call("add", Json::array({"stage", next->code}));
      }
    } else if (e.type == "quest") {
      const std::optional<double> position = toNumber(e.code);
      if (const QuestPtr q = position ? questOf(stage, numberJson(*position)) : nullptr; q && q->status == status::disabled)
        q->status = status::isNew;
    }
  }
  if (!firstActiveQuest(stage)) stage->status = status::passed;
}

}  // namespace

void installUserGame(User& user) {
  user.define("getFirstActiveQuest", [](User& u, const Json& args) {
    const QuestPtr q = firstActiveQuest(stageOf(u.ds(), argAt(args, 0)));
    return q ? q->toJson() : Json();
  });
  user.define("getFirstActiveStage", [](User& u, const Json&) {
    StagePtr last;
    for (const auto& stage : data::stages(u.ds())) {
      if (stage->status == status::disabled || stage->status == status::locked || stage->status == status::invisible)
        break;
      last = stage;
    }
    return last ? last->toJson() : Json();
  });
  user.define("unlockQuest", [](User& u, const Json& args) {
    const GameRecord* game = currentGame();
    const Json givenStage = argAt(args, 0), givenQuest = argAt(args, 1);
    const StagePtr stage = givenStage.is_null() ? (game ? game->stage : nullptr) : stageOf(u.ds(), givenStage);
    const QuestPtr quest = givenQuest.is_null() ? (game ? game->quest : nullptr) : questOf(stage, givenQuest);
    unlockQuest(u, stage, quest);
    return Json();
  });
}

}  // namespace morvane
