#include "lib/dialogs.hpp"


namespace morvane {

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

}  // namespace morvane
