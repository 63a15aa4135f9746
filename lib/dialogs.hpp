// Native alert and confirm dialogs, the store page and vibration.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

// The text function that default labels pass through (the texts module installs the real one).
using TextFn = std::function<std::string(const std::string&)>;

// Buttons of a confirm dialog and which one cancels: the second on Android ({"確認", "取消"} by
// default), the first on every other OS ({"取消", "確認"}). Every other button confirms.
struct ConfirmButtons {
  std::vector<std::string> labels;
  std::size_t cancelIndex = 0;  // 0-based
};
ConfirmButtons confirmButtons(std::string_view os, std::optional<std::vector<std::string>> labels,
                              const TextFn& text);

}  // namespace morvane
