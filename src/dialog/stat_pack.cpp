// The size test of the statistics viewer: the record's whole form, its packed form and the record
// unpacked again, measured as display widths of their JSON texts.
#include "engine/text/utf8.hpp"
#include "lib/_DS.hpp"
#include "lib/i18n.hpp"
#include "lib/vantleEx.hpp"
#include "src/_USER.hpp"
#include "src/dialog/devPanels.hpp"

namespace morvane::dialog {

namespace {

// kCount is stored through an int cast for the stage counters, so it must stay within int range.
// kBig exceeds 32 bits and goes only to coin and experience amounts.
constexpr double kBig = 99999999999, kCount = 9999999;
constexpr int kStatus = 99, kLevel = 999;

// Measures the compact JSON text in display columns, which is not its byte count when it holds
// wide characters.
std::size_t widthOf(const Json& value) {
  return static_cast<std::size_t>(eng::utf8::displayWidth(value.dump(), false));
}

// Appends every row of the data set that the list lacks (compared by id).
template <class R>
void appendMissing(DS& ds, const char* set, std::vector<std::shared_ptr<R>>& list) {
  // Rows of another type are skipped, and an id already in the list is not added again, so a
  // repeated fill does not lengthen it.
  for (const RowPtr& row : ds.getAll(set)) {
    auto typed = std::dynamic_pointer_cast<R>(row);
    if (!typed) continue;
    const bool has = std::any_of(list.begin(), list.end(), [&](const auto& r) { return r && r->id == typed->id; });
    if (!has) list.push_back(typed);
  }
}

void fillToMaximum(User& user) {
  UserRecord& r = user.data();
  DS& ds = user.ds();
  r.setCoin(kBig);
  r.setExp(kBig);
  for (const auto& c : r.c1) {
    c->correct = kCount;
    c->wrong = kCount;
  }
  for (const auto& s : r.skillList) {
    s->correct.set(kCount);
    s->wrong.set(kCount);
    s->status = kStatus;
    s->lv.set(kLevel);
  }
  // Missing rows are appended before the loop that follows, so they receive the maximum values
  // too. Avatars are only appended, and stages are filled but not extended.
  appendMissing(ds, "safe", r.safeList);
  for (const auto& s : r.safeList) {
    s->status = kStatus;
    s->coin = kBig;
  }
  appendMissing(ds, "item", r.itemList);
  for (const auto& i : r.itemList) {
    i->status = kStatus;
    i->amount.set(kCount);
  }
  appendMissing(ds, "avatar", r.avatarList);
  for (const auto& s : r.stageList) {
    s->play = static_cast<int>(kCount);
    s->win = static_cast<int>(kCount);
    s->status = kStatus;
  }
}

// The first field whose JSON differs in byte length between the two forms, logged with both values.
std::string findDifferingField(const Json& raw, const Json& unpacked) {
  // Lengths are compared, not values: 12 against 34 passes, 9 against 10 is reported. A key
  // missing from the unpacked form counts as null, four bytes long.
  for (auto it = raw.begin(); it != raw.end(); ++it) {
    const Json other = unpacked.contains(it.key()) ? unpacked[it.key()] : Json();
    // The value is wrapped under its own key so that redaction can go by the key's name. The sizes
    // below come from the unredacted values, so masking cannot hide a difference.
    const std::string mine = redactSecrets(Json{{it.key(), it.value()}})[it.key()].dump();
    const std::string theirs = redactSecrets(Json{{it.key(), other}})[it.key()].dump();
    const std::size_t a = it.value().dump().size(), u = other.dump().size();
    if (a == u) continue;
    ps("欄位:" + it.key());
    ps("--------------------------------");
    ps(mine);
    ps("================================");
    ps(theirs);
    ps("--------------------------------");
    ps("錯誤:解壓大小不一致: " + it.key() + "(" + std::to_string(a) + "~=" + std::to_string(u) + ")");
    return it.key();
  }
  // Reached also when the only difference is a key that exists in the unpacked form alone, since
  // the loop walks the raw form.
  return "";
}

}  // namespace

// With `fill` the caller's record is left at its maximum values, and restoring it is the caller's
// duty.
PackTest testPack(User& user, bool fill) {
  if (fill) fillToMaximum(user);
  PackTest t;
  const Json raw = user.data().toJson();
  t.raw = widthOf(raw);
  const Json packed = user.pack();
  const std::string packedText = packed.dump();
  t.packed = static_cast<std::size_t>(eng::utf8::displayWidth(packedText, false));
  ps("--------------------------------");
  ps(redactSecrets(packed).dump());
  // Unpacking starts from the text rather than from `packed`, so the test covers writing and
  // parsing as well. With exceptions off, unreadable text gives a discarded value instead of a
  // throw.
  const Json decoded = Json::parse(packedText, nullptr, false);
  const Json unpacked = user.unpack(decoded)->toJson();
  t.unpacked = widthOf(unpacked);
  if (t.raw != t.unpacked) t.field = findDifferingField(raw, unpacked);
  return t;
}

// Sizes are shown as counted and in units of 1024: 2560 reads 2.5K.
std::string packSizeLine(const PackTest& t) {
  const auto k = [](std::size_t n) { return static_cast<double>(n) / 1024; };
  return _F("_USER 大小:%s (%.1fK), 壓縮大小:%s (%.1fK)\n解壓大小:%s (%.1fK)", std::to_string(t.raw), k(t.raw),
            std::to_string(t.packed), k(t.packed), std::to_string(t.unpacked), k(t.unpacked));
}

}  // namespace morvane::dialog
