/*
 * Builds the player's record from the loaded data sets, saves and reads it, and converts it to and
 * from a compact packed form. load() first lets reset() install a default record, then has
 * unpack() lay the saved values over a fresh default and installs the result. Records share their
 * row objects with the data sets, so the sets must be loaded before a record is built. save()
 * marks the record as unsynced before it writes the file. loadUser() creates the object and mixes
 * in its modules but installs no record, and data() raises until one is installed.
 */
#include "src/_USER.hpp"

#include <cmath>
#include <initializer_list>
#include <utility>

#include "lib/_APP.hpp"
#include "lib/_SERVER.hpp"
#include "lib/fileSystem.hpp"
#include "lib/i18n.hpp"
#include "lib/vantleEx.hpp"
#include "lib/worker.hpp"
#include "src/ext/_BADGE.hpp"
#include "src/ext/_USER/user_game.hpp"
#include "src/ext/_USER/user_lottery.hpp"
#include "src/ext/_USER/user_resource.hpp"
#include "src/ext/_USER/user_server.hpp"
#include "src/ext/_USER/user_skill.hpp"
#include "src/ext/_USER/user_stage.hpp"

namespace morvane {

namespace {

constexpr const char* kTag = "_USER";
constexpr const char* kFile = "_USER.es";
constexpr const char* kBackupFile = "_USER.es.bk";

// The data sets a record is built from, in the order they are loaded.
constexpr const char* kDataSets[] = {"c1",   "skill", "item",   "article",    "avatar", "stage",
                                     "room", "loot",  "series", "collection", "safe"};

// The modules mixed in, in this order.
constexpr const char* kMixins[] = {"ext._USER.user_server",   "ext._USER.user_skill",   "ext._USER.user_game",
                                   "ext._USER.user_resource", "ext._USER.user_lottery", "ext._USER.user_stage"};

// Every entry starts at 0. The order of the names matters beyond this call: packedMap() and
// unpackMap() store values by position, so a name inserted in the middle would shift the values of
// records already saved. New names belong at the end.
DefineList defineList(std::initializer_list<const char*> names) {
  DefineList list;
  for (const char* n : names) list.push_back({n, 0});
  return list;
}

// This table also decides what is saved: pack() writes and unpack() reads only the attributes
// named here. The JSON kind of a default counts too, because checkedAttribute() refuses a packed
// value of another kind unless the name has its own rule. Without an app configuration, the purse
// falls back to the defaults of AppPurse.
Json attributeDefaults() {
  const AppConfig* app = findApp();
  const AppPurse purse = app ? app->init : AppPurse{};
  Json t = Json::object();
  t["dversion"] = 1;
  t["uid"] = "1";
  t["fbid"] = "";
  t["btoken"] = "";
  t["gender"] = "";
  t["locale"] = "";
  t["timezone"] = "";
  t["name"] = _("參賽者");
  t["nick"] = "";
  t["lv"] = 1;
  t["exp"] = 0;
  t["sp"] = 0;
  t["chatlv"] = 1;
  t["lang"] = "zh_tw";
  t["rtid"] = 0;
  t["luck"] = 0;
  t["lottery"] = Json::array({0, 0, 0, 0, 0});
  t["gem"] = numberJson(purse.gem);
  t["coin"] = numberJson(purse.coin);
  t["game"] = Json::object();
  t["jobs"] = Json::object();
  t["collection"] = Json::array();
  t["series"] = 0;
  t["bank"] = Json{{"limit", 30}, {"speed", 120}};
  t["freePrize"] = Json{{"limit", 3}, {"speed", 28800}};
  t["env"] = "";
  t["bossLog"] = Json::array();
  t["iapGranted"] = Json::array();  // order ids of the purchases granted, latest last
  return t;
}

Json mapOf(const DefineList& list) {
  Json map = Json::object();
  for (const auto& e : list) map[e.name] = numberJson(e.value);
  return map;
}

bool finiteNumber(const Json& v) { return v.is_number() && std::isfinite(v.get<double>()); }
// Judges the value, not the JSON type: 3 and 3.0 both pass, while 3.5, "3" and null do not. The
// finite test comes first, so get<double>() is never called on a text.
bool wholeNumber(const Json& v) {
  return finiteNumber(v) && std::floor(v.get<double>()) == v.get<double>();
}

// A packed count: a decimal text or a number, finite only.
std::optional<double> countOf(const Json& v) {
  if (v.is_string()) return parseDecimal(v.get_ref<const std::string&>());
  if (finiteNumber(v)) return v.get<double>();
  return std::nullopt;
}

// Whole numbers anywhere in the value as JSON integers.
Json wholeAsIntegers(Json v) {
  // Only floating values need converting. Arrays and objects are rebuilt member by member, so a
  // whole number deep inside a nested table is covered as well.
  if (v.is_number_float()) return numberJson(v.get<double>());
  if (v.is_structured())
    for (auto& member : v) member = wholeAsIntegers(std::move(member));
  return v;
}

// The whole numbers of an id list; other entries are left out.
Json idList(const Json& list) {
  // Order and duplicates are kept: [3, 3.5, "4", 3] gives [3, 3]. Whether an id names an existing
  // row is not checked here.
  Json ids = Json::array();
  for (const Json& v : list)
    if (wholeNumber(v)) ids.push_back(numberJson(v.get<double>()));
  return ids;
}

// A packed attribute checked against its default: the value to keep, or nothing for the default.
std::optional<Json> checkedAttribute(const std::string& name, const Json& v, const Json& def) {
  // Ids are held as text. A record that packed one as a whole number is still accepted and turned
  // into its digits, while a fraction or any other kind keeps the default.
  if (name == "uid" || name == "fbid") {
    if (v.is_string()) return v;
    if (wholeNumber(v)) return exactNumberText(v.get<double>());
    return std::nullopt;
  }
  // The level must be a whole number from 0 to kLevelCap, both included. A value outside is
  // dropped for the default rather than clamped to the nearest limit.
  if (name == "lv") {
    if (wholeNumber(v) && v.get<double>() >= 0 && v.get<double>() <= kLevelCap) return numberJson(v.get<double>());
    return std::nullopt;
  }
  // Fractions are allowed here, unlike for the level; only negative and non-finite values are
  // refused. A packed text has already been turned into a number by decode().
  if (name == "exp") {
    if (finiteNumber(v) && v.get<double>() >= 0) return numberJson(v.get<double>());
    return std::nullopt;
  }
  // Needs its own rule because it has two valid forms, the number 0 or a list of ids. The default
  // is 0, so the check by kind further down would throw every list away.
  if (name == "series") {
    if (v.is_array()) return idList(v);
    if (v.is_number() && v.get<double>() == 0) return 0;
    return std::nullopt;
  }
  if (name == "collection") return v.is_array() ? std::optional<Json>(idList(v)) : std::nullopt;
  // The result has exactly five counts whatever the packed length. For example [3, "x"] gives [3,
  // 0, 0, 0, 0], and a sixth entry is ignored.
  if (name == "lottery") {
    if (!v.is_array()) return std::nullopt;
    Json counts = Json::array();
    for (std::size_t i = 0; i < 5; ++i)
      counts.push_back(i < v.size() && finiteNumber(v[i]) ? numberJson(v[i].get<double>()) : Json(0));
    return counts;
  }
  // Accepted whole or not at all: either empty or exactly eight positions, each null or a finite
  // number. A single bad entry rejects the list, since leaving it out would move the later
  // positions.
  if (name == "bossLog") {
    if (!v.is_array() || (!v.empty() && v.size() != 8)) return std::nullopt;
    // A position not yet written is null.
    for (const Json& n : v)
      if (!n.is_null() && !finiteNumber(n)) return std::nullopt;
    return wholeAsIntegers(v);
  }
  // Filters out empty and non-text ids without disturbing the order, which the latest-last rule of
  // the default table depends on.
  if (name == "iapGranted") {
    if (!v.is_array()) return std::nullopt;
    Json ids = Json::array();
    for (const Json& id : v)
      if (id.is_string() && !id.get_ref<const std::string&>().empty()) ids.push_back(id);
    return ids;
  }
  // Members that are not arrays are dropped one by one, so a damaged entry does not cost the other
  // jobs.
  if (name == "jobs") {
    if (!v.is_object()) return std::nullopt;
    Json jobs = Json::object();
    for (auto it = v.begin(); it != v.end(); ++it)
      if (it.value().is_array()) jobs[it.key()] = it.value();
    return jobs;
  }
  // The table is kept as it is apart from `lose`. decode() has already turned a text count into a
  // number, so a `lose` that is still no finite number is removed and the rest survives.
  if (name == "game") {
    if (!v.is_object()) return std::nullopt;
    Json game = v;
    if (const auto lose = game.find("lose"); lose != game.end() && !finiteNumber(*lose)) game.erase(lose);
    return game;
  }
  // Starts from the default and takes over only the members the default has. With the default bank
  // of limit 30 and speed 120, a packed {"limit": 50, "x": 1} gives limit 50 and speed 120, and
  // `x` is lost.
  if (name == "bank" || name == "freePrize") {
    if (!v.is_object() || !def.is_object()) return std::nullopt;
    Json table = def;
    for (auto it = table.begin(); it != table.end(); ++it)
      if (const auto m = v.find(it.key()); m != v.end() && finiteNumber(*m)) it.value() = numberJson(m->get<double>());
    return table;
  }
  // Any other attribute keeps a value of its default's kind.
  if (def.is_number()) return finiteNumber(v) ? std::optional<Json>(numberJson(v.get<double>())) : std::nullopt;
  if (def.is_string()) return v.is_string() ? std::optional<Json>(v) : std::nullopt;
  if (def.is_boolean()) return v.is_boolean() ? std::optional<Json>(v) : std::nullopt;
  if (def.is_object()) return v.is_object() ? std::optional<Json>(v) : std::nullopt;
  if (def.is_array()) return v.is_array() ? std::optional<Json>(v) : std::nullopt;
  return v;
}

// The number at position i of a packed entry, as JSON; nothing when absent or no finite number.
std::optional<Json> entryNumber(const Json& entry, std::size_t i) {
  // Too short an entry and a value of the wrong kind both give nothing, so a caller that must tell
  // them apart has to look at the size itself, as setRowFieldOrZero() does.
  if (i >= entry.size() || !finiteNumber(entry[i])) return std::nullopt;
  return numberJson(entry[i].get<double>());
}

// Writes a packed field into a row through its checked setter; a status must be one of the nine.
void setRowField(Row& row, std::string_view field, const std::optional<Json>& v) {
  // Nothing to write leaves the row as it is, which is how a refused packed value falls back to
  // the row's present value. A status is tested as a JSON integer from 0 to 8, so 2.5 or 9 is
  // ignored.
  if (!v) return;
  if (field == "status" && !(v->is_number_integer() && v->get<double>() >= 0 && v->get<double>() <= 8)) return;
  row.setField(field, *v);
}
// As setRowField, with 0 when the entry is too short to hold the field.
void setRowFieldOrZero(Row& row, std::string_view field, const Json& entry, std::size_t i) {
  // Missing and malformed are treated differently. For an item, [5, 2] sets the amount to 0
  // because the third value is absent, while [5, 2, "x"] leaves the row's amount unchanged.
  setRowField(row, field, i < entry.size() ? entryNumber(entry, i) : std::optional<Json>(0));
}

// A data set's rows, loading the set only when it is not loaded yet.
Rows& rowsOf(DS& ds, std::string_view set) { return ds.isLoaded(set) ? ds.getAll(set) : ds.load(set).data; }

// The row of a data set at a position given as data, or null.
template <class R>
std::shared_ptr<R> rowAt(DS& ds, std::string_view set, const Json& id) {
  // Positions count from 1. With 20 rows, 0, 21, 2.5 and "3" all give null. The range is tested on
  // the double before the cast to int, because casting a value that does not fit is undefined
  // behaviour.
  if (!wholeNumber(id) || id.get<double>() < 1 || id.get<double>() > static_cast<double>(rowsOf(ds, set).size()))
    return nullptr;
  return rowAs<R>(ds.get(set, static_cast<int>(id.get<double>())));
}
// The row that a packed entry names by its first value, or null.
template <class R>
std::shared_ptr<R> packedRow(DS& ds, std::string_view set, const Json& entry) {
  return entry.is_array() && !entry.empty() ? rowAt<R>(ds, set, entry[0]) : nullptr;
}

// Looks the row up by its code instead of its position, since a record stores the worn avatar as a
// code. An unknown code gives null.
std::shared_ptr<data::AvatarRecord> avatarOf(DS& ds, std::string_view code) {
  for (const auto& row : rowsOf(ds, "avatar"))
    if (row->code == code) return rowAs<data::AvatarRecord>(row);
  return nullptr;
}

// Rows are compared by id. When the row is already listed nothing is replaced, so callers write
// the packed fields into the data set's row first and count on the list holding that same object.
template <class R>
void appendOnce(std::vector<std::shared_ptr<R>>& list, const std::shared_ptr<R>& row) {
  for (const auto& r : list)
    if (r->id == row->id) return;
  list.push_back(row);
}

// Disabled rows are always left out, and invisible ones only when `keepInvisible` is false. The
// test uses the status a row has at the moment of the call, and later changes of status do not
// update the list.
template <class R>
std::vector<std::shared_ptr<R>> heldRows(const std::vector<std::shared_ptr<R>>& rows, bool keepInvisible) {
  std::vector<std::shared_ptr<R>> held;
  for (const auto& r : rows)
    if (r->status != data::status::disabled && (keepInvisible || r->status != data::status::invisible))
      held.push_back(r);
  return held;
}

// Writes one value per name, in the order of the list and without the names. A buff map with
// exp_id 3 and exp_count 2 packs as [3, 2, 0, 0, 0, 0, 0, 0]. A name absent from the map gives its
// default so that the later positions stay put.
Json packedMap(const Json& map, const DefineList& list) {
  Json values = Json::array();
  for (const auto& e : list) {
    const auto it = map.find(e.name);
    values.push_back(it != map.end() ? wholeAsIntegers(*it) : numberJson(e.value));
  }
  return values;
}

// Reads up to the shorter of the two lengths. A record packed when the list had fewer names leaves
// the newer ones at their defaults, surplus values are ignored, and an entry that is no finite
// number keeps what the map holds.
void unpackMap(Json& map, const DefineList& list, const Json& packed) {
  if (!packed.is_array()) return;
  for (std::size_t i = 0; i < packed.size() && i < list.size(); ++i)
    if (finiteNumber(packed[i])) map[list[i].name] = numberJson(packed[i].get<double>());
}

template <class R>
Json rowsJson(const std::vector<std::shared_ptr<R>>& rows) {
  Json list = Json::array();
  for (const auto& r : rows) list.push_back(r->toJson());
  return list;
}

}  // namespace

// ---------------------------------------------------------------- attributes

const UserAttrs::Slot* UserAttrs::find(std::string_view name) const {
  for (const auto& s : slots_)
    if (s.name == name) return &s;
  return nullptr;
}
// Reuses the const search. Casting the const away is valid because this overload only runs on an
// object that is itself not const.
UserAttrs::Slot* UserAttrs::find(std::string_view name) {
  return const_cast<Slot*>(std::as_const(*this).find(name));
}

// A slot holds either a number in its own cell or any other JSON in `value`. Null can therefore
// mean an unknown name or a stored null; has() is the call pack() uses to tell whether a name
// exists.
Json UserAttrs::get(std::string_view name) const {
  const Slot* s = find(name);
  if (!s) return nullptr;
  return s->number ? numberJson(s->number->get()) : s->value;
}

// The default is also returned for an attribute that exists but is not a number: a stored text "5"
// gives `def`, not 5.
double UserAttrs::number(std::string_view name, double def) const {
  const Slot* s = find(name);
  return s && s->number ? s->number->get() : def;
}

// Creates the slot when the name is new. The form not in use is cleared each time, because get()
// and toJson() look at the number first and would otherwise show an old number in place of a newer
// text or table.
void UserAttrs::set(std::string_view name, Json value) {
  Slot* s = find(name);
  if (!s) s = &slots_.emplace_back(Slot{std::string(name), nullptr, std::nullopt});
  if (value.is_number()) {
    s->number.emplace(value.get<double>());
    s->value = nullptr;
  } else {
    s->number.reset();
    s->value = std::move(value);
  }
}

// Gives a pointer into the slot itself, so changes made through it alter the record directly
// without a call to set(). Numbers, texts and unknown names give null; install() hands the job
// list to the worker this way.
Json* UserAttrs::table(std::string_view name) {
  Slot* s = find(name);
  return s && s->value.is_structured() ? &s->value : nullptr;
}
const Json* UserAttrs::table(std::string_view name) const {
  const Slot* s = find(name);
  return s && s->value.is_structured() ? &s->value : nullptr;
}

std::vector<std::string> UserAttrs::names() const {
  std::vector<std::string> out;
  for (const auto& s : slots_) out.push_back(s.name);
  return out;
}

Json UserAttrs::toJson() const {
  Json all = Json::object();
  for (const auto& s : slots_) all[s.name] = s.number ? numberJson(s.number->get()) : s.value;
  return all;
}

// The readable, expanded form with named values and whole rows, used for printing. It leaves out
// `saveNo` and is not what unpack() reads; saving goes through pack().
Json UserRecord::toJson() const {
  Json j = attrs.toJson();
  j["avatar"] = avatar ? avatar->toJson() : Json();
  j["c1"] = rowsJson(c1);
  j["buff"] = buff;
  j["flag"] = flag;
  j["archivement"] = archivement;
  j["stat"] = stat;
  j["skillList"] = rowsJson(skillList);
  j["safeList"] = rowsJson(safeList);
  j["itemList"] = rowsJson(itemList);
  j["stageList"] = rowsJson(stageList);
  j["avatarList"] = rowsJson(avatarList);
  return j;
}

// ---------------------------------------------------------------- the record object

User::User(DS& ds)
    : ds_(&ds),
      attrDefine_(attributeDefaults()),
      buffDefine_(defineList({"exp_id", "exp_count", "coin_id", "coin_count", "drop_id", "drop_count", "score_id",
                              "score_count"})),
      flagDefine_(defineList({"firstPlay",         "tutorBank",        "tutorSkill",       "tutorSafe",
                              "tutorItem",         "sp",               "tutorSp",          "streamAndroid",
                              "streamiOS",         "inviteAndroid",    "inviteiOS",        "tutorInviteCode",
                              "tutorStageList",    "rating",           "iap_pack_mix",     "iap_889",
                              "tutorCollection",   "iap_2018_tgs",     "tutorBoosterAns",  "tutorBoosterScore",
                              "tutorBoosterTime",  "tutorNewsLevelup", "iap_2018_cny_1",   "iap_2018_cny_2",
                              "iap_2018_cny_3"})),
      archivementDefine_(defineList({"ans_5",    "ans_6",    "ans_7",    "ans_8",    "ans_9",    "ans_10",  "skill_6",
                                     "skill_12", "skill_18", "skill_24", "skill_30", "skill_36", "coll_10", "coll_25",
                                     "coll_50",  "coll_75",  "coll_100", "coll_125", "coll_150", "coll_175",
                                     "coll_200", "win_20",   "win_100",  "win_200",  "win_300",  "win_500",
                                     "win_800",  "iap"})),
      statDefine_(defineList({"gemMax",
                              "coinMax",
                              "stage",
                              "quest",
                              "playTotal",
                              "winTotal",
                              "winCombo",
                              "winComboMax",
                              "loseTotal",
                              "loseCombo",
                              "loseComboMax",
                              "drawTotal",
                              "drawCombo",
                              "drawComboMax",
                              "brokenTotal",
                              "brokenCombo",
                              "brokenComboMax",
                              "giveupTotal",
                              "giveupCombo",
                              "giveupComboMax",
                              "leaveTotal",
                              "leaveCombo",
                              "leaveComboMax",
                              "chatTotal",
                              "cancelTotal",
                              "cancelCombo",
                              "cancelComboMax",
                              "quizTotal",
                              "quizCorrectTotal",
                              "quizCorrectMax",
                              "quizWrongTotal",
                              "quizTimeAvg",
                              "quizScoreAvg",
                              "quizScoreMax",
                              "iapCountTotal",
                              "iapPriceTotal",
                              "iapChestTotal",
                              "iapCoinTotal",
                              "iapGemTotal",
                              "adHint",
                              "adShow",
                              "adSuccess",
                              "src.home",
                              "src.stageList",
                              "src.friendList",
                              "src.dialog.profile",
                              "src.dialog.shop",
                              "src.dialog.safeList",
                              "src.dialog.avatarList",
                              "src.dialog.skillList",
                              "src.dialog.itemList",
                              "src.dialog.collectionList",
                              "src.dialog.match",
                              "src.dialog.showBoss"})) {
  // Index 2 relies on `gemMax` and `coinMax` standing before `stage` in the list above. A name
  // inserted ahead of it would give the starting 1 to another statistic.
  statDefine_[2].value = 1;  // `stage`: a new player is on the first stage
}

// The sets are removed and loaded again because getDefault() puts their rows into the record as
// they stand. Rows still carrying the statuses and amounts of an earlier record would leak into
// the new one.
void User::reset() {
  BADGE().load();
  ds_->remove();
  for (const char* name : kDataSets) ds_->load(name);
  install(getDefault());
}

// A given `packed` takes the place of the saved file entirely: if it is not an object, the file is
// not read and the default record from reset() stays. The stage statuses are worked out last, on
// the record finally installed, and only when that operation is mixed in.
void User::load(std::optional<Json> packed) {
  reset();
  const Json saved = packed ? std::move(*packed) : readSaved();
  if (saved.is_object()) install(unpack(saved));
  if (has("getStageStatus")) call("getStageStatus");
}

// When neither file holds an object the result is not an object either, and load() then stays with
// the default record.
Json User::readSaved() const {
  const FILE files = fileLayer();
  Json saved = files.loadData(kFile, nullptr, "doc", true, true);
  // A main file that reads as JSON but holds no record counts as unreadable, as a damaged one does.
  if (!saved.is_object()) saved = files.loadData(kBackupFile, nullptr, "doc", true, false);
  return saved;
}

// True means that both the record and the badges were written. The badges are saved even when the
// record could not be, but nothing at all is written when the unsynced marker fails.
bool User::save() {
  const FILE files = fileLayer();
  const Json uid = data().attrs.get("uid");
  const double number = nextRecordNumber(*this);
  // A stop after this leaves a record that the next start uploads before it loads the server's.
  if (!markUnsynced(uid.is_string() ? uid.get<std::string>() : "", number)) {
    if (logEnabled()) logText("[_USER] save: the unsynced marker cannot be written, the record is not saved");
    return false;
  }
  // Must come before pack(), which copies `saveNo` into the file. The saved record then carries
  // the same number as the marker just written.
  data().saveNo = number;
  // The main file becomes the backup only when it holds a record: one that reads as JSON but is no
  // record would otherwise replace the good generation kept in the backup.
  const Json current = files.loadData(kFile, Json::object(), "doc", true, false);
  const bool written = files.saveData(kFile, pack(), "doc", true, current.is_object());
  const bool badges = BADGE().save();
  if (!written && logEnabled()) logText("[_USER] save: the record cannot be written");
  return written && badges;
}

// `c1` and `skillList` take every row in data set order because they are packed by position. The
// other lists are selections, packed with ids: invisible items are left out at the start, while
// invisible avatars, safes and stages are kept. `avatar` is null when no row has the code
// "user_1".
std::shared_ptr<UserRecord> User::getDefault() {
  auto r = std::make_shared<UserRecord>();
  // Fresh attribute cells: the guard's reference state is this record's own.
  for (auto it = attrDefine_.begin(); it != attrDefine_.end(); ++it) r->attrs.set(it.key(), it.value());
  r->avatar = avatarOf(*ds_, "user_1");
  r->buff = mapOf(buffDefine_);
  r->flag = mapOf(flagDefine_);
  r->archivement = mapOf(archivementDefine_);
  r->stat = mapOf(statDefine_);
  r->c1 = data::rowsAs<data::CategoryRecord>(rowsOf(*ds_, "c1"));
  r->skillList = data::rowsAs<data::SkillRecord>(rowsOf(*ds_, "skill"));
  r->avatarList = heldRows(data::rowsAs<data::AvatarRecord>(rowsOf(*ds_, "avatar")), true);
  r->safeList = heldRows(data::rowsAs<data::SafeRecord>(rowsOf(*ds_, "safe")), true);
  r->itemList = heldRows(data::rowsAs<data::ItemRecord>(rowsOf(*ds_, "item")), false);
  r->stageList = heldRows(data::rowsAs<data::StageRecord>(rowsOf(*ds_, "stage")), true);
  return r;
}

void User::install(std::shared_ptr<UserRecord> record) {
  Worker& jobs = worker();
  jobs.reset();  // the old record, still bound, takes the emptied job list; the new one keeps its own
  data_ = std::move(record);
  // The callbacks below outlive this call, so they hold the record weakly. A replaced record can
  // be freed, and a callback still bound to it gives null or nothing instead of old data.
  std::weak_ptr<UserRecord> bound = data_;
  // The table is looked up at every access instead of being kept as a pointer, since a later
  // set("jobs", ...) may replace it with something that is no table. Binding has to come before
  // load(), which then reads the new record's jobs.
  jobs.bindStore([bound]() -> Json* {
    const auto r = bound.lock();
    return r ? r->attrs.table("jobs") : nullptr;
  });
  jobs.load();
  // Runs only when `_SERVER` is already declared; otherwise the uid callback is bound at the next
  // install() after that. The callback reads the uid at each call, so a changed uid is picked up,
  // and an empty one counts as none.
  if (const std::any* v = globals().peek("_SERVER")) {
    if (const auto* server = std::any_cast<std::shared_ptr<ServerCalls>>(v); server && *server) {
      (*server)->playerUid = [bound]() -> std::optional<std::string> {
        const auto r = bound.lock();
        if (!r) return std::nullopt;
        const Json uid = r->attrs.get("uid");
        if (uid.is_string() && !uid.get_ref<const std::string&>().empty()) return uid.get<std::string>();
        return std::nullopt;
      };
    }
  }
}

UserRecord& User::data() {
  if (!data_) throw ProgrammingError(kTag, "no record is installed yet");
  return *data_;
}
// Shares the check and the error of the non-const version, which changes nothing itself.
const UserRecord& User::data() const { return const_cast<User&>(*this).data(); }

// Raises in two cases: while attribute access is off, which loadUser() ends after the modules are
// mixed in, and while no record is installed. An unknown name does not raise but gives null.
Json User::get(std::string_view name) const {
  if (!proxy_) throw ProgrammingError(kTag, "attribute access is off: " + std::string(name));
  return data().attrs.get(name);
}

void User::set(std::string_view name, Json value) {
  if (!proxy_) throw ProgrammingError(kTag, "attribute access is off: " + std::string(name));
  data().attrs.set(name, std::move(value));
}

// An unknown name raises, so a caller that can do without an operation asks has() first, as load()
// does for "getStageStatus".
Json User::call(const std::string& name, const Json& args) {
  const auto it = operations_.find(name);
  if (it == operations_.end()) throw ProgrammingError(kTag, "no operation " + name);
  const Operation op = it->second;  // a copy, so the operation may replace itself
  return op(*this, args);
}

// Goes through redactSecrets() because the attributes include `btoken`, which must not reach the
// printed output.
void User::pr() const { morvane::pr(redactSecrets(data().toJson())); }

// ---------------------------------------------------------------- packed form

void User::encode(Json& packed) {
  // Numbers become their exact decimal text, so a coin count of 1500 is packed as "1500". Values
  // that are already text are left alone. decode() turns coin, exp and lose back into numbers, but
  // uid and fbid stay text in the record.
  for (const char* key : {"uid", "fbid"}) {
    const auto it = packed.find(key);
    if (it != packed.end() && it->is_number()) *it = exactNumberText(it->get<double>());
  }
  for (const char* key : {"coin", "exp"}) {
    const auto it = packed.find(key);
    if (it != packed.end() && it->is_number()) *it = exactNumberText(it->get<double>());
  }
  if (const auto game = packed.find("game"); game != packed.end() && game->is_object())
    if (const auto lose = game->find("lose"); lose != game->end() && lose->is_number())
      *lose = exactNumberText(lose->get<double>());
}

// Accepts both forms: a number is left as it is and a decimal text is parsed. A text that cannot
// be parsed is erased instead of set to 0, so a coin of "abc" ends up as the default purse once
// unpack() has filled in the rest.
void User::decode(Json& attributes) {
  const auto toNumber = [](Json& owner, const char* key) {
    const auto it = owner.find(key);
    if (it == owner.end() || !it->is_string()) return;
    if (const auto n = parseDecimal(it->get_ref<const std::string&>())) *it = numberJson(*n);
    else owner.erase(it);
  };
  toNumber(attributes, "coin");
  toNumber(attributes, "exp");
  if (const auto game = attributes.find("game"); game != attributes.end() && game->is_object())
    toNumber(*game, "lose");
}

Json User::pack() const {
  const UserRecord& r = data();
  Json p = Json::object();
  // Walks the default table, not the record's own slots. An attribute set under any other name
  // lives only in memory and is gone after the next load().
  for (auto it = attrDefine_.begin(); it != attrDefine_.end(); ++it)
    if (r.attrs.has(it.key())) p[it.key()] = wholeAsIntegers(r.attrs.get(it.key()));
  encode(p);
  // Added after encode() and under its own key because it belongs to the record and is not an
  // attribute. unpack() likewise reads it apart from the attribute table.
  p["saveNo"] = numberJson(r.saveNo);
  if (r.avatar) p["avatar"] = r.avatar->code;
  p["stat"] = packedMap(r.stat, statDefine_);
  p["flag"] = packedMap(r.flag, flagDefine_);
  p["buff"] = packedMap(r.buff, buffDefine_);

  // Entries of `c1` and `skillList` carry no id; the position alone says which row they belong to.
  // A row with 12 correct and 3 wrong packs as ["12", "3"]. Reordering those data sets would hand
  // saved values to other rows.
  Json& c1 = p["c1"] = Json::array();
  for (const auto& row : r.c1) c1.push_back({exactNumberText(row->correct), exactNumberText(row->wrong)});
  Json& skills = p["skillList"] = Json::array();
  for (const auto& row : r.skillList)
    skills.push_back({row->status, numberJson(row->lv.get()), numberJson(row->amount.get()),
                      numberJson(row->correct.get()), numberJson(row->wrong.get())});
  // From here on each entry starts with the row's id, because these lists hold a selection of rows
  // whose order may differ from the data set's. packedRow() finds the row again by that first
  // value.
  Json& avatars = p["avatarList"] = Json::array();
  for (const auto& row : r.avatarList) avatars.push_back({row->id, row->status});
  Json& safes = p["safeList"] = Json::array();
  for (const auto& row : r.safeList) safes.push_back({row->id, row->status, exactNumberText(row->coin)});
  Json& items = p["itemList"] = Json::array();
  for (const auto& row : r.itemList) items.push_back({row->id, row->status, numberJson(row->amount.get())});
  Json& stages = p["stageList"] = Json::array();
  // An entry is [id, status, play, win, quests]. The quests inside have no ids and are matched by
  // their position within the stage.
  for (const auto& row : r.stageList) {
    Json quests = Json::array();
    for (const auto& q : row->quest) quests.push_back({q->status, q->play, q->win});
    stages.push_back({row->id, row->status, row->play, row->win, std::move(quests)});
  }
  return p;
}

// Starts from a default record and replaces only what passes its check, so a partly damaged record
// loses single values and not the whole. Packed values are written into the data sets' shared
// rows, which is why load() has reset() renew the sets first.
std::shared_ptr<UserRecord> User::unpack(const Json& packed) {
  auto r = getDefault();
  if (!packed.is_object()) return r;

  // Attributes: each packed value of the right kind replaces the default; others keep it.
  Json given = Json::object();
  for (auto it = attrDefine_.begin(); it != attrDefine_.end(); ++it)
    if (const auto v = packed.find(it.key()); v != packed.end()) given[it.key()] = *v;
  // Has to run before the check below: coin and exp are packed as text, and checkedAttribute()
  // accepts only numbers for them.
  decode(given);
  for (auto it = given.begin(); it != given.end(); ++it)
    if (auto v = checkedAttribute(it.key(), it.value(), attrDefine_[it.key()])) r->attrs.set(it.key(), std::move(*v));

  // A record packed before it had a number reads as 0.
  if (const auto n = packed.find("saveNo"); n != packed.end())
    if (const auto number = countOf(*n); number && *number >= 0) r->saveNo = std::floor(*number);
  // A missing or unknown code keeps the default avatar.
  if (const auto code = packed.find("avatar"); code != packed.end() && code->is_string())
    if (auto row = avatarOf(*ds_, code->get<std::string>())) r->avatar = std::move(row);

  // A missing key gives null here, which unpackMap() ignores, so the defaults of that map stand.
  unpackMap(r->stat, statDefine_, packed.value("stat", Json()));
  unpackMap(r->buff, buffDefine_, packed.value("buff", Json()));
  unpackMap(r->flag, flagDefine_, packed.value("flag", Json()));
  unpackMap(r->archivement, archivementDefine_, packed.value("archivement", Json()));

  // `list` returns references, either into `packed` or to this empty array, so the array has to
  // live as long as the loops below. A missing or malformed list is then simply walked zero times.
  const Json none = Json::array();
  const auto list = [&](const char* key) -> const Json& {
    const auto it = packed.find(key);
    return it != packed.end() && it->is_array() ? *it : none;
  };

  // Matched by position and cut at the shorter list. A malformed entry is skipped without shifting
  // those after it, and countOf() takes the counts as text or as numbers.
  const Json& c1 = list("c1");
  for (std::size_t i = 0; i < c1.size() && i < r->c1.size(); ++i) {
    if (!c1[i].is_array()) continue;
    for (std::size_t f = 0; f < 2 && f < c1[i].size(); ++f)
      if (const auto n = countOf(c1[i][f])) setRowField(*r->c1[i], f == 0 ? "correct" : "wrong", numberJson(*n));
  }

  // Also matched by position, as [status, lv, amount, correct, wrong]. A level that is missing,
  // fractional or outside 0 to kLevelCap keeps the row's own level, while a missing count becomes
  // 0.
  const Json& skills = list("skillList");
  for (std::size_t i = 0; i < skills.size() && i < r->skillList.size(); ++i) {
    const Json& e = skills[i];
    if (!e.is_array()) continue;
    data::SkillRecord& row = *r->skillList[i];
    setRowField(row, "status", entryNumber(e, 0));
    if (const auto lv = entryNumber(e, 1); lv && lv->is_number_integer() && lv->get<double>() >= 0 &&
                                           lv->get<double>() <= kLevelCap)
      row.setField("lv", *lv);
    setRowFieldOrZero(row, "amount", e, 2);
    setRowFieldOrZero(row, "correct", e, 3);
    setRowFieldOrZero(row, "wrong", e, 4);
  }

  // The entry updates its row and also adds it when the default selection had left it out, for
  // instance because the row was disabled. An id that no longer exists is dropped.
  for (const Json& e : list("avatarList")) {
    auto row = packedRow<data::AvatarRecord>(*ds_, "avatar", e);
    if (!row) continue;
    setRowField(*row, "status", entryNumber(e, 1));
    appendOnce(r->avatarList, row);
  }
  for (const Json& e : list("safeList")) {
    auto row = packedRow<data::SafeRecord>(*ds_, "safe", e);
    if (!row) continue;
    setRowField(*row, "status", entryNumber(e, 1));
    // Unlike an item's amount, a missing coin value keeps the one from the data set instead of
    // becoming 0.
    if (const auto coin = e.size() > 2 ? countOf(e[2]) : std::nullopt) row->setField("coin", numberJson(*coin));
    appendOnce(r->safeList, row);
  }
  // An invisible item is absent from the default list, so this is where one the player already
  // holds comes back into it.
  for (const Json& e : list("itemList")) {
    auto row = packedRow<data::ItemRecord>(*ds_, "item", e);
    if (!row) continue;
    setRowField(*row, "status", entryNumber(e, 1));
    setRowFieldOrZero(*row, "amount", e, 2);
    appendOnce(r->itemList, row);
  }
  for (const Json& e : list("stageList")) {
    auto row = packedRow<data::StageRecord>(*ds_, "stage", e);
    if (!row) continue;
    setRowField(*row, "status", entryNumber(e, 1));
    setRowFieldOrZero(*row, "play", e, 2);
    setRowFieldOrZero(*row, "win", e, 3);
    // Quests beyond those the stage has now are ignored, and quests the entry does not mention
    // keep the values of the data set.
    if (e.size() > 4 && e[4].is_array()) {
      const Json& quests = e[4];
      for (std::size_t i = 0; i < quests.size() && i < row->quest.size(); ++i) {
        const Json& q = quests[i];
        if (!q.is_array()) continue;
        setRowField(*row->quest[i], "status", entryNumber(q, 0));
        setRowFieldOrZero(*row->quest[i], "play", q, 1);
        setRowFieldOrZero(*row->quest[i], "win", q, 2);
      }
    }
    appendOnce(r->stageList, row);
  }
  // The record's attribute cells are new, so the guard's reference state is renewed with them.
  return r;
}

// The result is ordered score, exp, coin, drop, with 0 for a kind that has no active buff. With
// coin_count 2 and coin_id 5, position 2 gets the `plus` of item 5; the count only decides whether
// the buff applies and does not multiply it.
std::array<double, 4> User::getBuffCompact() const {
  const UserRecord& r = data();
  std::array<double, 4> effect{};
  const char* kinds[] = {"score", "exp", "coin", "drop"};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string kind = kinds[i];
    const Json count = r.buff.value(kind + "_count", Json(0));
    const Json id = r.buff.value(kind + "_id", Json(0));
    // Written as a negated comparison so that a NaN count is also treated as no buff.
    if (!count.is_number() || !(count.get<double>() > 0)) continue;
    if (auto item = rowAt<data::ItemRecord>(*ds_, "item", id)) effect[i] = item->effect.plus;
  }
  return effect;
}

