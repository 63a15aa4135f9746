#include "src/data/safe.hpp"

#include "lib/helpers.hpp"

namespace morvane::data {

// The game's texts are Traditional Chinese, so the capacity is written with its money units.
std::string moneyText(double amount) { return formatMoneyEx(amount, "zh_tw"); }

Json SafeRecord::toJson() const {
  Json j = Row::toJson();
  j["name"] = name;
  j["size"] = size;
  j["coin"] = coin;
  j["color"] = color;
  j["sheetIdx"] = {{"close", sheetIdx.close}, {"empty", sheetIdx.empty}, {"open", sheetIdx.open}};
  j["bankLimit"] = bankLimit;
  j["bankSpeed"] = bankSpeed;
  j["price"] = {{"coin", price.coin}, {"gem", price.gem}};
  j["desc"] = desc;
  j["status"] = status;
  return j;
}

bool SafeRecord::setField(std::string_view field, const Json& value) {
  return assignNumber(field, value, {{"coin", &coin}, {"status", &status}}) || Row::setField(field, value);
}

SafeSet::SafeSet() : SafeSet(readDataFile("src/data/safe.json")) {}

SafeSet::SafeSet(Json rows) {
  global = {"_SAFE"};
  init = std::move(rows);
}

void SafeSet::onLoad(DS&, Json rows, DataIndex) {
  numberRows<SafeRecord>(*this, rows, [](SafeRecord& safe, const Json& r) {
    safe.name = textOf(r, "name");
    safe.size = numberOf(r, "size");
    safe.coin = safe.size;
    safe.color = textOf(r, "color");
    if (safe.color == "gold") safe.sheetIdx = {1, 2, 3};
    else if (safe.color == "iron") safe.sheetIdx = {4, 5, 6};
    else if (safe.color == "silver") safe.sheetIdx = {7, 8, 9};
    safe.bankLimit = static_cast<int>(numberOf(r, "bankLimit"));
    safe.bankSpeed = static_cast<int>(numberOf(r, "bankSpeed", 120));
    Json price = valueOf(r, "price");
    safe.price = {numberOf(price, "coin"), numberOf(price, "gem")};
    // The capacity text has no translation of its own in the language table, so it stands as is.
    std::string capacity = "★容量:%s金幣    ";
    capacity.replace(capacity.find("%s"), 2, moneyText(safe.size));
    safe.desc = capacity + textOf(r, "desc");
    safe.status = statusOf(valueOf(r, "status"));
  });
}

std::vector<std::shared_ptr<SafeRecord>> safes(DS& ds) { return rowsAs<SafeRecord>(ds.load("safe").data); }

}  // namespace morvane::data
