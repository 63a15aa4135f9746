#include "lib/dialogs.hpp"

#include "engine/services/device.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

namespace {

std::string t(const char* s) {
  const auto& fn = uiCore().text;
  return fn ? fn(s) : std::string(s);
}

std::string asText(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) return numberToText(v.get<double>());
  if (v.is_null()) return "";
  return v.dump();
}

}  // namespace

ConfirmButtons confirmButtons(std::string_view os, std::optional<std::vector<std::string>> labels,
                              const TextFn& text) {
  const bool android = os == "android";
  auto label = [&](const char* s) { return text ? text(s) : std::string(s); };
  ConfirmButtons b;
  b.cancelIndex = android ? 1 : 0;
  b.labels = labels ? std::move(*labels)
                    : android ? std::vector<std::string>{label("確認"), label("取消")}
                              : std::vector<std::string>{label("取消"), label("確認")};
  return b;
}

void alert(const Json& message) { alert("", message); }

void alert(const std::string& title, const Json& message, std::optional<std::vector<std::string>> buttons) {
  eng::services().showAlert(title, asText(message), buttons ? std::move(*buttons) : std::vector{t("確認")});
}

std::uint64_t confirm(const std::string& title, const std::string& message,
                      std::optional<std::vector<std::string>> buttons, std::function<void()> onConfirm,
                      std::function<void()> onCancel) {
  ConfirmButtons b = confirmButtons(OS(), std::move(buttons), uiCore().text);
  const int cancelPosition = int(b.cancelIndex) + 1;  // the alert counts buttons from 1
  return eng::services().showAlert(title, message, std::move(b.labels),
                                   [=](int position) {
                                     const auto& run = position == cancelPosition ? onCancel : onConfirm;
                                     if (run) run();
                                   });
}

void gotoAppStore(StoreOptions options) {
  logText("[gotoAppStore]");
  StoreIds ids = uiCore().storeIds ? uiCore().storeIds() : StoreIds{};
  if (options.ios) ids.ios = *options.ios;
  if (options.android) ids.android = *options.android;
  if (IS_SIMULATOR()) {
    alert("gotoAppStore()\nandroid:" + ids.android + "\nios:" + ids.ios);
    return;
  }
  eng::services().openStorePage({.iosAppId = ids.ios, .androidPackage = ids.android, .stores = {"google"}});
}

void setVibrateEnabled(bool on) { uiCore().vibrateEnabled = on; }

void vibrate() {
  if (!uiCore().vibrateEnabled) return;
  eng::services().vibrate();
  logText("vibrate!");
}

}  // namespace morvane
