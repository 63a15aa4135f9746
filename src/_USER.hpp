// `_USER`: the player record. The object holds the current record and the operations on it: its own
// (reset, load, save, the defaults and define lists, the packed form) and those that the six modules
// under src/ext/_USER/ mix in. The record's attributes follow the attribute defaults table, which is
// data: a name added to it at run time is in every record built afterwards.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/_DS.hpp"
#include "src/data/avatar.hpp"
#include "src/data/c1.hpp"
#include "src/data/item.hpp"
#include "src/data/safe.hpp"
#include "src/data/skill.hpp"
#include "src/data/stage.hpp"

namespace morvane {

// The attributes of a record in the defaults table's order. Numbers are kept in guarded cells, so a
// memory editor cannot find them by value; texts and tables are kept as they are.
class UserAttrs {
 public:
  bool has(std::string_view name) const { return find(name) != nullptr; }
  // The value (a copy); null when the record lacks the attribute.
  Json get(std::string_view name) const;
  // The number, or `def` when the attribute is absent or holds no number.
  double number(std::string_view name, double def = 0) const;
  // Writes the value; a new name is added at the end.
  void set(std::string_view name, Json value);
  // The live value of a table attribute (object or array), for changes in place; else null.
  Json* table(std::string_view name);
  const Json* table(std::string_view name) const;
  std::vector<std::string> names() const;
  // Every attribute, in order.
  Json toJson() const;

 private:
  struct Slot {
    std::string name;
    Json value;                          // null while `number` holds the value
    std::optional<data::Guarded> number;
  };
  const Slot* find(std::string_view name) const;
  Slot* find(std::string_view name);
  std::vector<Slot> slots_;
};

// One entry of a define list: a map key and its default.
struct DefineEntry {
  std::string name;
  double value = 0;
};
using DefineList = std::vector<DefineEntry>;

// A player record (what `_USER.data` holds). The row lists hold the data sets' own rows.
struct UserRecord {
  UserAttrs attrs;
  std::shared_ptr<data::AvatarRecord> avatar;
  std::vector<std::shared_ptr<data::CategoryRecord>> c1;
  std::vector<std::shared_ptr<data::SkillRecord>> skillList;
  std::vector<std::shared_ptr<data::AvatarRecord>> avatarList;
  std::vector<std::shared_ptr<data::SafeRecord>> safeList;
  std::vector<std::shared_ptr<data::ItemRecord>> itemList;
  std::vector<std::shared_ptr<data::StageRecord>> stageList;
  // Name to value, in the order of the define lists.
  Json buff = Json::object();
  Json flag = Json::object();
  Json archivement = Json::object();
  Json stat = Json::object();
  // Packed beside the attributes, under their own keys (not in the defaults table):
  // the number of the record's last save. Every save, and every copy sent to the server, takes the
  // device's next number, so the server can tell an older copy from a newer one.
  double saveNo = 0;

  double coin() const { return attrs.number("coin"); }
  double gem() const { return attrs.number("gem"); }
  double exp() const { return attrs.number("exp"); }
  double lv() const { return attrs.number("lv"); }
  void setCoin(double v) { attrs.set("coin", v); }
  void setGem(double v) { attrs.set("gem", v); }
  void setExp(double v) { attrs.set("exp", v); }
  void setLv(double v) { attrs.set("lv", v); }

  // The whole record as free-form data (rows in full), for debug prints and size checks.
  Json toJson() const;
};

// The highest level a player can reach.
inline constexpr double kLevelCap = 9999;
class RecordChannel;

class User {
 public:
  // An operation added by a mixed-in module: the arguments and the result are free-form data. The
  // arguments are the list of them in order; a single one may also be passed alone (see argList).
  using Operation = std::function<Json(User&, const Json& args)>;

  explicit User(DS& ds);

