#include "src/data/item.hpp"

namespace morvane::data {

ItemEffect ItemEffect::fromJson(const Json& j) {
  ItemEffect e;
  e.action = textOf(j, "action");
  e.item = static_cast<int>(numberOf(j, "item"));
  e.gift = textOf(j, "gift");
  e.buffType = textOf(j, "type");
  e.plus = numberOf(j, "plus");
  e.count = static_cast<int>(numberOf(j, "count"));
  e.amount = static_cast<int>(numberOf(j, "amount"));
  e.fillName = textOf(j, "name");
  e.value = numberOf(j, "value");
  if (auto r = j.is_object() ? j.find("rarity") : j.end();
      r != j.end() && r->is_array() && r->size() == 2 && (*r)[0].is_number() && (*r)[1].is_number())
    e.rarity = std::array<int, 2>{(*r)[0].get<int>(), (*r)[1].get<int>()};
  return e;
}

Json ItemEffect::toJson() const {
  Json j{{"action", action}};
  if (action == "exchange" || action == "ancoin") {
    j["item"] = item;
    j["gift"] = gift;
  } else if (action == "buff") {
    j["type"] = buffType;
    j["plus"] = plus;
    j["count"] = count;
  } else if (action == "lottery") {
    j["amount"] = amount;
    if (rarity) j["rarity"] = Json::array({(*rarity)[0], (*rarity)[1]});
  } else if (action == "fill") {
    j["name"] = fillName;
    j["value"] = value;
  }
  return j;
}

Json ItemRecord::toJson() const {
  Json j = Row::toJson();
  j["type"] = type;
  j["name"] = name;
  j["desc"] = desc;
  j["pic"] = pic.toJson();
  j["status"] = status;
  if (deprecated) j["deprecated"] = deprecated;
  j["amount"] = amount.get();
  if (price) j["price"] = {{"gem", price->gem}, {"amount", price->amount}};
  j["effect"] = effect.toJson();
  return j;
}

bool ItemRecord::setField(std::string_view field, const Json& value) {
  return assignNumber(field, value, {{"amount", &amount}, {"status", &status}}) || Row::setField(field, value);
}

ItemSet::ItemSet() : ItemSet(readDataFile("src/data/item.json")) {}

ItemSet::ItemSet(Json rows) {
  global = {"_ITEM"};
  init = std::move(rows);
}

void ItemSet::onLoad(DS&, Json rows, DataIndex) {
  numberRows<ItemRecord>(*this, rows, [](ItemRecord& item, const Json& r) {
    item.name = textOf(r, "name");
    item.desc = textOf(r, "desc");
    item.status = item.id == 1 ? status::normal : statusOf(valueOf(r, "status"));
    item.deprecated = static_cast<int>(numberOf(r, "deprecated"));
    item.pic = {.path = "img/item/" + item.code + ".png", .scale = 0.5, .offset = std::array{0.0, 0.0}};
    item.pic.overlay(valueOf(r, "pic"));
    if (Json price = valueOf(r, "price"); price.is_object())
      item.price = ItemPrice{numberOf(price, "gem"), static_cast<int>(numberOf(price, "amount"))};
    item.effect = ItemEffect::fromJson(valueOf(r, "effect"));
    item.amount.set(0);
  });
}

std::vector<std::shared_ptr<ItemRecord>> items(DS& ds) { return rowsAs<ItemRecord>(ds.load("item").data); }

std::shared_ptr<ItemRecord> findItem(DS& ds, std::string_view code) {
  return rowAs<ItemRecord>(ds.find("item", code));
}

}  // namespace morvane::data
