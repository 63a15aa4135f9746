#include "lib/dialogs.hpp"

namespace morvane {

ConfirmButtons confirmButtons(std::string_view os, std::optional<std::vector<std::string>> labels,
                              const TextFn& text) {
  const bool android = os == "android";
  auto t = [&](const char* s) { return text ? text(s) : std::string(s); };
  ConfirmButtons b;
  b.cancelIndex = android ? 1 : 0;
  b.labels = labels ? std::move(*labels)
                    : android ? std::vector<std::string>{t("確認"), t("取消")}
                              : std::vector<std::string>{t("取消"), t("確認")};
  return b;
}

}  // namespace morvane
