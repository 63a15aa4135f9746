// "dialog.rating.rating_1": is the game fun? "有趣" leads to the stars, "無趣" to a suggestion sent
// with no star; both play "click_2".
#include "src/dialog/panel.hpp"
#include "src/dialog/rating/rating.hpp"

namespace morvane::dialog {

ScenePtr makeRating1() {
  const RatingOptions defaults{.title = "請給我們改善建議",
                               .msg = "您覺得「Morvane」有趣嗎？",
                               .icon = {.texture = "img/head/smile.png", .wh = 32},
                               .btnTextYes = "有趣",
                               .btnTextNo = "無趣"};
  return makeRatingBand(
      defaults, nullptr,
      [](Scene& s, RatingBand&) {
        playSound("click_2");
        s.board().showOverlay("dialog.rating.rating_2");
        s.hide();
      },
      [](Scene& s, RatingBand&) {
        playSound("click_2");
        s.board().showOverlay("dialog.rating.rating_3", {.data = Json{{"star", 0}}});
        s.hide();
      });
}

}  // namespace morvane::dialog
