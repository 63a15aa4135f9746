/*
 * Turns JSON messages into text for the engine's native dialogs and maps a pressed button back to
 * one of two callbacks. The button order is worked out separately from showing the dialog: confirm
 * supplies the current OS and the translation, and confirmButtons returns the labels with the
 * cancelling position. The store page and vibration use the same native service, and the vibration
 * switch is kept in the shared UI state.
 */
#include "lib/dialogs.hpp"

#include "engine/services/native.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

namespace {

std::string asText(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) return numberToText(v.get<double>());
  if (v.is_null()) return "";
  return v.dump();
}

std::string textAt(const Json& record, const char* key) {
  auto it = record.find(key);
  return it == record.end() ? std::string() : asText(*it);
}

}  // namespace

ConfirmButtons confirmButtons(std::string_view os, std::optional<std::vector<std::string>> labels,
                              const TextFn& text) {
  const bool android = os == "android";
  auto label = [&](const char* s) { return text ? text(s) : std::string(s); };
  ConfirmButtons b;
  // The position depends on the OS alone, so labels passed in must already be in that OS's order:
  // on Android the second of them cancels.
  b.cancelIndex = android ? 1 : 0;
  b.labels = labels ? std::move(*labels)
                    : android ? std::vector<std::string>{label("確認"), label("取消")}
                              : std::vector<std::string>{label("取消"), label("確認")};
  return b;
}

void alert(const Json& message) { alert("", message); }

void alert(const std::string& title, const Json& message, std::optional<std::vector<std::string>> buttons) {
  eng::native().showAlert(title, asText(message), buttons ? std::move(*buttons) : std::vector{_("確認")});
}

std::uint64_t confirm(const std::string& title, const std::string& message,
                      std::optional<std::vector<std::string>> buttons, std::function<void()> onConfirm,
                      std::function<void()> onCancel) {
  ConfirmButtons b = confirmButtons(OS(), std::move(buttons), [](const std::string& s) { return _(s); });
  const int cancelPosition = int(b.cancelIndex) + 1;  // the alert counts buttons from 1
  // The handler holds copies of both callbacks, so it can run after confirm has returned. On
  // Android cancelIndex 1 becomes position 2, so 2 runs onCancel and 1 runs onConfirm.
  return eng::native().showAlert(title, message, std::move(b.labels), [=](int position) {
    const auto& run = position == cancelPosition ? onCancel : onConfirm;
    if (run) run();
  });
}

void gotoAppStore(StoreOptions options) {
  logText("[gotoAppStore]");
  const Json ids = _T("_PACKAGE_NAME");
  // An id given in the options wins even when it is an empty text; the text entry fills in for an
  // absent one.
  const std::string ios = options.ios.value_or(textAt(ids, "ios"));
  const std::string android = options.android.value_or(textAt(ids, "android"));
  if (IS_SIMULATOR()) {
    alert("gotoAppStore()\nandroid:" + android + "\nios:" + ios);
    return;
  }
  eng::native().openStorePage({.iosAppId = ios, .androidPackage = android, .stores = {"google"}});
}

void setVibrateEnabled(bool on) { uiCore().vibrateEnabled = on; }

void vibrate() {
  if (!uiCore().vibrateEnabled) return;
  eng::native().vibrate();
  logText("vibrate!");
}

}  // namespace morvane
