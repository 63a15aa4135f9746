/*
 * Shows the store's products as cards under three tabs and starts a purchase when a card is
 * tapped. A tab change goes through setTabValue to update, which reads the catalogue afresh, picks
 * the ids for the tab, builds the cards and stores each product in its card's row record. touchEnd
 * reads that record back and calls startStorePurchase, whose busy flag lives in an engine service
 * and so also holds back purchases started from other screens. After a success the shop dialog's
 * list is redrawn.
 */
#include "src/ui/iapList.hpp"

#include "engine/display/shapes.hpp"
#include "lib/cowork.hpp"
#include "lib/display.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/timing.hpp"
#include "lib/ui/highlight.hpp"
#include "lib/ui/layout.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_IAP.hpp"
#include "src/_USER.hpp"
#include "src/dialog/panel.hpp"
#include "src/ui/iapPrice.hpp"
#include "src/ui/loading.hpp"

namespace morvane {

namespace {

constexpr const char* kModule = "src.ui.iapList";
constexpr const char* kTag = "[ui.iapList] ";
constexpr double kTabWidth = 220, kShowDelayMs = 10, kStartScale = 0.3;

// Kept as an engine service so that all callers share one flag, whichever list or screen they
// belong to.
struct PurchaseGate {
  explicit PurchaseGate(eng::Engine&) {}
  bool busy = false;
};
PurchaseGate& gate() { return eng::engine().service<PurchaseGate>(); }

eng::TimeFields localNow() {
  eng::WallClock& wall = eng::engine().wall();
  return wall.toLocal(wall.now());
}

// Checks each level before indexing, so a null catalogue or an entry that is not an object counts
// as not held.
bool holds(const Json& catalogue, const std::string& id) {
  return catalogue.is_object() && catalogue.contains("product") && catalogue["product"].is_object() &&
         catalogue["product"].contains(id) && catalogue["product"][id].is_object();
}

}  // namespace

void buildDescription(eng::Group& into, const Json& product, const char* part) {
  if (!product.is_object() || !product.contains(part)) return;
  // Only ProgrammingError is handled here; any other exception goes on to the caller.
  try {
    toui(&into, product[part]);
  } catch (const ProgrammingError& e) {
    // The descriptions come from the text table: a faulty one leaves its card short, not the store broken.
    logText(kTag + std::string("cannot build ") + part + " of " + product.value("id", "") + ": " + e.what());
  }
}

std::optional<std::string> promotionalPack(const std::string& tab, double iapPackMix, double iap889,
                                           const eng::TimeFields& local) {
  if (tab == "chest") {
    // Days count from 1 for Sunday to 7 for Saturday: Friday 16:59 still gives pack_chest_1, and
    // Friday 17:00 up to the end of Sunday gives pack_chest_2.
    const bool weekend = local.wday == 1 || local.wday == 7;
    const bool fridayEvening = local.wday == 6 && local.hour >= 17;
    return weekend || fridayEvening ? "pack_chest_2" : "pack_chest_1";
  }
  // Tested before the steps below, so with iap889 at 2 the coin tab gets pack_vip_1 even when
  // iapPackMix is 0. The gem tab does not look at this counter.
  if (tab == "coin" && iap889 > 1) return "pack_vip_1";
  if (tab != "coin" && tab != "gem") return std::nullopt;
  // The first matching step wins: 0 gives pack_flash_1, 1 and 2 pack_mix_2, 3 and 4 pack_mix_3, 5
  // and 6 pack_vip_1, and from 7 on there is no pack.
  if (iapPackMix <= 0) return "pack_flash_1";
  if (iapPackMix <= 2) return "pack_mix_2";
  if (iapPackMix <= 4) return "pack_mix_3";
  if (iapPackMix <= 6) return "pack_vip_1";
  return std::nullopt;
}

std::vector<std::string> tabProductIds(const Json& catalogue, const std::string& tab, const eng::TimeFields& local) {
  std::vector<std::string> wanted;
  if (auto pack = promotionalPack(tab, userFlag("iap_pack_mix"), userFlag("iap_889"), local)) wanted.push_back(*pack);
  // A missing list leaves only the pack. Without a catalogue the pack fails the check below too,
  // and the result is empty.
  const Json lists = catalogue.is_object() ? catalogue.value("list", Json::object()) : Json::object();
  if (lists.is_object() && lists.contains(tab) && lists[tab].is_array())
    for (const Json& id : lists[tab])
      if (id.is_string()) wanted.push_back(id.get<std::string>());
  std::vector<std::string> ids;
  for (const std::string& id : wanted) {
    // The lists come from the text table, which an update may change: a product it no longer
    // holds is left out rather than offered.
    if (holds(catalogue, id)) ids.push_back(id);
    else logText(kTag + std::string("no product ") + id + " for tab " + tab);
  }
  return ids;
}

bool storePurchaseBusy() { return gate().busy; }

bool startStorePurchase(const std::string& id, std::function<void()> onSuccess) {
  if (gate().busy || !findIAP()) return false;
  // Held from the tap on: the purchase's own lock covers the screen only from the next frame.
  gate().busy = true;
  SYNC([id, onSuccess = std::move(onSuccess)] {
    // The destructor frees the flag however the task leaves this block, by return or by exception;
    // a flag left set would keep every later purchase from starting.
    struct Release {
      ~Release() { gate().busy = false; }
    } release;
    IAP().buy(id, 300, [onSuccess](const PurchaseEvent&) {
      if (onSuccess) onSuccess();
    });
  }, "store purchase");
  return true;
}

IapList::IapList(IapListOptions options) : opt_(std::move(options)) {}

std::shared_ptr<IapList> IapList::make(IapListOptions options) {
  // build runs once a shared_ptr owns the list, since the handlers it sets up rely on
  // weak_from_this. The scene can be cleared only afterwards, because the scroll view takes it
  // from opt_.
  auto list = std::shared_ptr<IapList>(new IapList(std::move(options)));
  list->build();
  list->opt_.scene = nullptr;  // the scene owns the list, not the other way round
  return list;
}

void IapList::build() {
  const IapListBox& b = opt_.box;
  auto frame = std::make_shared<eng::RoundedRect>(b.width, b.height, 6);
  frame->setId("box");
  frame->setFillColor({0, 0, 0, 0.25});
  frame->setStroke({1, 1, 1, 0.25}, 1);
  frame->setY(b.y);
  insert(frame);

  std::vector<TabEntry> entries = {
      {.value = "coin", .icon = {{"texture", "img/icon/coin.png"}, {"wh", 14}, {"x", -28}}, .label = {{"x", 8}, {"text", _("金幣")}}},
      {.value = "gem", .icon = {{"texture", "img/icon/gem.png"}, {"wh", 14}, {"x", -28}}, .label = {{"x", 8}, {"text", _("寶石")}}},
      {.value = "chest", .icon = {{"texture", "img/item/chest_1.png"}, {"wh", 14}, {"x", -28}}, .label = {{"x", 8}, {"text", _("福袋")}}}};
  dialog::declareSound("click_3");
  tab_ = TAB(TabOptions{.buttons = std::move(entries),
                        .onRelease =
                            [this](eng::TouchEvent& e) {
                              const Json value = e.data.value("value", Json());
                              if (!value.is_string() || value.get<std::string>() == tabValue_) return;
                              std::weak_ptr<eng::DisplayObject> weak = weak_from_this();
                              const std::string v = value.get<std::string>();
                              // The redraw runs as a task, and the list may be gone by the time it
                              // starts, so the weak reference is checked first.
                              SYNC([weak, this, v] {
                                if (weak.lock()) setTabValue(v, true);
                              });
                            },
                        .width = kTabWidth,
                        .sound = "click_3",
                        .set = {.y = b.tabY, .id = "tab", .parent = nullptr}});
  for (const auto& item : tab_->tabs) item->setId(item->tabValue.get<std::string>());
  insert(tab_);

  view_ = SCROLLVIEW(ScrollViewOptions{.parent = this,
                                       .scene = opt_.scene,
                                       .id = "scrollView",
                                       .x = 0,
                                       .y = b.y,
                                       .width = b.width,
                                       .height = b.height - 2,
                                       .showScrollbar = true});
  view_->onTouchStart = [](const RowEvent& e) {
    auto* card = dynamic_cast<eng::Group*>(e.target.get());
    ScenePtr top = findStoryboard() ? findStoryboard()->getScene("#top") : nullptr;
    if (card && top) top->showHighlight(*card, HighlightOptions{.sizeRef = 1});
  };
  view_->onTouchCancel = [](const RowEvent&) {
    if (ScenePtr top = findStoryboard() ? findStoryboard()->getScene("#top") : nullptr) top->hideHighlight();
  };
  view_->onTouchEnd = [this](const RowEvent& e) { touchEnd(e.target); };
}

void IapList::touchEnd(const eng::DisplayPtr& card) {
  // Comes before the checks, so the highlight goes away even when the tap is then ignored.
  if (ScenePtr top = findStoryboard() ? findStoryboard()->getScene("#top") : nullptr) top->hideHighlight(true);
  if (!card) return;
  // update filled this record with the product; a card without a string id cannot be bought and is
  // ignored.
  const RowRecord* row = findRowRecord(*card);
  if (!row || !row->data.is_object() || !row->data.value("id", Json()).is_string()) return;
  if (storePurchaseBusy()) return;  // taps wait until the purchase under way has ended
  dialog::playSound("click_3");
  // The callback captures nothing of this list, which may be gone when the purchase succeeds, and
  // looks the dialogs up by name instead. The redraw reads the purchase counters again, so a
  // different pack may then head the tab.
  startStorePurchase(row->data["id"].get<std::string>(), [] {
    Storyboard* board = findStoryboard();
    if (!board) return;
    if (ScenePtr vendor = board->getScene("dialog.shopVendor"); vendor && vendor->lifecycle == SceneDef::shown)
      vendor->hide();
    if (ScenePtr shop = board->getScene("dialog.shop"); shop && shop->lifecycle <= SceneDef::shown)
      if (auto* holder = dynamic_cast<HasIapList*>(shop.get()); holder && holder->iapList())
        holder->iapList()->update(false);
  });
}

void IapList::setTabValue(const std::string& value, bool animate, bool quick) {
  // Must be set before update, which reads it to choose the products.
  tabValue_ = value;
  tab_->setValue(value);
  update(animate, quick);
}

std::vector<std::shared_ptr<eng::Group>> IapList::cards() const {
  std::vector<std::shared_ptr<eng::Group>> out;
  const eng::Group& items = *view_->groupItem;
  // Children count from 1. Only groups with the id prefix that update gives its cards are taken,
  // so other children of the item group are skipped.
  for (int i = 1; i <= items.childCount(); ++i)
    if (auto g = std::dynamic_pointer_cast<eng::Group>(items.child(i)); g && g->id().rfind("cell_", 0) == 0)
      out.push_back(g);
  return out;
}

void IapList::update(bool animate, bool quick) {
  // The view sleeps while its rows are replaced; init and wakeup follow once the new cards are in.
  view_->sleep();
  view_->clear();
  const Json catalogue = findIAP() ? findIAP()->getSpec() : Json();
  const Json styles = catalogue.is_object() ? catalogue.value("style", Json::object()) : Json::object();
  // Styles and variables are set outside this list's own state, so the styles must be in place
  // before the cards are built, and both are cleared after drawList to keep them out of later
  // builds.
  STYLE(styles);
  pins_.pinDescription(styles);
  Json products = Json::array();
  for (const std::string& id : tabProductIds(catalogue, tabValue_, localNow())) products.push_back(catalogue["product"][id]);
  const double margin = opt_.box.margin;
  const std::string os = OS();
  ScrollView& view = *view_;
  drawList(LayoutOptions{
      .data = products,
      .parent = view_.get(),
      .padding = {.x = 6, .y = 4},
      .margin = {.top = 7, .right = margin, .bottom = 50, .left = margin},
      .onDrawItem = [&](const LayoutItem& item) -> LayoutDrawn {
        const Json& p = item.data;
        auto card = std::make_shared<eng::Group>();
        card->setId("cell_" + p.value("id", ""));
        rowRecord(*card).data = p;
        // Hidden until showAnimation makes them visible. With animate the timer below calls it;
        // with quick alone that is left to the caller.
        if (animate || quick) card->setVisible(false);
        pins_.pinDescription(p.value("ui", Json()));
        pins_.pinDescription(p.value("icon", Json()));
        // Set before buildDescription so that the descriptions can use this card's values. tag_x
        // lies 14 to the right of the card's left edge, measured from its centre: a width of 200
        // gives -86.
        VAR("name", _(p.value("name", Json("")).is_string() ? p.value("name", "") : ""));
        VAR("width", item.width);
        VAR("tag_x", -item.width / 2 + 14);
        if (p.contains(os) && p[os].is_object() && p[os].contains("price")) VAR("price", p[os]["price"]);
        buildDescription(*card, p, "ui");
        buildDescription(*card, p, "icon");
        set(card, {.x = item.x, .y = item.y, .parent = &view});
        // Sends the card's touches through the scroll view, whose handlers from build then receive
        // the card as the target.
        card->addListener("touch", view.rowListener());
        return card;
      }});
  CLEAR_VAR();
  CLEAR_STYLE();
  view_->init();
  view_->wakeup();
  if (animate) {
    std::weak_ptr<eng::DisplayObject> weak = weak_from_this();
    // The list may be gone when the timer fires, hence the weak check before this is used.
    timer::delay(kShowDelayMs, [weak, this](const eng::TimerEvent&) {
      if (weak.lock()) showAnimation(300);
    });
  }
}

void IapList::showAnimation(double time) {
  for (const auto& card : cards()) {
    // The small scale is set before the card becomes visible, so it does not appear at full size
    // first. outBack overshoots 1 a little before it settles.
    card->setScale(kStartScale, kStartScale);
    card->setAlpha(1);
    card->setVisible(true);
    transition::play(card, TransitionParams{.xScale = 1, .yScale = 1, .time = time, .easing = eng::easing::outBack});
  }
}

void registerIapListModule() {
  registerModule(kModule, [] {
    return std::any(UiConstructor([](UiRecord& record) -> eng::DisplayPtr {
      IapListOptions o;
      // Options of another type are passed over and the defaults stay; a missing scene is then
      // taken from the parent, or from the default parent when the record has none.
      if (const auto* typed = std::any_cast<IapListOptions>(&record.typed)) o = *typed;
      if (!o.scene) o.scene = owningScene(record.parent ? record.parent : defaultParent());
      return IapList::make(std::move(o));
    }));
  });
  registerIapPriceModule();
}

}  // namespace morvane
