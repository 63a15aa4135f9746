/*
 * Keeps named tables of rows: a set is built by its factory on first use, fills its rows in
 * onLoad, has them published as engine globals and stays until it is removed. Look-ups by position
 * go through at and those by field through byField; a miss ends in missing, which throws or hands
 * back the default. find by text or number and getByField load a named set on demand, while
 * getAll, get and set by name need it loaded already. parseRs and toRs stand apart from that state
 * and turn resource texts into entries and back.
 */
#include "lib/_DS.hpp"

#include "engine/core/engine.hpp"
#include "lib/helpers.hpp"
#include "lib/vantleEx.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace morvane {

namespace {

const char* const kTag = "_DS";

// Numbers may also arrive as text, so "3" counts as 3; other kinds give no value.
std::optional<double> numberOf(const Json& v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) return parseDecimal(v.get_ref<const std::string&>());
  return std::nullopt;
}


// Cuts from the right end inwards: limit, then amount, then code. "item#chest_1=3<10" gives limit
// 10, amount 3, code chest_1 and type item; cutting at '=' first would leave "3<10" as the amount.
RsEntry parseEntry(const std::string& text) {
  RsEntry e;
  e.rs = text;
  auto byLimit = splitAt(text, '<');
  if (byLimit.size() > 1) e.limit = parseDecimal(byLimit[1]);
  // Reading [0] unchecked here and below relies on splitAt giving at least one piece.
  auto byAmount = splitAt(byLimit[0], '=');
  if (byAmount.size() > 1) {
    auto range = splitAt(byAmount[1], '~');
    if (range.size() > 1) {
      // A range leaves amount unset, so "coin=2~5" ends with min 2, max 5 and the default amount 1
      // from below.
      e.min = parseDecimal(range[0]);
      e.max = parseDecimal(range[1]);
    } else {
      e.amount = parseDecimal(byAmount[1]);
    }
  }
  auto byCode = splitAt(byAmount[0], '#');
  e.type = trim(byCode[0]);
  if (byCode.size() > 1) {
    // A code that reads as a number is stored as one: "skill#12" holds the number 12, which the
    // Json form of find takes as a position, not as a code.
    if (auto n = parseDecimal(byCode[1])) e.code = numberJson(*n);
    else e.code = trim(byCode[1]);
  } else {
    // Without '#' the type doubles as the code: "coin=500" has coin for both.
    e.code = e.type;
  }
  if (!e.amount) e.amount = 1;
  return e;
}

// A type or code as written in a resource text: the separators that would cut it are escaped.
std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == ',' || c == '<' || c == '=' || c == '#') out += '\\';
    out += c;
  }
  return out;
}

std::string codeText(const Json& code) {
  if (code.is_string()) return escaped(code.get_ref<const std::string&>());
  if (code.is_number()) return numberToText(code.get<double>());
  return code.dump();
}

// Being noreturn lets parseRs and toRs end on this call without a return value.
[[noreturn]] void formatError(const char* op) {
  throw ProgrammingError("", std::string("[DS]:") + op + "..格式錯誤");
}

}  // namespace

// --- rows ---------------------------------------------------------------------------------------

Json Row::toJson() const { return Json{{"id", id}, {"code", code}}; }

// Names other than id and code make the virtual toJson build the whole record, which is how a
// derived row's own fields are seen here. byField pays that cost for each row it tests.
Json Row::field(std::string_view name) const {
  if (name == "id") return id;
  if (name == "code") return code;
  Json all = toJson();
  auto it = all.find(name);
  return it == all.end() ? Json() : *it;
}

bool Row::setField(std::string_view name, const Json& value) {
  // The range is checked on the 64-bit value before narrowing to int: -1, 2.0 or 3000000000 leaves
  // id unchanged and ends in false.
  if (name == "id" && value.is_number_integer() && value.get<std::int64_t>() >= 0 &&
      value.get<std::int64_t>() <= std::numeric_limits<int>::max()) {
    id = value.get<int>();
    return true;
  }
  if (name == "code" && value.is_string()) {
    code = value.get<std::string>();
    return true;
  }
  return false;
}

