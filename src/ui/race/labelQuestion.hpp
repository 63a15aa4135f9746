// "ui.race.labelQuestion": the race screen's question label. The match label placed over the fixed
// answer area, set (`setQuestion`) and shown (`show`) in two steps; test builds show fillers in place
// of the question and the sponsor's name.
#pragma once

#include "src/ui/room/labelQuestion.hpp"

namespace morvane {

class RaceQuestionLabel : public QuestionLabel {
 public:
  static constexpr const char* kTag = "ui.race.labelQuestion";

  void build(const eng::Group& parent);
  // Sets everything up transparent.
  void setQuestion(const Json& question);
  // Fades in what `setQuestion` set.
  void show(const Json& question) override;
};

// Makes "src.ui.race.labelQuestion" loadable by `_UI`.
void registerRaceLabelQuestionModule();

}  // namespace morvane