  // Loads the badge store, reloads the data sets and installs a default record.
  void reset();
  // Resets, then installs the given packed record, else the one saved in "_USER.es" (or its
  // backup), else keeps the default; then lets `getStageStatus` recompute the stage statuses.
  void load(std::optional<Json> packed = std::nullopt);
  // Gives the record its next number and marks it as not yet accepted by the server, then writes
  // the packed record to "_USER.es" (keeping the previous one as backup) and saves the badges. The
  // marker is on the disk before the record it covers; when it cannot be written, nothing else is.
  // Whether everything reached the disk.
  bool save();
  // A new default record from the loaded data sets (they are not reloaded).
  std::shared_ptr<UserRecord> getDefault();
  // The tables themselves, not copies: a change applies to every record built later.
  Json& getAttrDefine() { return attrDefine_; }
  DefineList& getBiffDefine() { return buffDefine_; }
  DefineList& getFlagDefine() { return flagDefine_; }
  DefineList& getStatDefine() { return statDefine_; }

  // The packed form of the current record; the record is left as it is.
  Json pack() const;
  // A record built from a packed one; the packed rows' state goes into the data sets' rows.
  std::shared_ptr<UserRecord> unpack(const Json& packed);
  // `uid`, `fbid`, `coin`, `exp` and `game.lose` of a packed record become texts.
  static void encode(Json& packed);
  // `coin`, `exp` and `game.lose` become numbers again; a text that is no finite decimal is dropped.
  static void decode(Json& attributes);
  // The buffs in force: score, experience, coins, drops.
  std::array<double, 4> getBuffCompact() const;
  // Each skill row's id to its level.
  std::map<int, double> getSkillCompact() const;

  // The current record; raises before the first reset or load.
  UserRecord& data();
  const UserRecord& data() const;
  bool hasRecord() const { return data_ != nullptr; }
  // Attribute reads and writes through the record (`_USER.coin`); they raise while forwarding is off.
  Json get(std::string_view name) const;
  void set(std::string_view name, Json value);
  // Switches the forwarding to the record off and on.
  void setProxy(bool on) { proxy_ = on; }

  // Mixed-in operations: a later definition replaces an earlier one of the same name.
  void define(const std::string& name, Operation op) { operations_[name] = std::move(op); }
  bool has(const std::string& name) const { return operations_.contains(name); }
  Json call(const std::string& name, const Json& args = nullptr);

  // Debug print of the current record, with its secrets redacted.
  void pr() const;

  DS& ds() const { return *ds_; }

  // The ordered channel of the requests that carry the record (src/ext/_USER/user_server).
  std::shared_ptr<RecordChannel> recordChannel;

 private:
  void install(std::shared_ptr<UserRecord> record);
  Json readSaved() const;

  DS* ds_;
  Json attrDefine_;
  DefineList buffDefine_, flagDefine_, archivementDefine_, statDefine_;
  std::shared_ptr<UserRecord> data_;
  bool proxy_ = false;
  std::map<std::string, Operation> operations_;
};

// The record or packed record with every secret (the social business token, `btoken` in a record,
// `token_for_business` in a social profile) redacted: the one form in which debug prints and request
// logs show a player record or a profile.
Json redactSecrets(Json record);

// The arguments of an operation as a list: a list as it is, nothing as an empty list, any other value as
// the one argument. A single argument that is itself a list is passed inside a list.
Json argList(const Json& args);

// Makes the six modules under src/ext/_USER/ loadable by their paths.
void registerUserModules();

// Builds `_USER` on the data sets: its own operations, the six modules mixed in, forwarding on; declares
// the global "_USER" (and "_BADGE" when it is not there yet) and gives it. No record is installed yet.
User& loadUser(DS& ds);
// The global "_USER"; raises when it was not loaded.
User& USER();
// The global "_USER" while it is loaded and holds a record, else null. Looked up afresh at every call, so
// that a reload's new record is the one read.
User* findUserRecord();
// The player's flag `name` as a number (a numeric text counts); 0 when unset, not a number or without a
// record.
double userFlag(const std::string& name);

}  // namespace morvane
