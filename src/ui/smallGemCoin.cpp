/*
 * Draws the wallet row and turns presses on it into a shop tab. The constructor makes the strip,
 * the icons and the amounts, and its closing update fills in the numbers and positions; later
 * updates repeat just that. tabAt reads the icons' placed edges, so what a press opens follows the
 * latest layout. Without a player record the amounts show zero.
 */
#include "src/ui/smallGemCoin.hpp"

#include "engine/display/shapes.hpp"
#include "engine/input/input.hpp"
#include "lib/_APP.hpp"
#include "lib/helpers.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/kit.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_USER.hpp"
#include "src/dialog/panel.hpp"
#include "src/ui/economyArt.hpp"

namespace morvane {

namespace {

constexpr const char* kModule = "src.ui.smallGemCoin";
constexpr double kIconHeight = 18;

// An icon of the row, drawn kIconHeight high whatever its picture's own size.
eng::DisplayPtr rowIcon(eng::Group& parent, const std::string& path, const std::string& id) {
  // Made at scale 1 so that its height gives the factor: a picture 72 high gets 18 / 72 = 0.25. A
  // height of 0 would divide by zero, so the scale then stays as it is.
  eng::DisplayPtr icon = economy::iconAt(parent, path, 1, 0);
  const double h = icon->height();
  if (h > 0) icon->setScale(kIconHeight / h, kIconHeight / h);
  icon->setId(id);
  return icon;
}

bool hasPlayer() { return globals().peek("_USER") && USER().hasRecord(); }

double leftEdge(const eng::DisplayObject& o) { return o.x() - economy::drawnWidth(o) * o.anchorX(); }

}  // namespace

SmallGemCoin::SmallGemCoin(bool showTicket, bool noShowShop) : noShowShop_(noShowShop) {
  auto strip = std::make_shared<eng::Rect>(W(), kStripHeight);
  strip->setId("strip");
  strip->setAlpha(0);
  strip->setHitTestable(!noShowShop);
  strip->addListener("touch", [this](eng::Event& e) {
    auto* t = dynamic_cast<eng::TouchEvent*>(&e);
    if (!t || t->phase != eng::TouchPhase::Began) return !noShowShop_;
    return onPress(t->x);
  });
  insert(strip);
  strip_ = strip;
  coinIcon_ = rowIcon(*this, "img/icon/coin.png", "coinIcon");
  coin_ = economy::amountAt(*this, "0", kFontSize, 0);
  coin_->setId("coin");
  gemIcon_ = rowIcon(*this, "img/icon/gem.png", "gemIcon");
  gem_ = economy::amountAt(*this, "0", kFontSize, 0);
  gem_->setId("gem");
  // Decided once, here: a level reached later adds no ticket pair to a row already made.
  const bool ticketAllowed = hasPlayer() && USER().data().lv() >= APP().lv.ticket;
  if (showTicket && ticketAllowed) {
    ticketIcon_ = rowIcon(*this, "img/item/ticket.png", "ticketIcon");
    ticket_ = economy::amountAt(*this, "0", kFontSize, 0);
    ticket_->setId("ticket");
  }
  update();
}

void SmallGemCoin::update() {
  const bool player = hasPlayer();
  // Laid out from the right end leftwards: each amount, then its icon just left of it.
  double pos = RIGHT(kRightMargin);
  // The text goes in first because the width measured next depends on it. With pos at 300, an
  // amount 40 wide and an icon 18 wide, the icon's right edge lands at 300 - 40 - 3 = 257, its
  // left edge at 239, and the next pair starts at 229.
  const auto pair = [&pos](const eng::DisplayPtr& icon, BitmapLabel& amount, const std::string& text) {
    amount.setText(text);
    amount.setAnchor(1, 0.5);
    amount.setX(pos);
    pos -= economy::drawnWidth(amount) + kIconGap;
    icon->setAnchor(1, 0.5);
    icon->setX(pos);
    pos = leftEdge(*icon) - kPairGap;
  };
  if (ticketIcon_) {
    const double tickets = player ? toNumber(USER().call("get", Json::array({"item", "ticket"}))).value_or(0) : 0;
    pair(ticketIcon_, *ticket_, numberToText(tickets));
  }
  pair(gemIcon_, *gem_, formatMoney(player ? USER().data().gem() : 0));
  pair(coinIcon_, *coin_, formatMoney(player ? USER().data().coin() : 0));
}

// Gem is tested first because it lies right of the coin, and a press there passes both tests. With
// icon edges at 250 and 180, x 260 gives gem, 200 gives coin and 100 gives nothing.
std::string SmallGemCoin::tabAt(double stageX) const {
  // Both edges in stage units, as the touch is.
  if (stageX >= gemIcon_->contentBounds().xMin) return "gem";
  if (stageX >= coinIcon_->contentBounds().xMin) return "coin";
  return "";
}

bool SmallGemCoin::onPress(double stageX) {
  if (noShowShop_) return false;
  const std::string tab = tabAt(stageX);
  // A press left of the coin icon still returns true, but opens nothing.
  if (tab.empty()) return true;
  dialog::playSound("click_3");
  if (Storyboard* board = findStoryboard()) board->showOverlay("dialog.shopVendor", {.data = Json{{"tabValue", tab}}});
  return true;
}

void registerSmallGemCoinModule() {
  dialog::declareSound("click_3");
  registerModule(kModule, [] {
    return std::any(UiConstructor([](UiRecord& record) -> eng::DisplayPtr {
      const Json& o = record.options;
      return std::make_shared<SmallGemCoin>(o.value("showTicket", false) == true, o.value("noShowShop", false) == true);
    }));
  });
}

}  // namespace morvane
