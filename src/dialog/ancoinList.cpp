// The ancient-coin table's screen: one row per piece, owned pieces marked; a tap on a piece not
// owned goes through a confirmation whose "確定" checks, pays and grants in one step.
#include "src/dialog/ancoinList.hpp"

#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/storyboardEx.hpp"
#include "src/_USER.hpp"
#include "src/data/collection.hpp"
#include "src/data/item.hpp"
#include "src/dialog/exchangeList.hpp"
#include "src/dialog/lottery.hpp"
#include "src/dialog/message.hpp"
#include "src/dialog/panel.hpp"

namespace morvane::dialog {

namespace {

// Measured from the middle of the row. The 36 wide picture centred at 28 leaves 10 to the left
// edge and ends at 46, so the name at 54 starts 8 after it.
constexpr double kPicX = -kExchangeRowW / 2 + 28, kNameX = -kExchangeRowW / 2 + 54, kPriceX = kExchangeRowW / 2 - 42;
// Pieces of this rarity and above carry a badge on the picture.
constexpr int kBadgeFrom = 3;

// The state lives on the scene itself. Rows are numbered from 1, so row `index` shows `table[index
// - 1]`, and the table must not be reordered while the rows are on screen.
class AncoinListScene : public ExchangeListScene {
 public:
  using ExchangeListScene::ExchangeListScene;
  AncoinTable table;
  // The item the list was opened with, kept so that the callback given to `wireExchangeList` can
  // set its status back to normal; null when there was none.
  std::shared_ptr<data::ItemRecord> openedWith;
};

void tapOffer(AncoinListScene& s, int index);

// A count that cannot be read as a number is taken as 0, so prices then show as out of reach.
double ancoins() { return toNumber(USER().call("get", Json::array({"item", "ancoin"}))).value_or(0); }

// Null when no piece has this row id; callers must check.
std::shared_ptr<data::CollectionRecord> pieceOf(const AncoinOffer& o) {
  return rowAs<data::CollectionRecord>(USER().ds().find("collection", Json(o.value)));
}

std::string ancoinTexture() {
  const auto row = data::findItem(USER().ds(), "ancoin");
  return row ? row->pic.path : "";
}

void drawRow(AncoinListScene& s, int index) {
  const AncoinOffer& o = s.table[static_cast<std::size_t>(index - 1)];
  const auto piece = pieceOf(o);
  // The row is added before the piece is checked, so an unknown piece leaves a bare row and the
  // numbering of the rows below stays in step with the table.
  auto row = addExchangeRow(s, index);
  if (!piece) return;
  auto pic = picture(piece->pic.path, 36, 36);
  pic->setId("pic");
  pic->setX(kPicX);
  row->insert(pic);
  auto name = line(_(piece->name), 15);
  name->setId("name");
  name->setAnchorX(0);
  name->setX(kNameX);
  fitWidth(*name, 110);
  row->insert(name);
  if (piece->rarity >= kBadgeFrom) {
    addBadge(*row, rarityLook(piece->rarity).first, rarityColor(piece->rarity), kPicX + 2, -15);
  }
  // An owned piece is greyed and marked in the place of its price; returning here keeps the price
  // from being drawn too.
  if (o.isBought) {
    pic->setFillEffect(eng::FillEffect{.name = "filter.grayscale"});
    auto owned = line(_("已擁有"), 13, {0.8, 0.8, 0.8, 1});
    owned->setId("owned");
    owned->setX(kPriceX);
    row->insert(owned);
    return;
  }
  // Strictly greater: with 9 coins a price of 9 is payable and a price of 10 is dimmed.
  const bool short_ = o.req > ancoins();
  if (short_) dimPicture(*pic);
  auto price = priceTag(ancoinTexture(), o.req, short_);
  price->setX(kPriceX);
  row->insert(price);
}

void build(AncoinListScene& s) {
  std::weak_ptr<Scene> weak = s.self();
  // The table is read at each call, not copied, so a piece bought since the rows were drawn is
  // refused as well. Rows out of range are refused before the table is touched.
  const auto pressable = [weak](int index) {
    auto live = std::static_pointer_cast<AncoinListScene>(weak.lock());
    if (!live || index < 1 || index > static_cast<int>(live->table.size())) return false;
    return !live->table[static_cast<std::size_t>(index - 1)].isBought;
  };
  const auto onRow = [weak](int index) {
    if (auto live = std::static_pointer_cast<AncoinListScene>(weak.lock())) tapOffer(*live, index);
  };
  const int rows = static_cast<int>(s.table.size());
  buildExchangeList(s, "收集品兌換表 (每日更新)", rows, pressable, onRow);
  for (int i = 1; i <= rows; ++i) drawRow(s, i);
  // An empty table is a valid result, for instance when the player owns every piece, and shows the
  // notice instead of rows.
  s.parts.empty->setVisible(rows == 0);
}

// "確定" of the confirmation: the table may have closed meanwhile; then nothing is bought.
void confirmed(const std::weak_ptr<Scene>& weak, int index) {
  auto s = std::static_pointer_cast<AncoinListScene>(weak.lock());
  // `closing` is tested as well as the pointer, because a scene on its way out can still be alive.
  if (!s || s->closing) return;
  const auto piece = pieceOf(s->table[static_cast<std::size_t>(index - 1)]);
  // This call makes the binding check: coins and ownership may have changed while the confirmation
  // was open.
  const AncoinPurchase r = buyAncoinOffer(USER(), s->table, static_cast<std::size_t>(index - 1));
  Storyboard& board = s->board();
  switch (r.kind) {
    case AncoinPurchase::Kind::unavailable:
      // Nothing was paid, so the list stays open and takes taps again; the other two results go on
      // to `close`.
      s->busy = false;
      return;
    case AncoinPurchase::Kind::shortage:
      board.showOverlay("dialog.resourceNotEnough", {.data = Json{{"price", r.price}}});
      break;
    case AncoinPurchase::Kind::bought:
      // `piece` cannot be null here, since `buyAncoinOffer` reports `bought` only after finding
      // the same row.
      board.showOverlay("dialog.lottery", {.data = Json{{"drop", "collection#" + piece->code + "=1"}}});
      break;
  }
  s->close();
}

void tapOffer(AncoinListScene& s, int index) {
  // A copy, so the values used for the texts do not depend on the table staying in place.
  const AncoinOffer offer = s.table[static_cast<std::size_t>(index - 1)];
  const auto piece = pieceOf(offer);
  if (!piece) return;
  playSound("click_2");
  Storyboard& board = s.board();
  // An early check that spares the player a confirmation that could not succeed. The list closes
  // after the shortage notice is put up.
  if (ancoins() < offer.req) {
    board.showOverlay("dialog.resourceNotEnough",
                      {.data = Json{{"price", Json{{"type", "item"}, {"code", "ancoin"}, {"amount", numberJson(offer.req)}}}}});
    return s.close();
  }
  // One purchase per showing: further taps wait until the confirmation is answered.
  s.busy = true;
  // The confirmation can outlive the list, so its callbacks hold the scene weakly.
  std::weak_ptr<Scene> weak = s.self();
  board.showOverlay("dialog.confirm",
                    {.options = ConfirmOptions{.title = _F("兌換: %s?", _(piece->name)),
                                               .msg = _F("需要古老錢幣:%d", static_cast<long long>(offer.req)),
                                               .onYes = [weak, index](Scene& c) {
                                                 // The confirmation is told to hide before the
                                                 // purchase runs, because the purchase may put up an
                                                 // overlay of its own.
                                                 c.hide();
                                                 confirmed(weak, index);
                                               },
                                               .onNo = [weak](Scene& c) {
                                                 // Declining must clear `busy`, or the list would
                                                 // stay blocked after the confirmation is gone.
                                                 c.hide();
                                                 if (auto live = std::static_pointer_cast<AncoinListScene>(weak.lock()))
                                                   live->busy = false;
                                               }}});
}

}  // namespace

ScenePtr makeAncoinList() {
  // The scene is created as an `AncoinListScene`, which is what makes the static casts in the
  // handlers valid.
  auto scene = storyboard().newScene<AncoinListScene>();
  scene->on("beforeEnter", [](Scene& base, const SceneParams& p) {
    auto& s = static_cast<AncoinListScene&>(base);
    s.openedWith = openedWithItem(p);
    // Loaded before `build`, which takes the number of rows and their contents from the table.
    s.table = loadAncoinTable(USER());
    build(s);
  });
  wireExchangeList(*scene, [](ExchangeListScene& base) {
    auto& s = static_cast<AncoinListScene&>(base);
    if (s.openedWith) s.openedWith->status = data::status::normal;
  });
  return scene;
}

}  // namespace morvane::dialog
