// The item bag and the item dialog against the local server (the collection world: signed in, the
// start-up modules registered), with the real gem and ancient-coin tables over it and their saved
// tables removed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "lib/fileSystem.hpp"
#include "lib/vantleEx.hpp"
#include "lib/ui/_SCROLLVIEW.hpp"
#include "lib/ui_core.hpp"
#include "src/_USER.hpp"
#include "src/data/item.hpp"
#include "src/dialog/ancoinList.hpp"
#include "src/dialog/gemList.hpp"
#include "src/dialog/gemToCoin.hpp"
#include "src/dialog/itemList.hpp"
#include "tests/src/dialog/collection_world.hpp"

namespace morvane::testing {

struct ItemWorld : CollectionWorld {
  void SetUp() override {
    CollectionWorld::SetUp();
    dialog::registerExchangeDialogs();  // the real gem and ancient-coin tables the cells lead to
    for (const char* f : {dialog::kGemTableFile, dialog::kAncoinTableFile}) fileLayer().delete_(f, "doc");
    // Clean badges and a record that holds only what a test gives.
    BADGE().reset();
    for (const auto& row : data::items(user().ds())) {
      row->amount.set(0);
      row->status = row->code == "gem" ? data::status::normal : data::status::disabled;
    }
    user().data().itemList = {item("gem")};
    user().data().setGem(0);
    user().data().buff = Json::object();
  }

  std::shared_ptr<data::ItemRecord> item(const std::string& code) { return data::findItem(user().ds(), code); }
  // Gives the item for the first time (a "new" badge), then sets the amount held.
  void give(const std::string& code, double n) {
    user().call("add", Json::array({"item#" + code + "=1"}));
    item(code)->amount.set(n);
  }
  double held(const std::string& code) { return item(code)->amount.get(); }

  static std::string cell(const std::string& code) { return "'src.dialog.itemList'.cell_" + code; }
  static std::string atItem(const std::string& path) { return "'src.dialog.item'." + path; }
  ScenePtr openBag() { return open("dialog.itemList"); }
  std::shared_ptr<dialog::ItemListScene> bag() { return std::dynamic_pointer_cast<dialog::ItemListScene>(scene("dialog.itemList")); }
  // The bag, then the item's cell, until the item dialog has entered.
  void openItem(const std::string& code) {
    if (!scene("dialog.itemList")) openBag();
    ASSERT_TRUE(tap(cell(code)));
    ASSERT_TRUE(until([&] { return shown("dialog.item"); }, 300));
    steps(40);
  }
  // The batch picker's rows after a press of "連續", "取消" last.
  std::vector<std::string> batchRows() {
    std::vector<std::string> rows;
    if (!tap(atItem("dialog.btnBatch"))) return rows;
    if (!until([&] { return shown("dialog.options"); }, 300)) return rows;
    steps(20);
    for (int i = 1;; ++i) {
      const std::string t = text("'src.dialog.options'.row" + std::to_string(i) + ".text");
      if (t.rfind("<no text", 0) == 0) break;
      rows.push_back(t);
    }
    return rows;
  }
  bool pickRow(int i) { return tap("'src.dialog.options'.row" + std::to_string(i), 30); }
  double cellAlpha(const std::string& code) {
    auto c = driver.find(cell(code) + ".content");
    return c ? c->alpha() : -1;
  }
  // How many of the item the drops hold (a bag may drop bags).
  static double dropped(const Json& drops, const std::string& code) {
    double n = 0;
    for (const Json& d : drops)
      if (d.is_object() && d.value("code", Json()) == code) n += toNumber(d.value("amount", Json(1))).value_or(1);
    return n;
  }
};

}  // namespace morvane::testing
