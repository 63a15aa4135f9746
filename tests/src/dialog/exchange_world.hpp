// The daily exchange tables and the gem-to-coin dialogs against the local server: the album world
// (signed in, start-up modules, renderer) with the player's belongings set by hand, the saved
// tables read back, and the wall clock stepped.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/io/files.hpp"
#include "lib/fileSystem.hpp"
#include "src/data/collection.hpp"
#include "src/data/item.hpp"
#include "src/dialog/ancoinList.hpp"
#include "src/dialog/gemList.hpp"
#include "src/dialog/gemToCoin.hpp"
#include "tests/src/dialog/collection_world.hpp"

namespace morvane::testing {

struct ExchangeWorld : CollectionWorld {
  static constexpr const char* kGemList = "'src.dialog.gemList'";
  static constexpr const char* kAncoinList = "'src.dialog.ancoinList'";
  static constexpr const char* kConfirm = "'src.dialog.confirm'";

  void SetUp() override {
    CollectionWorld::SetUp();
    for (const char* f : {dialog::kGemTableFile, dialog::kAncoinTableFile}) fileLayer().delete_(f, "doc");
  }

  // The priced items the player has owned are exactly these (each held once).
  void ownOnly(const std::vector<std::string>& codes) {
    auto& list = user().data().itemList;
    std::erase_if(list, [](const auto& row) { return row && row->price; });
    for (const std::string& code : codes) {
      auto row = data::findItem(user().ds(), code);
      ASSERT_TRUE(row) << code;
      row->amount.set(1);
      list.push_back(row);
    }
  }
  double held(const std::string& code) { return toNumber(user().call("get", Json::array({"item", code}))).value_or(-1); }
  void setAncoins(double n) { user().call("set", Json::array({"item#ancoin=" + numberToText(n)})); }
  void setGems(double n) { user().data().setGem(n); }

  static Json saved(const char* file) { return fileLayer().loadData(file, nullptr, "doc", true, false); }
  static std::string pathOf(const char* file) { return *fileLayer().getPath(file, "doc"); }
  static double modified(const char* file) {
    const auto a = eng::io::attributes(pathOf(file));
    return a ? a->modification : -1;
  }
  static eng::WallClock& wall() { return eng::engine().wall(); }

  std::string row(const char* list, int i) const { return std::string(list) + ".row_" + std::to_string(i); }
  bool has(const std::string& path) { return driver.find(path) != nullptr; }
  bool visible(const std::string& path) {
    auto o = driver.find(path);
    return o && o->isVisible();
  }
  // The backdrop, in a corner outside the panel.
  void closeBy(const std::string& name) {
    ASSERT_TRUE(driver.tap(-W() / 2 + 3, H() / 2 - 3));
    ASSERT_TRUE(gone(name));
  }
  void confirmYes() {
    ASSERT_TRUE(until([&] { return shown("dialog.confirm"); }, 300));
    ASSERT_TRUE(tap(std::string(kConfirm) + ".dialog.btnYes"));
  }
};

}  // namespace morvane::testing