// Keyed by the row's id and covering every skill, whatever its status, since `skillList` is not
// filtered.
std::map<int, double> User::getSkillCompact() const {
  std::map<int, double> levels;
  for (const auto& row : data().skillList) levels[row->id] = row->lv.get();
  return levels;
}

// ---------------------------------------------------------------- secrets, modules, global

Json redactSecrets(Json record) {
  // Works at any depth on its own copy, so the caller's record is not changed. An empty secret is
  // left empty, which lets the output still show that none was set.
  if (record.is_object()) {
    for (auto it = record.begin(); it != record.end(); ++it) {
      if ((it.key() == "btoken" || it.key() == "token_for_business") && it.value().is_string() && !it.value().get_ref<const std::string&>().empty())
        it.value() = "<redacted>";
      else it.value() = redactSecrets(std::move(it.value()));
    }
  } else if (record.is_array()) {
    for (auto& v : record) v = redactSecrets(std::move(v));
  }
  return record;
}

// An array is taken as the argument list itself. To pass one argument that is an array, wrap it:
// [[1, 2]] is one argument, [1, 2] is two.
Json argList(const Json& args) {
  if (args.is_array()) return args;
  if (args.is_null()) return Json::array();
  return Json::array({args});
}

void registerUserModules() {
  const std::pair<const char*, void (*)(User&)> modules[] = {
      {"src.ext._USER.user_server", installUserServer},     {"src.ext._USER.user_skill", installUserSkill},
      {"src.ext._USER.user_game", installUserGame},         {"src.ext._USER.user_resource", installUserResource},
      {"src.ext._USER.user_lottery", installUserLottery},   {"src.ext._USER.user_stage", installUserStage},
  };
  // Each loader captures the function pointer by value, because `modules` is gone once this
  // function returns. The explicit std::function type matters: std::any gives its content back
  // only under the exact type stored.
  for (const auto& [path, install] : modules)
    registerModule(path, [install] { return std::any(std::function<void(User&)>(install)); });
}

