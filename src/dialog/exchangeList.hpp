// What the two daily exchange tables share: the age rule of their saved files, the tolerant
// readers of whole numbers in them, the bag cell they may be opened with, and the pop-up list
// (backdrop, framed panel with a title, a scrolling column of rows and the hidden "無商品可兌換").
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/text.hpp"
#include "lib/base.hpp"
#include "lib/display.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/_SCROLLVIEW.hpp"
#include "src/data/item.hpp"

namespace morvane::dialog {

// Seconds a table lives: `ancoin` of `_APP.expire` (43200 when no configuration is loaded).
double tableLifetime();
// Whether the saved file `name` ("doc") exists and is younger than the lifetime. A file stamped
// later than now (the device clock was set back) counts as expired.
bool tableIsFresh(std::string_view name);

// The value as a whole number within [lo, hi]; nothing for any other value or type.
std::optional<double> wholeIn(const Json& v, double lo, double hi);

// The item row the table was opened with: the option record of a bag cell. Accepted forms are the
// reference the bag passes (ItemCellRef), a cell of the grid kit (its `row`) or the item row itself;
// anything else gives null.
std::shared_ptr<data::ItemRecord> openedWithItem(const SceneParams& params);

// The pop-up list of a table.
struct ExchangeListParts {
  std::shared_ptr<eng::Rect> bg;
  std::shared_ptr<eng::Group> panel;  // id "dialog"
  std::shared_ptr<eng::Text> title, empty;
  std::shared_ptr<ScrollView> list;
};

class ExchangeListScene : public Scene {
 public:
  using Scene::Scene;
  ExchangeListParts parts;
  bool closing = false;  // hide has been asked
  bool busy = false;     // a purchase is under way: taps on rows are ignored
  // Closes the table once.
  void close();
};

inline constexpr double kExchangeRowW = 250, kExchangeRowH = 52;

// Builds the backdrop (a tap closes), the panel for `rows` rows with the title and the list. A
// press on a row that `pressable(index)` accepts shows the highlight; a release there runs
// `onRow(index)` (rows are 1-based, ids "row_<index>").
void buildExchangeList(ExchangeListScene& s, const std::string& title, int rows,
                       std::function<bool(int index)> pressable, std::function<void(int index)> onRow);
// A row group of the list at `index`: its face and room for its contents.
std::shared_ptr<eng::Group> addExchangeRow(ExchangeListScene& s, int index);
// Entering: the backdrop darkens over 500 ms, the panel fades in over 300 ms.
void enterExchangeList(ExchangeListScene& s);
// The life both tables share: removed once closed; entering runs `onEnter` (what the table marks
// seen), then fades the table in; the back key closes it with a click; exiting fades it out.
void wireExchangeList(ExchangeListScene& s, std::function<void(ExchangeListScene&)> onEnter);
// Leaving: panel and backdrop fade over 200 ms, the highlight below is hidden, 100 ms more.
void exitExchangeList(ExchangeListScene& s);

// A price line in a row: the resource picture at 22 × 22 and the number, red when `short_`.
std::shared_ptr<eng::Group> priceTag(const std::string& iconTexture, double price, bool short_);
// The slanted tag over a row's picture (id "badge", its text "badge.text") on a dark plate, so that
// it reads over any picture.
void addBadge(eng::Group& row, const std::string& text, const ColorValue& color, double x, double y);
// Grey and half transparent (a sold-out or unaffordable picture).
void dimPicture(eng::DisplayObject& picture);

}  // namespace morvane::dialog
