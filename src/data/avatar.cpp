#include "src/data/avatar.hpp"

#include "engine/core/engine.hpp"

namespace morvane {

namespace {

constexpr int kDisabled = 0;  // _DEF.disabled

AvatarImage defaultImage(std::string path, double scale) {
  AvatarImage image;
  image.path = std::move(path);
  image.scale = scale;
  return image;
}

// The row's own keys laid over the defaults key by key.
AvatarImage mergeImage(AvatarImage image, const Json& own) {
  if (!own.is_object()) return image;
  image.path = table::text(own, "path").value_or(image.path);
  image.scale = table::number(own, "scale").value_or(image.scale);
  if (own.contains("offset")) image.offset = LayoutOffset::from(own["offset"], image.offset);
  image.color = table::text(own, "color").value_or(image.color);
  if (auto rotation = table::number(own, "rotation")) image.rotation = rotation;
  return image;
}

Json imageJson(const AvatarImage& image) {
  Json j{{"path", image.path},
         {"scale", image.scale},
         {"offset", image.offset.toJson()},
         {"color", image.color}};
  if (image.rotation) j["rotation"] = *image.rotation;
  return j;
}

std::vector<std::string> lines(const Json& chat, const char* kind) {
  std::vector<std::string> out;
  if (!chat.is_object() || !chat.contains(kind) || !chat[kind].is_array()) return out;
  for (const Json& line : chat[kind])
    if (line.is_string()) out.push_back(line.get<std::string>());
  return out;
}

Json entriesJson(const std::vector<RsEntry>& entries) {
  Json list = Json::array();
  for (const RsEntry& e : entries) list.push_back(e.toJson());
  return list;
}

std::shared_ptr<AvatarRow> buildRow(const Json& own) {
  auto row = std::make_shared<AvatarRow>();
  row->code = table::text(own, "code").value_or("");
  row->name = table::text(own, "name").value_or("");
  const std::string folder = "img/avatar/" + row->code;
  row->model = mergeImage(defaultImage(folder + "/m.png", 0.49), own.value("model", Json()));
  row->pic = mergeImage(defaultImage(folder + "/p.png", 1), own.value("pic", Json()));
  row->dialog = LayoutOffset::from(own.value("dialog", Json()));
  row->article = table::text(own, "article");
  row->gender = table::integer(own, "gender").value_or(0);
  row->music = table::text(own, "music");
  const Json chat = own.value("chat", Json());
  row->chat = {lines(chat, "open"), lines(chat, "win"), lines(chat, "draw"), lines(chat, "lose"),
               lines(chat, "last")};
  // A price or gift of the wrong form stops the load with the parser's format error.
  if (own.contains("price")) row->price = DS::parseRs(own["price"]);
  row->desc = table::text(own, "desc").value_or("");
  if (own.contains("gift")) row->gift = DS::parseRs(own["gift"]);
  row->prize = table::text(own, "prize");
  row->status = table::integer(own, "status").value_or(kDisabled);
  return row;
}

}  // namespace

const std::vector<std::string>& AvatarChat::list(std::string_view kind) const {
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
  return lines[static_cast<std::size_t>(rng.uniformInt(0, static_cast<std::int64_t>(lines.size()) - 1))];
}

Json AvatarRow::toJson() const {
  Json j = Row::toJson();
  j["name"] = name;
  j["model"] = imageJson(model);
  j["pic"] = imageJson(pic);
  j["dialog"] = dialog.toJson();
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
  j["type"] = type;
  return j;
}

bool AvatarRow::setField(std::string_view field, const Json& value) {
  if (field == "status") {
    auto v = table::integer(value);
    if (!v) return false;
    status = *v;
    return true;
  }
  return Row::setField(field, value);
}

std::unique_ptr<DataSource> makeAvatarSet() {
  return std::make_unique<table::FileRows>("src/data/avatar.json", std::vector<std::string>{"_AVATAR"}, buildRow);
}

void addAvatarSource(DS& ds) {
  ds.addSource("avatar", [](DS&) { return makeAvatarSet(); });
}

}  // namespace morvane
