// `_MONEY_LABEL`: a currency prefix beside an amount.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/display/group.hpp"
#include "engine/display/text.hpp"
#include "lib/display.hpp"
#include "lib/ui/kit.hpp"
#include "lib/ui/label_common.hpp"

namespace morvane {

struct MoneyLabelOptions {
  std::string currency = "NT";
  std::string text = "";  // the amount as the caller formatted it
  Json fontSize = "+5";
  std::optional<std::string> font = {};
  std::optional<double> width = {}, w = {};
  std::string align = "center";
  ColorValue color = {};
  SetOptions set = {};
};

class MoneyLabel : public eng::Group {
 public:
  std::shared_ptr<eng::Text> prefix, amount;
};

std::shared_ptr<MoneyLabel> MONEY_LABEL(MoneyLabelOptions options = {});


eng::DisplayPtr MONEY_LABEL(const Json& options, eng::Group* parent);

}  // namespace morvane
