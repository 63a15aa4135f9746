// Native alert and confirm dialogs, the app's store page and vibration with its switch.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/base.hpp"

namespace morvane {

using TextFn = std::function<std::string(const std::string&)>;

// Buttons of a confirm dialog and which one cancels: the second on Android ({"確認", "取消"} by
// default), the first on every other OS ({"取消", "確認"}). Every other button confirms. Default
// labels pass through `text`.
struct ConfirmButtons {
  std::vector<std::string> labels = {};
  std::size_t cancelIndex = 0;  // 0-based
};
ConfirmButtons confirmButtons(std::string_view os, std::optional<std::vector<std::string>> labels,
                              const TextFn& text);

// The native alert with title "" and the message; buttons default to one "確認".
void alert(const Json& message);
// The message is shown as text (a number as its number text).
void alert(const std::string& title, const Json& message,
           std::optional<std::vector<std::string>> buttons = std::nullopt);

// The native alert with two buttons in the order of the OS; a click runs onConfirm or onCancel
// (a missing one is skipped), a dismissal runs neither. Returns the alert's handle.
std::uint64_t confirm(const std::string& title, const std::string& message,
                      std::optional<std::vector<std::string>> buttons, std::function<void()> onConfirm,
                      std::function<void()> onCancel = nullptr);

// The app's store ids; absent ones come from the "_PACKAGE_NAME" text entry.
struct StoreOptions {
  std::optional<std::string> ios = {}, android = {};
};
// In the simulator an alert shows the ids; on a device the store page opens.
void gotoAppStore(StoreOptions options = {});

void setVibrateEnabled(bool on);
// Vibrates the device unless the switch is off.
void vibrate();

}  // namespace morvane