std::shared_ptr<JsonRow> JsonRow::fromJson(const Json& record) {
  auto row = std::make_shared<JsonRow>();
  // A record of another kind still gives a row, with id 0 and no code, so the records after it
  // keep their positions.
  if (!record.is_object()) return row;
  for (auto it = record.begin(); it != record.end(); ++it) row->setField(it.key(), it.value());
  return row;
}

Json JsonRow::toJson() const {
  Json all = Row::toJson();
  for (auto it = fields.begin(); it != fields.end(); ++it) all[it.key()] = it.value();
  return all;
}

bool JsonRow::setField(std::string_view name, const Json& value) {
  if (name == "id" || name == "code") return Row::setField(name, value);  // a wrong kind is dropped
  fields[std::string(name)] = value;
  return true;
}

// Positions start at 1, which leaves 0 free to mean not found.
int DataIndex::positionOf(std::string_view c) const {
  auto it = code.find(c);
  return it == code.end() ? 0 : it->second;
}

void DataSource::onLoad(DS&, Json init, DataIndex) {
  data.clear();
  if (!init.is_array()) return;
  for (const auto& record : init) data.push_back(JsonRow::fromJson(record));
}

Json readDataFile(std::string_view relativePath) {
  std::string path = std::string(MORVANE_RES_DIR) + "/" + std::string(relativePath);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ProgrammingError(kTag, "讀不到資料檔: " + path);
  std::stringstream text;
  text << in.rdbuf();
  // The false argument turns parse exceptions off: a syntax error comes back as a discarded value
  // and is raised below with the path.
  Json value = Json::parse(text.str(), nullptr, false);
  if (value.is_discarded()) throw ProgrammingError(kTag, "資料檔不是 JSON: " + path);
  return value;
}

// --- resource entries ---------------------------------------------------------------------------

RsEntry RsEntry::fromJson(const Json& record) {
  RsEntry e;
  if (!record.is_object()) return e;
  // Keys without a member of their own go to extra, and toJson writes them back, so a drop's
  // rarity survives the round trip.
  for (auto it = record.begin(); it != record.end(); ++it) {
    const std::string& k = it.key();
    const Json& v = it.value();
    if (k == "type") e.type = v.is_string() ? v.get<std::string>() : "";
    else if (k == "code") e.code = v.is_string() || v.is_number() ? v : Json();
    else if (k == "amount") e.amount = numberOf(v);
    else if (k == "min") e.min = numberOf(v);
    else if (k == "max") e.max = numberOf(v);
    else if (k == "limit") e.limit = numberOf(v);
    else if (k == "rs") e.rs = v.is_string() ? v.get<std::string>() : "";
    else e.extra[k] = v;
  }
  return e;
}

Json RsEntry::toJson() const {
  Json j{{"type", type}};
  if (!code.is_null()) j["code"] = code;
  if (amount) j["amount"] = *amount;
  if (min) j["min"] = *min;
  if (max) j["max"] = *max;
  if (limit) j["limit"] = *limit;
  if (!rs.empty()) j["rs"] = rs;
  for (auto it = extra.begin(); it != extra.end(); ++it) j[it.key()] = it.value();
  return j;
}

std::vector<RsEntry> DS::parseRs(std::string_view text) {
  std::vector<RsEntry> entries;
  for (const auto& piece : splitAt(text, ',')) entries.push_back(parseEntry(piece));
  return entries;
}

std::vector<RsEntry> DS::parseRs(const Json& value) {
  if (value.is_null()) return {};
  if (value.is_string()) return parseRs(std::string_view(value.get_ref<const std::string&>()));
  if (value.is_object()) {
    // A coin or gem key marks a price: {"gem": 5, "coin": 100} gives item coin 100, then item gem
    // 5, whatever the order in the record. Its other keys are not read.
    bool hasCoin = value.contains("coin"), hasGem = value.contains("gem");
    if (!hasCoin && !hasGem) return {RsEntry::fromJson(value)};
    std::vector<RsEntry> price;
    for (const char* code : {"coin", "gem"}) {
      if (!value.contains(code)) continue;
      RsEntry e;
      e.type = "item";
      e.code = code;
      e.amount = numberOf(value[code]);
      price.push_back(std::move(e));
    }
    return price;
  }
  if (value.is_array()) {
    // Entries are taken as they are: one that is not a record stays in its place with no fields.
    std::vector<RsEntry> entries;
    for (const auto& record : value) entries.push_back(RsEntry::fromJson(record));
    return entries;
  }
  formatError("parseRs");
}

