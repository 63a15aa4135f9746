// "ui.room.labelQuestion": the question of the round with its sponsor's logo and sponsor line, and
// the logo's download. The question stands between the top bar and the scene's score gauge
// `scoreBarP1`, which must exist when the label is made.
#pragma once

#include <memory>
#include <string>

#include "engine/display/group.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_LABEL.hpp"
#include "src/ext/match/match_screens.hpp"

namespace morvane {

class QuestionLabel : public eng::Group, public match::RoomScreen::LabelQuestion {
 public:
  static constexpr const char* kTag = "ui.room.labelQuestion";

  std::shared_ptr<Label> questionSizeTester;  // hidden, one line: the question's natural width
  std::shared_ptr<ShadowLabel> question;
  std::shared_ptr<ImgHolder> imgVendor;
  eng::DisplayPtr rectVendor;
  std::shared_ptr<Label> labelVendor;
  double offsetX = 0;
  double realWidth = 0;  // the question's wrap width: the screen width less 100

  void build(const eng::Group& parent);
  // The parts, with the question placed from the height of the area below it.
  void buildAt(double areaHeight);

  // The question's font size by its length in UTF-8 bytes.
  static double fontSizeFor(const std::string& text);

  void show(const Json& question) override;
  void hide() override;
  // A background download of the logo into "logo/<qdb>/" of "tmp", for a bare file name and a
  // question bank code only; it never takes the `_HTTP` slot, which the question fetch may hold.
  void downloadLogo(const std::string& file) override;

 protected:
  // Everything transparent, then the question's size, text and place, the logo and the sponsor line
  // set; `hasLogo` and `hasSponsor` tell what was set.
  void prepare(const Json& question);
  bool hasLogo = false, hasSponsor = false;

 private:
  double left() const;  // where the question's line starts before centring
};

// Makes "src.ui.room.labelQuestion" loadable by `_UI` (built against the record's parent).
void registerRoomLabelQuestionModule();

}  // namespace morvane