User& loadUser(DS& ds) {
  ModuleLoad loading;
  registerUserModules();
  // reset() and save() use the badges, so they have to exist before a record can be loaded. An
  // already declared `_BADGE` is kept.
  if (!globals().peek("_BADGE")) loadBadge();
  auto user = std::make_shared<User>(ds);
  // Mixed in before attribute access is switched on and before the global is declared, so whoever
  // finds `_USER` sees an object with its operations in place.
  for (const char* path : kMixins) mixin(*user, path);
  user->setProxy(true);
  return declareGlobal("_USER", std::move(user));
}

User& USER() { return singleton<User>("_USER"); }

// Null both when `_USER` is not declared and when it has no record yet, so callers can use data()
// on the result without it raising. The object stays owned by the global; the pointer must not be
// deleted.
User* findUserRecord() {
  const std::any* v = globals().peek("_USER");
  const auto* p = v ? std::any_cast<std::shared_ptr<User>>(v) : nullptr;
  return p && *p && (*p)->hasRecord() ? p->get() : nullptr;
}

// Usable before any record exists: a missing record, an unknown flag and a value that cannot be
// read as a number all give 0, the same as a flag that was never set.
double userFlag(const std::string& name) {
  const User* user = findUserRecord();
  if (!user || !user->data().flag.is_object()) return 0;
  return toNumber(user->data().flag.value(name, Json(0))).value_or(0);
}

}  // namespace morvane
