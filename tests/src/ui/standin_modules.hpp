// A tests-only recording module for the compact wallet "ui.smallGemCoin", which the widgets call
// and whose real module is not built yet. It is registered only where no real module is, so the
// same tests run against the real module once it exists.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/display/shapes.hpp"
#include "lib/display.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/ext/_UTIL.hpp"

namespace morvane::testing {

// What the recording modules of the current engine were asked.
struct StandInModuleLog {
  explicit StandInModuleLog(eng::Engine&) {}
  std::vector<Json> wallets;    // the options of each wallet made
  int walletUpdates = 0;
};
inline StandInModuleLog& standInModules() { return eng::engine().service<StandInModuleLog>(); }

struct RecordingWallet : eng::Group, HasResourceUpdate {
  void update() override { ++standInModules().walletUpdates; }
};

inline void registerRecordingWallet() {
  if (hasModule("src.ui.smallGemCoin")) return;
  registerModule("src.ui.smallGemCoin", [] {
    return std::any(UiConstructor([](UiRecord& record) -> eng::DisplayPtr {
      standInModules().wallets.push_back(record.options);
      auto wallet = std::make_shared<RecordingWallet>();
      auto plate = std::make_shared<eng::RoundedRect>(96, 18, 9);
      plate->setFillColor({0, 0, 0, 0.35});
      wallet->insert(plate);
      auto coin = std::make_shared<eng::Circle>(6);
      coin->setFillColor({0.95, 0.75, 0.2, 1});
      coin->setX(-36);
      wallet->insert(coin);
      auto gem = std::make_shared<eng::Circle>(6);
      gem->setFillColor({0.3, 0.75, 0.95, 1});
      gem->setX(8);
      wallet->insert(gem);
      return wallet;
    }));
  });
}

}  // namespace morvane::testing
