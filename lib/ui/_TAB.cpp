/*
 * Builds a row of equal tabs and keeps one of them active. A tap runs through the tab's button
 * into release, which tells the caller and then calls setActiveIndex, the one place where fills,
 * label colours, the glow and the active fields change together. Colours and sizes are read from
 * `opt`, so TAB fills in the default colours before build, and finalize gives back the glow
 * texture that build took.
 */
#include "lib/ui/_TAB.hpp"

#include "lib/_R.hpp"
#include "lib/audioEx.hpp"
#include "lib/ui/kit.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

namespace {

// An entry without a label record leaves a null label, which is skipped here.
void recolour(const eng::DisplayPtr& label, const ColorValue& color) {
  if (label) label->setFillColor(optionColor(color));
}

// The part made from an entry's record with a kit constructor, at its place among the tab's children.
eng::DisplayPtr part(const char* type, const Json& record, TabItem& tab, int index1) {
  // A copy gets the z-index, so the entry's own record stays as the caller gave it. The insert
  // below is only for a widget that was not put into the tab while it was made.
  if (!record.is_object()) return nullptr;
  Json r = record;
  r["zindex"] = index1;
  eng::DisplayPtr made = makeWidget(type, r, &tab);
  if (made && made->parent() != &tab) tab.insert(index1, made);
  return made;
}

}  // namespace

void Tab::build() {
  const int n = static_cast<int>(opt.buttons.size());
  const double width = opt.width ? *opt.width : opt.wh ? *opt.wh : opt.w ? *opt.w : 220;
  const double margin = opt.margin.value_or(4);
  const double gap = opt.buttonsMargin.value_or(3);
  const double height = opt.buttonsHeight.value_or(28);

  track = std::make_shared<eng::RoundedRect>(width, height + 2 * gap, 5);
  track->setFillColor({0, 0, 0, 0.2});
  track->setStroke({1, 1, 1, 0.1}, 1);
  insert(track);

  // The width left after gaps and margins is shared equally; zero tabs would divide by zero. Two
  // tabs in 220 give (220 - 3 - 8) / 2 = 104.5, and centres at -53.75 and 53.75.
  tabWidth = n > 0 ? (width - gap * (n - 1) - 2 * margin) / n : 0;
  const double first = -tabWidth * (n / 2.0 - 0.5) - gap * (n - 1) / 2;
  // shared_from_this needs a living shared_ptr, so build cannot be called from the constructor.
  std::weak_ptr<Tab> weak = std::static_pointer_cast<Tab>(shared_from_this());
  for (int i = 0; i < n; ++i) {
    const TabEntry& entry = opt.buttons[i];
    auto tab = std::make_shared<TabItem>();
    tab->tabIndex = i + 1;
    tab->tabValue = entry.value;
    tab->setX(first + i * (tabWidth + gap));
    insert(tab);
    tab->activeBg = std::make_shared<eng::RoundedRect>(tabWidth, height, 2);
    tab->activeBg->setFillColor(optionColor(opt.buttonsBg));
    tab->activeBg->setVisible(false);
    tab->insert(tab->activeBg);
    // A plain pointer, since the tab owns the button: a shared one in the button's handlers would
    // keep both alive in a cycle. onRelease locks the control as well, so it outlives a caller's
    // handler that drops it.
    TabItem* item = tab.get();
    tab->button = ROUND_BUTTON({
        .onPress = [item, this](eng::TouchEvent&) { recolour(item->label, opt.colorPress); },
        .onCancel = [item, this](eng::TouchEvent&) { recolour(item->label, opt.colorInactive); },
        .onRelease =
            [item, weak](eng::TouchEvent& e) {
              if (auto self = weak.lock()) self->release(*item, e);
            },
        .width = tabWidth,
        .height = height,
        .set = {.parent = tab.get()},
    });
    if ((tab->icon = part("_IMG", entry.icon, *tab, 2))) objectData(*tab).fields["icon"] = tab->icon;
    if ((tab->label = part("_LABEL", entry.label, *tab, 3))) objectData(*tab).fields["label"] = tab->label;
    tabs.push_back(tab);
  }

  auto [texture, count] = R().preloadTexture(kTabGlow);
  if (texture) {
    // Remembers that a texture is held; without one the glow stays null and finalize releases
    // nothing.
    holdsGlowTexture_ = true;
    glow = std::make_shared<eng::Image>(texture);
    glow->setSize(80, 80);
    glow->setBlendMode(eng::BlendMode::Add);
    glow->setAlpha(opt.glowAlpha.value_or(0.2));
    glow->setId("glow");
    insert(glow);
    objectData(*this).fields["glow"] = glow;
  } else {
    ps("[_TAB] no glow: cannot load " + std::string(kTabGlow));
  }
  setActiveIndex(1);
}

// The handler runs before the switch, so it still sees the tab active until now, and a tab it
// selects itself is replaced by the tapped one. Tapping the active tab goes the same way, which
// also takes its label out of the press colour.
void Tab::release(TabItem& tab, eng::TouchEvent& e) {
  if (opt.sound) AUDIO().play("sound", *opt.sound);
  if (opt.onRelease) {
    e.data["activeIndex"] = activeIndex;
    e.data["activeValue"] = activeValue;
    e.data["index"] = tab.tabIndex;
    e.data["value"] = tab.tabValue;
    opt.onRelease(e);
  }
  setActiveIndex(tab.tabIndex);
}

void Tab::setActiveIndex(int index) {
  for (const auto& tab : tabs) {
    const bool active = tab->tabIndex == index;
    tab->activeBg->setVisible(active);
    recolour(tab->label, active ? opt.colorActive : opt.colorInactive);
    if (!active) continue;
    activeIndex = index;
    activeValue = tab->tabValue;
    if (glow) glow->setX(tab->x());
  }
}

void Tab::setValue(const Json& value) {
  for (const auto& tab : tabs)
    if (tab->tabValue == value) return setActiveIndex(tab->tabIndex);
  // Tab indices start at 1, so 0 matches none.
  setActiveIndex(0);
}

void Tab::finalize() {
  // The flag is cleared as it is read, so a second call does not release the texture twice.
  if (std::exchange(holdsGlowTexture_, false)) R().releaseTexture(kTabGlow);
}

std::shared_ptr<Tab> TAB(TabOptions o) {
  if (!o.buttonsBg.present()) o.buttonsBg = ColorValue("#3B7299");
  if (!o.colorActive.present()) o.colorActive = ColorValue{1, 1, 1};
  if (!o.colorInactive.present()) o.colorInactive = ColorValue("#999");
  if (!o.colorPress.present()) o.colorPress = ColorValue("#000");
  auto tab = std::make_shared<Tab>();
  tab->opt = std::move(o);
  tab->build();
  SetOptions s = tab->opt.set;
  defaultParentOf(s);
  set(eng::DisplayPtr(tab), s);
  return tab;
}

}  // namespace morvane