// Writes the parts in the order parseEntry expects. An entry parsed from "coin=500" is written as
// "coin#coin=500", since its code was filled from the type; both texts parse to the same type,
// code and amount.
std::string DS::toRs(const RsEntry& e) {
  std::string text = escaped(e.type);
  if (!e.code.is_null()) text += "#" + codeText(e.code);
  // A range stands in the amount's place: writing both would lose the range when read back.
  if (e.min && e.max) {
    // The bounds may be given in either order: 5 and 2 are written as 2~5. With just one of them
    // set, the amount is written instead.
    text += "=" + numberToText(std::min(*e.min, *e.max)) + "~" + numberToText(std::max(*e.min, *e.max));
  } else if (e.amount) {
    text += "=" + numberToText(*e.amount);
  }
  if (e.limit) text += "<" + numberToText(*e.limit);
  return text;
}

std::string DS::toRs(const std::vector<RsEntry>& entries) {
  std::string text;
  for (const auto& e : entries) text += toRs(e) + ",";
  while (!text.empty() && text.back() == ',') text.pop_back();
  return text;
}

std::string DS::toRs(const Json& value) {
  // The text is not parsed: it becomes the type, separators escaped, so "coin=500" gives
  // "coin\=500".
  if (value.is_string()) return toRs(std::string_view(value.get_ref<const std::string&>()));
  if (value.is_object()) return toRs(RsEntry::fromJson(value));
  if (value.is_array()) {
    std::vector<RsEntry> entries;
    for (const auto& record : value) {
      // Stricter than parseRs, which keeps a non-record as an entry without fields; a null element
      // raises here too.
      if (!record.is_object()) formatError("toRs");
      entries.push_back(RsEntry::fromJson(record));
    }
    return toRs(entries);
  }
  formatError("toRs");
}

std::string DS::toRs(std::string_view type, const Json& code, std::optional<double> amount,
                     std::optional<double> min, std::optional<double> max,
                     std::optional<double> limit) {
  RsEntry e;
  e.type = std::string(type);
  e.code = code;
  e.amount = amount;
  e.min = min;
  e.max = max;
  e.limit = limit;
  return toRs(e);
}

// --- registry -----------------------------------------------------------------------------------

void DS::debug(const std::string& line) const {
  if (log) log(line);
  else logText(line);
}

void DS::addSource(std::string name, DataSourceFactory factory) {
  factories_[std::move(name)] = std::move(factory);
}

bool DS::hasSource(std::string_view name) const { return factories_.count(name) > 0; }

DataSource& DS::load(std::string_view name, std::unique_ptr<DataSource> module) {
  if (name.empty()) throw ProgrammingError("", "[_DS] load: 資料源名稱不可為空值");
  // A set already loaded wins, and a module passed along with its name is destroyed unused.
  // Look-ups that load on demand also come through here, so they write this log line as well.
  if (auto it = module_.find(name); it != module_.end()) {
    debug("[_DS] 不重複載入..." + std::string(name));
    return *it->second;
  }
  if (!module) {
    auto f = factories_.find(name);
    if (f != factories_.end()) {
      try {
        module = f->second(*this);
      } catch (...) {
        rethrowIfUnwind();  // a module that fails to build counts as not found
      }
    }
  }
  if (!module) throw ProgrammingError("", "[_DS] load: 無法載入資料源: src.data." + std::string(name));

  DataSource& set = *module;
  // Registered before onLoad runs, so two sets that load each other do not recurse: the inner load
  // finds this entry and returns the set as far as it is built. Map nodes do not move, so slot and
  // set stay valid while onLoad loads further sets.
  auto [slot, inserted] = module_.emplace(std::string(name), std::move(module));
  (void)inserted;
  if (!set.init.is_array() && !set.init.is_object()) set.init = Json::array();
  try {
    set.onLoad(*this, set.init, set.index);
  } catch (...) {
    // A set whose load failed is not kept half-built: the next load starts afresh.
    module_.erase(slot);
    // Only this entry is taken back; other sets that onLoad loaded before failing stay registered.
    throw;
  }
  // Published last, so the globals do not show the rows while onLoad is still building them.
  publish(set);
  return set;
}

