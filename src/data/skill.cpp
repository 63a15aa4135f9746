/*
 * Builds the subject rows from the data file, writes them out as JSON and finds a subject's id by
 * its name.
 */
#include "src/data/skill.hpp"

namespace morvane::data {

Json SkillRecord::toJson() const {
  Json j = Row::toJson();
  j["name"] = name;
  j["type"] = type;
  j["status"] = status;
  j["pic"] = pic.toJson();
  j["amount"] = amount.get();
  j["lv"] = lv.get();
  j["correct"] = correct.get();
  j["wrong"] = wrong.get();
  return j;
}

bool SkillRecord::setField(std::string_view field, const Json& value) {
  return assignNumber(field, value,
                      {{"status", &status}, {"amount", &amount}, {"lv", &lv}, {"correct", &correct}, {"wrong", &wrong}}) ||
         Row::setField(field, value);
}

SkillSet::SkillSet() : SkillSet(readDataFile("src/data/skill.json")) {}

SkillSet::SkillSet(Json rows) {
  global = {"_C2", "_SKILL"};
  init = std::move(rows);
}

void SkillSet::onLoad(DS&, Json rows, DataIndex) {
  numberRows<SkillRecord>(*this, rows, [](SkillRecord& s, const Json& r) {
    // The default picture path uses the row's id, so numberRows must have set it before this
    // builder runs; row 7 gets img/skill/7.png.
    s.name = textOf(r, "name");
    s.pic = {.path = "img/skill/" + std::to_string(s.id) + ".png", .scale = 0.33,
             .offset = std::array{0.0, 0.0}};
    // Comes after the defaults, so that the row's own picture settings win.
    s.pic.overlay(valueOf(r, "pic"));
    for (Guarded* g : {&s.amount, &s.lv, &s.correct, &s.wrong}) g->set(0);
  });
}

std::vector<std::shared_ptr<SkillRecord>> skills(DS& ds) { return rowsAs<SkillRecord>(ds.load("skill").data); }

// Loads the set on first use. The match is exact and against the stored name, not its translation;
// if two rows share a name, the earlier one wins.
int skillIdByName(DS& ds, std::string_view name) {
  // Every question of a reply is looked up: the typed rows are scanned without building records.
  const Rows& rows = ds.isLoaded("skill") ? ds.getAll("skill") : ds.load("skill").data;
  for (const RowPtr& row : rows)
    if (const auto* r = dynamic_cast<const SkillRecord*>(row.get()); r && r->name == name) return r->id;
  return 0;
}

}  // namespace morvane::data
