// The gem table's screen: one row per offer, the coin offer to the gem-to-coin exchange, item
// offers through a confirmation whose "確定" checks, pays and grants in one step.
#include "src/dialog/gemList.hpp"

#include "lib/i18n.hpp"
#include "lib/storyboardEx.hpp"
#include "src/_USER.hpp"
#include "src/data/item.hpp"
#include "src/dialog/exchangeList.hpp"
#include "src/dialog/message.hpp"
#include "src/dialog/panel.hpp"

namespace morvane::dialog {

namespace {

constexpr double kPicX = -kExchangeRowW / 2 + 28, kNameX = -kExchangeRowW / 2 + 54, kPriceX = kExchangeRowW / 2 - 42;
// Exclusive: an offer at 2 gems has no badge, one at 3 has it.
constexpr double kRareAbove = 2;

class GemListScene : public ExchangeListScene {
 public:
  using ExchangeListScene::ExchangeListScene;
  GemTable table;
};

void tapOffer(GemListScene& s, int index);

struct OfferLook {
  std::string name, texture;
};

// Coins have no item record to look up, so their look is fixed here. An unknown code shows as the
// raw code with an empty texture, and the row is still drawn.
OfferLook lookOf(const GemOffer& o) {
  if (o.type == "coin") return {_("金幣"), "img/icon/coin.png"};
  const auto row = data::findItem(USER().ds(), o.code);
  if (!row) return {o.code, ""};
  return {_(row->name), row->pic.path};
}

double gems() { return USER().data().gem(); }

void drawRow(GemListScene& s, int index) {
  const GemOffer& o = s.table[static_cast<std::size_t>(index - 1)];
  auto row = addExchangeRow(s, index);
  // An empty offer keeps its place as a question mark, so row numbers stay in step with table
  // positions.
  if (o.isEmpty()) {
    auto q = picture("img/icon/question.png", 28, 28);
    q->setId("question");
    q->setAlpha(0.25);
    row->insert(q);
    return;
  }
  const OfferLook look = lookOf(o);
  auto pic = picture(look.texture, 36, 36);
  pic->setId("pic");
  pic->setX(kPicX);
  row->insert(pic);
  auto name = line(look.name + " x" + numberToText(o.amount), 15);
  name->setId("name");
  name->setAnchorX(0);
  name->setX(kNameX);
  fitWidth(*name, 110);
  row->insert(name);
  // Stands before the sold-out branch, so a bought rare offer keeps its badge.
  if (o.gem > kRareAbove) {
    addBadge(*row, _("稀有"), ColorValue{1, 0.85, 0.3, 1}, kPicX + 2, -15);
  }
  if (o.isBought) {
    dimPicture(*pic);
    auto sold = line(_("今日已售完"), 13, {0.8, 0.8, 0.8, 1});
    sold->setId("sold");
    sold->setX(kPriceX);
    row->insert(sold);
    return;
  }
  // The red colour reflects the gems held when the row is drawn; the tap compares them afresh.
  auto price = priceTag("img/icon/gem.png", o.gem, gems() < o.gem);
  price->setX(kPriceX);
  row->insert(price);
}

void build(GemListScene& s) {
  std::weak_ptr<Scene> weak = s.self();
  const auto pressable = [weak](int index) {
    auto live = std::static_pointer_cast<GemListScene>(weak.lock());
    // Rows count from 1 and the table from 0, so the bounds are tested before index - 1 is used.
    if (!live || index < 1 || index > static_cast<int>(live->table.size())) return false;
    const GemOffer& o = live->table[static_cast<std::size_t>(index - 1)];
    return !o.isEmpty() && !o.isBought;
  };
  const auto onRow = [weak](int index) {
    if (auto live = std::static_pointer_cast<GemListScene>(weak.lock())) tapOffer(*live, index);
  };
  buildExchangeList(s, "道具兌換表 (每日更新)", kGemTableRows, pressable, onRow);
  bool any = false;
  for (int i = 1; i <= static_cast<int>(s.table.size()); ++i) {
    drawRow(s, i);
    any = any || !s.table[static_cast<std::size_t>(i - 1)].isEmpty();
  }
  s.parts.empty->setVisible(!any);
}

// "確定" of the confirmation: the table may have closed meanwhile; then nothing is bought.
void confirmed(const std::weak_ptr<Scene>& weak, int index) {
  auto s = std::static_pointer_cast<GemListScene>(weak.lock());
  if (!s || s->closing) return;
  // Copied before the purchase, which is handed the table itself, so the overlays below show the
  // offer as it was confirmed.
  const GemOffer offer = s->table[static_cast<std::size_t>(index - 1)];
  const GemPurchase r = buyGemOffer(USER(), s->table, static_cast<std::size_t>(index - 1));
  Storyboard& board = s->board();
  switch (r.kind) {
    case GemPurchase::Kind::unavailable:
      // Nothing was bought and the table stays open, so its rows must accept taps again. The other
      // two outcomes close the table and leave busy set.
      s->busy = false;
      return;
    case GemPurchase::Kind::shortage:
      board.showOverlay("dialog.resourceNotEnough", {.data = Json{{"price", Json{{"gem", numberJson(offer.gem)}}}}});
      break;
    case GemPurchase::Kind::bought:
      board.showOverlay("dialog.lottery", {.data = Json{{"drop", Json{{"type", offer.type}, {"code", offer.code},
                                                                      {"amount", numberJson(offer.amount)}}}}});
      break;
  }
  s->close();
}

void tapOffer(GemListScene& s, int index) {
  const GemOffer offer = s.table[static_cast<std::size_t>(index - 1)];
  playSound("click_2");
  Storyboard& board = s.board();
  // An early test that spares the player a pointless confirmation. buyGemOffer can still report a
  // shortage, as the gems may change before the answer.
  if (gems() < offer.gem) {
    board.showOverlay("dialog.resourceNotEnough", {.data = Json{{"price", Json{{"gem", numberJson(offer.gem)}}}}});
    return s.close();
  }
  if (offer.type == "coin") {
    board.showOverlay("dialog.gemToCoin", {.data = Json{{"content", offer.toJson()}}});
    return s.close();
  }
  // One purchase per showing: further taps wait until the confirmation is answered.
  s.busy = true;
  const OfferLook look = lookOf(offer);
  std::weak_ptr<Scene> weak = s.self();
  board.showOverlay(
      "dialog.confirm",
      {.options = ConfirmOptions{.title = _F("兌換: %s x %d ?", look.name, static_cast<long long>(offer.amount)),
                                 .msg = _F("需要寶石:%d", static_cast<long long>(offer.gem)),
                                 .icon = {.texture = look.texture, .wh = 32},
                                 .onYes = [weak, index](Scene& c) {
                                   c.hide();
                                   // Passes the index and not the copied offer, so the purchase
                                   // works on the table as it stands when the player answers.
                                   confirmed(weak, index);
                                 },
                                 .onNo = [weak](Scene& c) {
                                   c.hide();
                                   // The table may be gone by the time of the answer, hence the
                                   // weak pointer.
                                   if (auto live = std::static_pointer_cast<GemListScene>(weak.lock())) live->busy = false;
                                 }}});
}

}  // namespace

ScenePtr makeGemList() {
  auto scene = storyboard().newScene<GemListScene>();
  scene->on("beforeEnter", [](Scene& base, const SceneParams&) {
    auto& s = static_cast<GemListScene&>(base);
    // Must precede build, which sizes its loop and draws its rows from the table.
    s.table = loadGemTable(USER());
    build(s);
  });
  wireExchangeList(*scene, [](ExchangeListScene&) {
    // Opening the table counts as having seen the gem item: each bag row with that code goes back
    // to normal status. Null rows are skipped.
    for (const auto& row : USER().data().itemList)
      if (row && row->code == "gem") row->status = data::status::normal;
  });
  return scene;
}

}  // namespace morvane::dialog
