/*
 * Builds the tab bar and swaps the dialog that holds it for the one whose tab is tapped. The
 * constructor picks the tabs from the tutorial flags, routes the bar's release event to release()
 * and draws the badges once. release() finds its scene by walking up the parents, so the bar has
 * to sit somewhere inside a scene for a tap to work.
 */
#include "src/ui/dialogNavigator.hpp"

#include "lib/display.hpp"
#include "lib/i18n.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/_SCROLLVIEW.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/_USER.hpp"
#include "src/ext/_BADGE.hpp"
#include "src/ui/loading.hpp"

namespace morvane {

namespace {

constexpr const char* kModule = "src.ui.dialogNavigator";

struct TabKind {
  const char* value;
  const char* label;
  const char* flag;  // the tutorial flag that must be 1; none for the shop
};
constexpr TabKind kTabs[] = {
    {"shop", "商店", nullptr}, {"skillList", "知識", "tutorSkill"}, {"itemList", "道具", "tutorItem"}, {"safeList", "保險箱", "tutorSafe"}};

bool flagDone(const char* name) { return userFlag(name) == 1; }

// Counts as 0 while `_BADGE` is unset, so the bar can be built without the store.
int badgeCount(const std::string& kind) {
  const std::any* v = globals().peek("_BADGE");
  const auto* p = v ? std::any_cast<std::shared_ptr<BadgeStore>>(v) : nullptr;
  return p && *p ? (*p)->count(kind) : 0;
}

}  // namespace

void DialogNavigator::updateBadge() {
  for (const auto& item : tab->tabs) {
    const std::string value = item->tabValue.is_string() ? item->tabValue.get<std::string>() : "";
    const char* kind = value == "itemList" ? "item" : value == "skillList" ? "skill" : nullptr;
    if (!kind) continue;
    // The old badge goes first, so repeated calls do not stack badges and a count fallen to 0
    // leaves none.
    if (eng::DisplayPtr old = field(*item, "badge")) old->removeSelf();
    const int count = badgeCount(kind);
    if (count <= 0) continue;
    auto badge = std::make_shared<eng::Group>();
    badge->setId("badge");
    badge->setPosition(tab->tabWidth / 2 - 6, -kButtonsHeight / 2 + 2);
    auto plate = std::make_shared<eng::RoundedRect>(20, 13, 4);
    plate->setFillColor({0.55, 0.07, 0.09, 1});
    badge->insert(plate);
    BITMAP_LABEL({.text = std::to_string(count), .font = "title", .fontSize = 10, .set = {.parent = badge.get()}});
    item->insert(badge);
    objectData(*item).fields["badge"] = badge;
  }
}

void DialogNavigator::release(const Json& value, const Json& activeValue) {
  // A tap on the active tab must not reopen the dialog that is already there.
  if (value == activeValue) return;
  ScenePtr owner;
  for (eng::DisplayObject* p = parent(); p && !owner; p = p->parent())
    if (auto* scene = dynamic_cast<Scene*>(p)) owner = scene->self();
  if (!owner || !value.is_string()) return;
  const std::string name = value.get<std::string>();
  // The shop is not remembered: going from "itemList" to "shop" leaves "itemList" stored.
  if (name != "shop") TMP()["activeDialogNavigatorValue"] = name;
  if (eng::DisplayPtr dialog = field(*owner, "dialog"))
    if (auto scroll = std::dynamic_pointer_cast<ScrollView>(field(*dialog, "scrollView"))) scroll->sleep();
  if (owner->hasHandler("beforeQuickNavigate")) owner->trigger("beforeQuickNavigate");
  Storyboard& board = owner->board();
  // The new dialog opens over the old one, which is removed 350 ms later, so the two overlap for
  // that time and no gap shows between them.
  board.showOverlay("dialog." + name, SceneParams{.data = Json{{"isQuickShow", true}}});
  // Held weakly because the old scene may be gone by another way before the timer fires; then
  // nothing is left to remove.
  std::weak_ptr<Scene> weak = owner;
  timer::delay(kSwitchMs, [weak](const eng::TimerEvent&) {
    if (auto scene = weak.lock()) scene->board().removeScene(scene);
  });
}

void registerDialogNavigatorModule() {
  registerModule(kModule, [] {
    return std::any(UiConstructor([](UiRecord& record) -> eng::DisplayPtr {
      auto nav = std::make_shared<DialogNavigator>();
      // The navigator owns the tab and the tab owns this callback; a shared pointer in it would
      // close a cycle and keep all of them alive.
      std::weak_ptr<DialogNavigator> weak = nav;
      TabOptions o{.onRelease =
                       [weak](eng::TouchEvent& e) {
                         if (auto self = weak.lock()) self->release(e.data.value("value", Json()), e.data.value("activeValue", Json()));
                       },
                   .width = DialogNavigator::kWidth,
                   .buttonsHeight = DialogNavigator::kButtonsHeight,
                   .colorInactive = "#ffffff",
                   .glowAlpha = 0.1,
                   .sound = "click_3",
                   .set = {.parent = nav.get()}};
      // The flags are read only here, so a tutorial finished later adds its tab to the next bar
      // built, not to this one.
      for (const TabKind& k : kTabs)
        if (!k.flag || flagDone(k.flag))
          o.buttons.push_back(TabEntry{.value = k.value, .label = Json{{"text", _(k.label)}, {"fontSize", 14}, {"color", "#ffffff"}}});
      // Counted before the options are moved into TAB(), after which `o.buttons` can no longer be
      // relied on.
      const std::size_t shown = o.buttons.size();
      nav->tab = TAB(std::move(o));
      for (const auto& item : nav->tab->tabs) item->setId(item->tabValue.get<std::string>());
      if (record.options.contains("value")) nav->tab->setValue(record.options["value"]);
      nav->setY(DialogNavigator::kY);
      if (shown <= 1) nav->setVisible(false);
      nav->updateBadge();
      record.options.erase("value");  // the tab's value, not the kit's
      return nav;
    }));
  });
}

}  // namespace morvane
