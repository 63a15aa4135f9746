// The classic grid's introductions: each tile spotlighted where it stands, the texts beside it.
#include "src/ext/tutor/tutor_home.hpp"

namespace morvane::tutor {

namespace {

// Shared by the bank introductions of both grids, so a change of wording here shows in each of
// them.
constexpr const char* kBankTitle = "銀行會定時發放獎勵金\n點一下試試看！";

}  // namespace

// Builds the placement from literals alone, without a look at the layout. A field left out keeps
// its default in FeatureSpot: the bank and the skill give no maskScale, so the hole takes the
// tile's own size, and with no descAt the presenter is not asked for a description line.
FeatureSpot classicSpot(Feature f) {
  switch (f) {
    case Feature::bank:
      return {.tile = "ui.tile.bank", .zoomScale = 1.2, .zoomOffset = {0, 5}, .arrowAt = {35, 35},
              .arrowScale = {-0.3, -0.3}, .arrowRotation = -20, .titleAt = {25, -45}, .title = kBankTitle};
    case Feature::item:
      return {.tile = "ui.tile.itemList", .touchOffset = {0, 5}, .maskOffset = {0, 5}, .maskScale = eng::Point{1.15, 1.1},
              .zoomScale = 1.1, .zoomOffset = {0, 5}, .arrowAt = {15, -85}, .arrowScale = {-0.35, -0.35},
              .arrowRotation = -5, .titleAt = {20, -160}, .title = "工欲善其事，必先利其器\n善用道具突破自己的極限！"};
    case Feature::skill:
      return {.tile = "ui.tile.skillList", .zoomScale = 1.1, .zoomOffset = {0, 5}, .arrowAt = {-10, -70},
              .arrowScale = {-0.35, -0.35}, .arrowRotation = 15, .titleAt = {0, -150},
              .title = "收集知識\n可以提高答對題目的分數"};
    case Feature::safe:
      return {.tile = "ui.tile.safeList", .touchOffset = {0, 5}, .maskOffset = {0, 5}, .maskScale = eng::Point{1.15, 1.1},
              .zoomScale = 1.1, .zoomOffset = {0, 5}, .arrowAt = {56, -60}, .arrowScale = {0.35, -0.35},
              .arrowRotation = -45, .titleAt = {25, -150}, .title = "儲蓄是好習慣\n存在保險箱裡的金幣\n挑戰失敗也不會減少"};
  }
  // Each enumerator returns above, so this covers a value outside the enum.
  return {};
}

FeatureSpot secondSpot(Feature f, const HomeScene& home) {
  // Without a layout or without the tile the answer is a default record, so the placements below
  // are still computed and the caller decides what a lost tile means.
  const auto rectOf = [&home](const char* id) -> LayoutRecord {
    if (!home.layout) return {};
    const auto it = home.layout->tile.find(id);
    return it == home.layout->tile.end() ? LayoutRecord{} : it->second.rect;
  };
  if (f == Feature::bank) {
    // The bank's arrow and title hang on the tile's height on the screen: with y = 100 the arrow
    // stands at 70 and the title at 0.
    const double ty = rectOf("ui.tile.v2.bank").y;
    return {.tile = "ui.tile.v2.bank", .zoomScale = 1.2, .arrowAt = {40, ty - 30}, .arrowScale = {-0.3, -0.3},
            .arrowRotation = -20, .titleAt = {25, ty - 100}, .title = kBankTitle};
  }
  // Item, skill and safe: the description, the title, its size and its distance below the tools tile.
  struct ListTexts {
    const char *desc, *title, *size;
    double below;
  };
  // Rows stand in the order of Feature after bank: item, skill, safe. The index below relies on
  // it.
  static constexpr ListTexts kTexts[] = {
      {"點選開啟『道具』功能", "善用道具，遊戲更輕鬆", "+8", 190},
      {"點選開啟『知識』功能", "收集知識可以提高答對的分數", "+7", 190},
      {"點選開啟『保險箱』功能", "存在保險箱裡的金幣\n挑戰失敗也不會減少", "+5", 200}};
  // item gives 0, skill 1 and safe 2. The bank would give -1, which is why its branch returns
  // first.
  const ListTexts& t = kTexts[static_cast<int>(f) - static_cast<int>(Feature::item)];
  const LayoutRecord tools = rectOf("ui.tile.v2.tools");
  // Half the height below the tile's y. With y = 100 and h = 80, b is 140: the arrow stands at
  // 230, the description at 290 and the title at 330, or at 340 for the safe.
  const double b = tools.y + tools.h / 2;
  return {.tile = "ui.tile.v2.tools", .touchOffset = {0, 3}, .maskOffset = {0, 3}, .maskScale = eng::Point{1, 1},
          .zoomScale = 1.1, .zoomOffset = {-10, 0}, .arrowAt = {0, b + 90}, .arrowScale = {-0.35, 0.35},
          .titleAt = {0, b + t.below}, .title = t.title, .titleSize = t.size, .descAt = eng::Point{0, b + 150},
          .desc = t.desc};
}

}  // namespace morvane::tutor
