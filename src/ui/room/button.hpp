// "ui.room.button": one answer button of the match scene, on the kit's touch core. A face with a
// light gradient (`imgDefault`), the pressed look (`imgOver`), the tint layer (`imgCover`, the
// face's shape, hidden until a colour is shown on it) and the option text `label`.
#pragma once

#include <memory>
#include <string>

#include "engine/display/image.hpp"
#include "engine/display/shapes.hpp"
#include "lib/ui/_BASE_BUTTON.hpp"
#include "lib/ui/_LABEL.hpp"

namespace morvane {

class AnswerButton : public BaseButton {
 public:
  static constexpr double kFaceInset = 12, kCorner = 5;
  static constexpr int kSmallFromColumns = 18;

  std::shared_ptr<eng::RoundedRect> imgDefault, imgCover;
  eng::DisplayPtr imgOver;
  std::shared_ptr<Label> label;
  std::string status = "normal";  // or "disabled"
  bool isHit = false;
  double yi = 0;  // the starting place, set by the set
  int index = 0;  // 1 to 4: the option the button shows

  // Display columns of a text: one a character, two for a character of more than one byte.
  static int columns(const std::string& text);

  void build();
  void setText(const std::string& text);  // from 18 columns the small size, else the large one
  void setColor(const ColorValue& color);  // the text colour
  void setStatus(const std::string& status);
  void focus() override;
  void unfocus() override;
  void reset();  // alpha 0, white face, no cover, option colour, "normal"
  void show();   // the pop from 0.1 through 1.1 and 0.9 to 1

  // The face tinted by a colour over its gradient (white at alpha 0.9 after a reset).
  void tintFace(eng::Color color);
  // The cover filled with a colour; shown (alpha untouched).
  void fillCover(eng::Color color);
  bool isCoverShown() const { return imgCover && imgCover->isVisible(); }

  double w = 100, h = 30;  // the button's size (the face is 12 smaller)

 private:
  eng::TweenHandle show_;
};

// The face's gradient from "#ffffff" at the top left to "#cfcfcf" at the bottom right, each stop
// multiplied by `tint`.
eng::Paint answerFacePaint(eng::Color tint = {});

// The options of an answer button module from its data options (`text`, `textOffset`, `color`, sizes).
ButtonOptions answerButtonOptions(const Json& options);

// Makes "src.ui.room.button" loadable by `_UI`: options `text`, `textOffset`, `color`, `width`/
// `height` (also `w`, `h`, `wh`), default 100 by 30.
void registerRoomButtonModule();

}  // namespace morvane
