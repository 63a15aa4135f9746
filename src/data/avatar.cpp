/*
 * Turns the rows of the avatar table into typed records and back into JSON. Loading passes `fill`
 * to the row builder, which lays a row's own values over defaults and leaves optional parts empty
 * when absent. Records are then found by code, and their chat lines drawn at random by kind. After
 * loading, `setField` can change the ownership status in place.
 */
#include "src/data/avatar.hpp"

#include "engine/core/engine.hpp"
#include "src/data/pair_field.hpp"

#include <cmath>

namespace morvane::data {

namespace {

// A whole number of int range, else the default.
int integerOf(const Json& record, std::string_view key, int def) {
  const double v = numberOf(record, key, def);
  // The range test comes before the cast, since casting an out-of-range double to int is
  // undefined; NaN fails it too. With a default of 0, 8 gives 8, while 2.5 and 3e9 give 0.
  return v >= -2147483648.0 && v <= 2147483647.0 && std::floor(v) == v ? static_cast<int>(v) : def;
}

// The image defaults with the row's own keys laid over them key by key.
Picture image(const std::string& path, double scale, const Json& own) {
  Picture p{.path = path, .scale = scale, .offset = std::array{0.0, 0.0}, .color = "white"};
  p.overlay(own);
  return p;
}

std::vector<std::string> lines(const Json& chat, const char* kind) {
  std::vector<std::string> out;
  // A kind the row leaves out gives nothing to loop over, and an entry that is not text is
  // skipped.
  for (const Json& line : valueOf(chat, kind))
    if (line.is_string()) out.push_back(line.get<std::string>());
  return out;
}

Json entriesJson(const std::vector<RsEntry>& entries) {
  Json list = Json::array();
  for (const RsEntry& e : entries) list.push_back(e.toJson());
  return list;
}

void fill(AvatarRecord& a, const Json& r) {
  a.name = textOf(r, "name");
  const std::string folder = "img/avatar/" + a.code;
  a.model = image(folder + "/m.png", 0.49, valueOf(r, "model"));
  a.pic = image(folder + "/p.png", 1, valueOf(r, "pic"));
  a.dialog = pairOf(r, "dialog").value_or(a.dialog);
  a.article = optionalText(r, "article");
  a.gender = integerOf(r, "gender", 0);
  a.music = optionalText(r, "music");
  const Json chat = valueOf(r, "chat");
  a.chat = {lines(chat, "open"), lines(chat, "win"), lines(chat, "draw"), lines(chat, "lose"),
            lines(chat, "last")};
  // A price or gift of the wrong form stops the load with the parser's format error.
  if (r.contains("price")) a.price = DS::parseRs(r["price"]);
  a.desc = textOf(r, "desc");
  if (r.contains("gift")) a.gift = DS::parseRs(r["gift"]);
  a.prize = optionalText(r, "prize");
  a.status = statusOf(valueOf(r, "status"));
}

}  // namespace

const std::vector<std::string>& AvatarChat::list(std::string_view kind) const {
  // Static, so the reference returned for an unknown kind stays valid after the call.
  static const std::vector<std::string> kNone;
  if (kind == "open") return open;
  if (kind == "win") return win;
  if (kind == "draw") return draw;
  if (kind == "lose") return lose;
  if (kind == "last") return last;
  return kNone;
}

std::optional<std::string> AvatarChat::pick(std::string_view kind, eng::Rng& rng) const {
  const auto& lines = list(kind);
  if (lines.empty()) return std::nullopt;
  // Both bounds are inclusive: three lines draw an index from 0 to 2. An empty list would make the
  // upper bound -1, hence the return above.
  return lines[static_cast<std::size_t>(rng.uniformInt(0, static_cast<std::int64_t>(lines.size()) - 1))];
}

Json AvatarRecord::toJson() const {
  Json j = Row::toJson();
  j["type"] = type;
  j["name"] = name;
  j["model"] = model.toJson();
  j["pic"] = pic.toJson();
  j["dialog"] = Json::array({dialog[0], dialog[1]});
  if (article) j["article"] = *article;
  j["gender"] = gender;
  if (music) j["music"] = *music;
  j["chat"] = {{"open", chat.open}, {"win", chat.win}, {"draw", chat.draw}, {"lose", chat.lose},
               {"last", chat.last}};
  if (price) j["price"] = entriesJson(*price);
  if (!desc.empty()) j["desc"] = desc;
  if (gift) j["gift"] = entriesJson(*gift);
  if (prize) j["prize"] = *prize;
  j["status"] = status;
  return j;
}

bool AvatarRecord::setField(std::string_view field, const Json& value) {
  // Only a value stored as an integer is taken here; any other value for `status` goes on to the
  // base row.
  if (field == "status" && value.is_number_integer()) {
    status = value.get<int>();
    return true;
  }
  return Row::setField(field, value);
}

AvatarSet::AvatarSet() : AvatarSet(readDataFile("src/data/avatar.json")) {}

AvatarSet::AvatarSet(Json rows) {
  global = {"_AVATAR"};
  init = std::move(rows);
}

void AvatarSet::onLoad(DS&, Json rows, DataIndex) { numberRows<AvatarRecord>(*this, rows, fill); }

std::shared_ptr<AvatarRecord> findAvatar(DS& ds, std::string_view code) {
  return rowAs<AvatarRecord>(ds.find("avatar", code));
}

}  // namespace morvane::data