// The old set is gone before the new one is built, so a load that throws leaves the name unloaded.
// name is read again after the removal and must not view text owned by the old set.
DataSource& DS::reload(std::string_view name, std::unique_ptr<DataSource> module) {
  remove(name);
  return load(name, std::move(module));
}

bool DS::isLoaded(std::string_view name) const { return module_.count(name) > 0; }

DataSource* DS::loaded(std::string_view name) const {
  auto it = module_.find(name);
  return it == module_.end() ? nullptr : it->second.get();
}

// The global holds the set's own list (not a copy and not an owner): the set unsets it before the
// list goes away.
void DS::publish(DataSource& set) {
  for (const auto& g : set.global)
    globals().global(g, std::shared_ptr<Rows>(std::shared_ptr<void>(), &set.data));
}

// Another set may have taken over a global name since, so a global is unset only while it still
// points at this set's own list.
void DS::unpublish(DataSource& set) {
  for (const auto& g : set.global)
    if (published(g) == &set.data) globals().global_unset(g);
}

const Rows* DS::published(std::string_view globalName) const {
  const std::any* v = globals().peek(std::string(globalName));
  // The pointer form of any_cast gives null on a type mismatch, so a global that is not a row list
  // reads as not published.
  const auto* rows = v ? std::any_cast<std::shared_ptr<Rows>>(v) : nullptr;
  return rows ? rows->get() : nullptr;
}

// The globals live in the engine, so without one there is nothing to unset. onRemove is not called
// on this path, unlike in remove.
DS::~DS() {
  if (!eng::hasEngine()) return;
  for (auto& [name, set] : module_) unpublish(*set);
}

// A set that is not loaded is passed over silently; nothing is loaded just to be saved.
void DS::save(std::string_view name) {
  if (name.empty()) throw ProgrammingError("", "[_DS] save: 資料源名稱不可為空值");
  if (auto* set = loaded(name)) set->onSave();
}

void DS::remove() {
  debug("[_DS] remove...all");
  // Starts from begin() each round because onRemove may load or remove other sets, which could
  // invalidate an iterator held across the call.
  while (!module_.empty()) {
    const std::string name = module_.begin()->first;  // the key dies with its entry
    removeModule(name);
  }
}

void DS::remove(std::string_view name) {
  debug("[_DS] remove:" + std::string(name));
  removeModule(name);
}

void DS::removeModule(std::string_view name) {
  if (name.empty()) throw ProgrammingError("", "[_DS] release: 資料源名稱不可為空值");
  auto it = module_.find(name);
  if (it == module_.end()) return;
  // Taken out of the map before onRemove, so during the hook the name already reads as not loaded
  // and a nested remove of it does nothing. The rows and globals outlast the hook; the globals are
  // then unset before the set is destroyed on return, as they do not own the list.
  std::unique_ptr<DataSource> set = std::move(it->second);
  module_.erase(it);
  set->onRemove();
  unpublish(*set);
}

Rows& DS::loadedRows(std::string_view name, const char* op) {
  auto* set = loaded(name);
  if (!set) throw ProgrammingError(kTag, std::string(op) + ": 資料源尚未載入: " + std::string(name));
  return set->data;
}

RowPtr DS::missing(std::string_view name, RowPtr def) const {
  if (isNilChecking) throw ProgrammingError("", "[_DS] 找不到紀錄:" + std::string(name));
  return def;
}

Rows& DS::getAll(std::string_view name) { return loadedRows(name, "getAll"); }

RowPtr DS::at(const Rows& rows, int position, std::string_view name, RowPtr def) const {
  // The test against 1 comes before the cast because a negative int would become a huge size_t.
  if (position >= 1 && static_cast<size_t>(position) <= rows.size()) return rows[position - 1];
  return missing(name, std::move(def));
}

