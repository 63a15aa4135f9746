// "ui.itemLabel": one row of resource icons with their amounts (a price, a cost, what is missing,
// gifts), optionally after a struck-through undiscounted price. It keeps nothing of its own:
// every `update` removes what was drawn and draws the row again from the options.
#pragma once

#include <memory>
#include <string>

#include "engine/display/group.hpp"
#include "lib/base.hpp"
#include "lib/display.hpp"
#include "src/ui/economyArt.hpp"

namespace morvane {

struct ItemLabelOptions {
  Json rs = nullptr;          // anything getRsInfo of `_USER` reads
  std::string mode = {};      // "price", "shortage", or anything else
  std::string title = {};
  double x = 0;               // the row's centre
  bool isShowName = false;
  double nameFontSize = 14;
  ColorValue nameColor = {};  // white
  double amountFontSize = 19;
  std::string amountLeadingString = {};
  double marginNextItem = 10;
  ColorValue colorShoetage = {};  // light red (1, 0.6, 0.6)
  Json discount = nullptr;        // {gem, coin, title}: the undiscounted price
  std::string titleDiscount = {};

  // The data form: the same keys.
  static ItemLabelOptions fromJson(const Json& data);
};

class ItemLabel : public eng::Group, public HasFinalize {
 public:
  void update(const ItemLabelOptions& options);
  void update(const Json& options) { update(ItemLabelOptions::fromJson(options)); }
  void finalize() override { pins_.release(); }

 private:
  economy::TexturePins pins_;
};

// Makes "src.ui.itemLabel" loadable by `_UI`.
void registerItemLabelModule();

}  // namespace morvane
