// The data-source registry: the game's static tables are data sets that the registry loads by
// name, once, builds their rows, publishes them and looks rows up by position, code or any field.
// It also owns the resource text ("coin=500", "item#chest_1=3") with parseRs and toRs.
#pragma once

#include "lib/base.hpp"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane {

// A row of a data set. Every row has its position (`id`, from 1) and its text `code`; the sets'
// own row types add their fields. Rows are shared by identity: the set, its globals and the
// player's lists hold the same objects, and a reload makes fresh ones.
struct Row {
  virtual ~Row() = default;
  int id = 0;  // position in the set, from 1
  std::string code;

  // Every field as free-form data, `id` and `code` included.
  virtual Json toJson() const;
  // One field by name; null when the row has none. getByField and get read rows through it.
  Json field(std::string_view name) const;
  // Writes one field by name; false when the row has no such writable field.
  virtual bool setField(std::string_view name, const Json& value);
};

// A row whose fields are free-form data: what a set without a row type of its own holds.
struct JsonRow : Row {
  Json fields = Json::object();  // everything but `id` and `code`

  static std::shared_ptr<JsonRow> fromJson(const Json& record);
  Json toJson() const override;
  bool setField(std::string_view name, const Json& value) override;
};

using RowPtr = std::shared_ptr<Row>;
using Rows = std::vector<RowPtr>;  // position 1 is rows[0]

// The row as its own type, or null when it is of another type.
template <class R>
std::shared_ptr<R> rowAs(const RowPtr& row) {
  return std::dynamic_pointer_cast<R>(row);
}

// Lookup tables of a data set. Every set with codes fills `code`; a set adds tables of its own as
// members of its class (the collection pieces' rarity lists).
struct DataIndex {
  std::map<std::string, int, std::less<>> code;  // code -> position

  // The position under a code, or 0.
  int positionOf(std::string_view c) const;
};

class DS;

// The contract every data set follows. A set is a class deriving from DataSource; the registry
// constructs it through its factory when it is first loaded and destroys it when it is removed.
class DataSource {
 public:
  virtual ~DataSource() = default;

  std::vector<std::string> global;  // names under which `data` is published
  Json init = Json::array();        // the rows as written (usually read from the set's data file)
  DataIndex index;
  Rows data;  // the live rows

  // Called once at load with copies of `init` and `index`; builds `data` and `index`. The registry
  // is given so that a set can load the sets it builds on. Without an override, `data` becomes
  // a copy of `init` as free-form rows; an override's `data` is kept as it leaves it, empty or not.
  virtual void onLoad(DS& ds, Json init, DataIndex index);
  virtual void onSave() {}
  virtual void onRemove() {}
};

using DataSourceFactory = std::function<std::unique_ptr<DataSource>(DS&)>;

// Reads a data file from the build's resource directory ("src/data/item.json"); throws
// ProgrammingError when it is missing or is not JSON.
Json readDataFile(std::string_view relativePath);

// One entry of a resource text.
struct RsEntry {
  std::string type;              // "coin", "gem", "item", "skill", "collection", "attr" ...
  Json code;                     // text or number; null only in a record given without one
  std::optional<double> amount;  // parsed texts always carry one (1 when none is written)
  std::optional<double> min, max;
  std::optional<double> limit;
  std::string rs;                // the entry's own text as it stood; empty for given records
  Json extra = Json::object();   // further fields of a given record (drops add `rarity`, `id` ...)

  static RsEntry fromJson(const Json& record);  // tolerant: wrong types count as absent
  Json toJson() const;
  bool operator==(const RsEntry&) const = default;
};

class DS {
 public:
  using Log = std::function<void(const std::string&)>;

  DS() = default;
  DS(const DS&) = delete;
  DS& operator=(const DS&) = delete;
  ~DS();

  // Makes a data set loadable under a name ("item"); a later factory of the same name replaces it.
  void addSource(std::string name, DataSourceFactory factory);
  bool hasSource(std::string_view name) const;

  // Loads the set once: a given module, else the one its factory builds. Returns the loaded set.
  DataSource& load(std::string_view name, std::unique_ptr<DataSource> module = nullptr);
  DataSource& reload(std::string_view name, std::unique_ptr<DataSource> module = nullptr);
  bool isLoaded(std::string_view name) const;
  // The loaded set, or null.
  DataSource* loaded(std::string_view name) const;
  // The loaded set as its own class (loading it on demand); throws when it is of another class.
  template <class S>
  S& loadAs(std::string_view name) {
    auto* s = dynamic_cast<S*>(&load(name));
    if (!s) throw ProgrammingError("_DS", "資料源型別不符: " + std::string(name));
    return *s;
  }