RowPtr DS::byField(const Rows& rows, std::string_view field, const Json& value, std::string_view name,
                   RowPtr def) const {
  // Json equality respects kinds: the text "5" does not match the number 5. A null value matches
  // the first row that lacks the field, since field gives null for it.
  for (const auto& row : rows)
    if (row && row->field(field) == value) return row;
  return missing(name, std::move(def));
}

// A bare list has no name, so with isNilChecking on, the message ends at its colon.
RowPtr DS::get(const Rows& rows, int position) { return at(rows, position, "", nullptr); }

RowPtr DS::get(std::string_view name, int position) {
  return at(loadedRows(name, "get"), position, name, nullptr);
}

Json DS::get(std::string_view name, int position, std::string_view field) {
  RowPtr row = get(name, position);
  // Null stands both for a missing row and for a row without that field.
  return row ? row->field(field) : Json();
}

Json DS::get(const Rows& rows, int position, std::string_view field) {
  RowPtr row = get(rows, position);
  return row ? row->field(field) : Json();
}

void DS::set(Rows& rows, int position, std::string_view field, const Json& value) {
  if (position < 1 || static_cast<size_t>(position) > rows.size())
    throw ProgrammingError(kTag, "set: 沒有第 " + std::to_string(position) + " 筆");
  // setField refuses by returning false, for instance for a text given as id; raising here keeps
  // the refused write from going unnoticed.
  if (!rows[position - 1]->setField(field, value))
    throw ProgrammingError(kTag, "set: 欄位不可寫入: " + std::string(field));
}

void DS::set(std::string_view name, int position, std::string_view field, const Json& value) {
  set(loadedRows(name, "set"), position, field, value);
}

void DS::set(Rows& rows, int position, RowPtr row) {
  // With 3 rows, position 4 appends and 5 raises. The row's id and the set's index are left
  // untouched.
  if (position < 1 || static_cast<size_t>(position) > rows.size() + 1)
    throw ProgrammingError(kTag, "set: 沒有第 " + std::to_string(position) + " 筆");
  if (static_cast<size_t>(position) == rows.size() + 1) rows.push_back(std::move(row));
  else rows[position - 1] = std::move(row);
}

void DS::set(std::string_view name, int position, RowPtr row) {
  set(loadedRows(name, "set"), position, std::move(row));
}

RowPtr DS::getByField(const Rows& rows, std::string_view field, const Json& value, RowPtr def) {
  return byField(rows, field, value, "", std::move(def));
}

RowPtr DS::getByField(std::string_view name, std::string_view field, const Json& value, RowPtr def) {
  return byField(load(name).data, field, value, name, std::move(def));
}

RowPtr DS::find(std::string_view name, std::string_view code, RowPtr def) {
  // Walks the rows instead of using index.code, so a row placed by set is found at once; of rows
  // sharing a code, the first wins.
  const Rows& rows = load(name).data;
  for (const auto& row : rows)
    if (row && row->code == code) return row;
  // A list of rows has no text keys of its own, so a code that no row has ends here.
  return missing(name, def);
}

RowPtr DS::find(std::string_view name, int position, RowPtr def) {
  return at(load(name).data, position, name, std::move(def));
}

// A row given in place of its key is the answer itself; no row is no key, which finds nothing.
RowPtr DS::find(std::string_view, const RowPtr& row, RowPtr) { return row; }

RowPtr DS::find(std::string_view name, const Json& key, RowPtr def) {
  // A null key ignores def: it gives null, or throws when isNilChecking is on.
  if (key.is_null()) return isNilChecking ? missing(name, nullptr) : nullptr;
  if (key.is_string()) return find(name, std::string_view(key.get_ref<const std::string&>()), def);
  if (key.is_number()) {
    double p = key.get<double>();
    // Checked before the cast, as converting a double beyond int's range is undefined. 3.0 finds
    // position 3, while 2.5, 0 and 2e9 count as missing.
    if (std::floor(p) != p || p < 1 || p > 1e9) return missing(name, def);
    return find(name, static_cast<int>(p), def);
  }
  // Booleans, lists and records end here and give def even when isNilChecking is on.
  return def;
}

}  // namespace morvane
