// Question subjects (data set "skill", globals "_C2" and "_SKILL"): 36 subjects, which are also
// the knowledge cards the player collects. `amount`, `lv`, `correct` and `wrong` are the player's
// and are guarded against memory editing.
#pragma once

#include "src/data/data_rows.hpp"

namespace morvane::data {

struct SkillRecord : Row {
  std::string name;  // shown through the text lookup; the question server names subjects by it
  std::string type = "skill";
  int status = status::normal;
  Picture pic;
  Guarded amount;  // cards collected
  Guarded lv;
  Guarded correct;
  Guarded wrong;

  Json toJson() const override;
  bool setField(std::string_view name, const Json& value) override;
};

class SkillSet : public DataSource {
 public:
  SkillSet();
  explicit SkillSet(Json rows);
  void onLoad(DS& ds, Json init, DataIndex index) override;
};

std::vector<std::shared_ptr<SkillRecord>> skills(DS& ds);

// The id of the subject whose name equals the question's `c2` text, or 0.
int skillIdByName(DS& ds, std::string_view name);

}  // namespace morvane::data