  void save(std::string_view name);
  void remove();                        // every loaded set
  void remove(std::string_view name);
  void removeModule(std::string_view name);

  // The rows published under a global name ("_ITEM"), or null while none is. A loaded set's rows
  // are declared globals of the engine's registry (findGlobal<Rows>("_ITEM") reads them), unset
  // again when the set is removed or the registry destroyed. The registry needs an engine.
  const Rows* published(std::string_view globalName) const;

  // The rows of a loaded set; throws when it is not loaded.
  Rows& getAll(std::string_view name);
  // The row at a position (from 1), or null; the named set must be loaded.
  RowPtr get(std::string_view name, int position);
  RowPtr get(const Rows& rows, int position);
  Json get(std::string_view name, int position, std::string_view field);
  Json get(const Rows& rows, int position, std::string_view field);
  // Sets a field of the row at a position, or puts a row there (one past the end appends).
  void set(std::string_view name, int position, std::string_view field, const Json& value);
  void set(Rows& rows, int position, std::string_view field, const Json& value);
  void set(std::string_view name, int position, RowPtr row);
  void set(Rows& rows, int position, RowPtr row);
  // The first row, in order, whose field equals the value; else the default. Loads on demand.
  RowPtr getByField(std::string_view name, std::string_view field, const Json& value,
                    RowPtr def = nullptr);
  RowPtr getByField(const Rows& rows, std::string_view field, const Json& value,
                    RowPtr def = nullptr);
  // A text key finds by code, a number by position; a row is returned as it is; null gives
  // nothing; anything else the default. Loads on demand.
  RowPtr find(std::string_view name, const Json& key, RowPtr def = nullptr);
  RowPtr find(std::string_view name, std::string_view code, RowPtr def = nullptr);
  RowPtr find(std::string_view name, const char* code, RowPtr def = nullptr) {
    return find(name, std::string_view(code), std::move(def));
  }
  RowPtr find(std::string_view name, const std::string& code, RowPtr def = nullptr) {
    return find(name, std::string_view(code), std::move(def));
  }
  RowPtr find(std::string_view name, int position, RowPtr def = nullptr);
  RowPtr find(std::string_view name, const RowPtr& row, RowPtr def = nullptr);

  // Resource texts. A Json value may be null (no entries), a text, a record (a price form
  // {coin, gem} gives its two entries) or a list (an element that is not a record gives an entry
  // without fields); anything else throws. toRs escapes the separators ", < = #" in types and codes
  // with a backslash, so what it writes reads back the same.
  static std::vector<RsEntry> parseRs(std::string_view text);
  static std::vector<RsEntry> parseRs(const Json& value);
  static std::vector<RsEntry> parseRs(const char* text) { return parseRs(std::string_view(text)); }
  static std::vector<RsEntry> parseRs(const std::string& text) { return parseRs(std::string_view(text)); }
  static std::string toRs(const std::vector<RsEntry>& entries);
  static std::string toRs(const RsEntry& entry);
  static std::string toRs(const Json& value);  // a text is a bare type; records as above
  static std::string toRs(std::string_view type, const Json& code = nullptr,
                          std::optional<double> amount = std::nullopt,
                          std::optional<double> min = std::nullopt,
                          std::optional<double> max = std::nullopt,
                          std::optional<double> limit = std::nullopt);

  // When true, find, get and getByField throw "[_DS] 找不到紀錄:" + name instead of giving
  // nothing. Nothing in the game sets it.
  bool isNilChecking = false;
  // Where the "[_DS] ..." lines go; the debug log when empty.
  Log log;

 private:
  RowPtr missing(std::string_view name, RowPtr def) const;
  RowPtr at(const Rows& rows, int position, std::string_view name, RowPtr def) const;
  RowPtr byField(const Rows& rows, std::string_view field, const Json& value, std::string_view name,
                 RowPtr def) const;
  Rows& loadedRows(std::string_view name, const char* op);
  void publish(DataSource& set);
  void unpublish(DataSource& set);
  void debug(const std::string& line) const;

  std::map<std::string, DataSourceFactory, std::less<>> factories_;
  std::map<std::string, std::unique_ptr<DataSource>, std::less<>> module_;
};

}  // namespace morvane
