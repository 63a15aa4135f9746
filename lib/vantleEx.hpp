// The helper layer: the registry of named globals with its strict rule, module loading and `mixin`,
// and the debug-only logging operations (`ps`, `pf`, `pr`, `pd`, `printMemUsage`, `perror`).
// Everything here is per engine: a fresh eng::Engine starts with an empty registry.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "lib/base.hpp"
#include "lib/format.hpp"
#include "lib/helpers.hpp"

namespace eng {
class Engine;
class Group;
}

namespace morvane {

// ------------------------------------------------------------------ registry

// Named globals. A name is present while it holds a value. With strict mode on (fixed once, when the
// helper layer loads, from `debug` of `_APP`), code may only touch absent names that were declared:
// an undeclared write outside a module's load-time body and any undeclared read raise.
// Singletons are stored as std::shared_ptr<T> and reached through typed accessors.
class Globals {
 public:
  explicit Globals(eng::Engine&) {}

  // `global`: declares the name and returns its value (nothing when absent). With a value, stores
  // it first; an empty value (nothing) leaves the current one in place.
  const std::any* global(const std::string& name, std::any value = {});
  // Removes the name's value; a declared name stays declared.
  void global_unset(const std::string& name);

  // Access by game code, under the strict rule.
  const std::any* read(const std::string& name) const;
  void write(const std::string& name, std::any value);  // nothing removes the value
  // Access by the platform itself: never raises, never declares.
  const std::any* peek(const std::string& name) const;

  bool strict() const { return strict_; }
  bool isDeclared(const std::string& name) const { return declared_.contains(name); }
  // Fixes strict mode; the helper layer calls it once, later calls raise.
  void fixStrict(bool on);

 private:
  friend class ModuleLoad;
  std::map<std::string, std::any> values_;
  std::set<std::string> declared_;
  bool strict_ = false;
  bool strictFixed_ = false;
  int loading_ = 0;  // module load-time bodies now running
};

// The registry of the current engine.
Globals& globals();

// Marks a module's load-time body: globals it writes become declared.
class ModuleLoad {
 public:
  ModuleLoad();
  ~ModuleLoad();
  ModuleLoad(const ModuleLoad&) = delete;
  ModuleLoad& operator=(const ModuleLoad&) = delete;

 private:
  Globals& globals_;
};

// The singleton stored under `name` (a strict read), or nullptr when absent.
template <class T>
std::shared_ptr<T> findGlobal(const std::string& name) {
  const std::any* v = globals().read(name);
  if (!v) return nullptr;
  if (auto* p = std::any_cast<std::shared_ptr<T>>(v)) return *p;
  throw ProgrammingError("global", "'" + name + "' holds another type");
}
// The singleton stored under `name`; raises when absent.
template <class T>
T& singleton(const std::string& name) {
  auto p = findGlobal<T>(name);
  if (!p) throw ProgrammingError("global", "'" + name + "' is not set");
  return *p;
}
// Declares `name` and stores the singleton under it.
template <class T>
T& declareGlobal(const std::string& name, std::shared_ptr<T> value) {
  T& ref = *value;
  globals().global(name, std::move(value));
  return ref;
}

// `_TMP`: short-lived values shared between screens and developer tools.
Json& TMP();
// `_DIR_BASE`: the prefix of the system's own module paths ("src.").
std::string DIR_BASE();

// Loads the helper layer on the current engine: fixes strict mode from `debug` of `_APP`, declares
// `_TMP` and `_DIR_BASE`, sets the screen globals from the device and prints the start-up banner,
// seeds the random generator from the wall clock and, with a configuration, chooses the text
// language from the device (after the screen step, so a language's font size stays in force).
void loadHelperLayer();

// The random seed of the helper layer: the first six characters of the reversed decimal text of
// the Unix time `unixSeconds`.
std::uint64_t helperSeed(double unixSeconds);

// ------------------------------------------------------------------ modules and mixin

// A module loaded by name: its factory runs its load-time body and returns its result (for a mixin
// module, an installer `std::function<void(T&)>`). Unloading drops the result, so the next load
// starts afresh.
using ModuleFactory = std::function<std::any()>;
void registerModule(const std::string& path, ModuleFactory factory);
bool hasModule(const std::string& path);
std::any loadModule(const std::string& path);  // raises for an unknown path
// The registered factories as a whole: a test harness keeps them before a test and puts them back
// after it, so that what one test registers never reaches the next.
using ModuleFactories = std::map<std::string, ModuleFactory>;
ModuleFactories registeredModules();
void restoreRegisteredModules(ModuleFactories factories);

// The table of modules loaded once, per engine (UI modules): the first requireModule of a path
// runs its factory and keeps the result, later ones return it until unloadModule drops it, so that
// the next requireModule runs the module afresh. A factory that raises leaves nothing behind.
std::any requireModule(const std::string& path);
bool isModuleLoaded(const std::string& path);
bool unloadModule(const std::string& path);  // false when it was not loaded
std::vector<std::string> loadedModules();    // their paths, sorted

// Registers a module at static-initialisation time: `static ModuleRegistrar reg("src.x", factory);`
struct ModuleRegistrar {
  ModuleRegistrar(const std::string& path, ModuleFactory factory) { registerModule(path, std::move(factory)); }
};

// "ext._USER.user_game" -> "src.ext._USER.user_game": `_DIR_BASE` in front unless "src." is there.
std::string mixinPath(const std::string& path);

// Loads the module at `path`, runs its installer on `object` and unloads it again, so two objects
// mixed with one path get operations that share no state.
// The module's result is the installer, or a list (std::vector<std::any>) whose first element is.
template <class T>
T& mixin(T& object, const std::string& path) {
  const std::string full = mixinPath(path);
  std::any module = loadModule(full);
  if (auto* list = std::any_cast<std::vector<std::any>>(&module); list && !list->empty()) {
    std::any first = std::move(list->front());
    module = std::move(first);
  }
  auto* installer = std::any_cast<std::function<void(T&)>>(&module);
  if (!installer || !*installer) throw ProgrammingError("mixin", full + " has no installer for this record");
  (*installer)(object);
  return object;
}

// ------------------------------------------------------------------ logging

// Where log output goes (stdout unless a test or tool redirects it). One call per printed text.
struct LogOutput {
  explicit LogOutput(eng::Engine&) {}
  std::function<void(const std::string& text)> write;
  std::function<double()> textureBytes;  // for printMemUsage
  bool debugLog = true;  // false: the debug log stays off even with `debug` of `_APP` on
};
void setLogOutput(std::function<void(const std::string&)> write);
// True when `debug` of `_APP` is on now and the debug log is not switched off (setDebugLog):
// every logging operation prints only then.
bool logEnabled();
// Switches the debug log of the current engine on or off (the desktop app keeps it off unless asked).
void setDebugLog(bool on);
void logText(const std::string& text);  // prints when logEnabled()
void printText(const std::string& text);  // prints in every build (the banner, the few direct prints)

// The text form of a value in log lines.
std::string logValue(const std::string& v);
std::string logValue(std::string_view v);
std::string logValue(const char* v);
std::string logValue(bool v);
std::string logValue(std::nullptr_t);
std::string logValue(const Json& v);
template <class T>
  requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
std::string logValue(T v) {
  return numberToText(static_cast<double>(v));
}
template <class T>
std::string logValue(const std::optional<T>& v) {
  return v ? logValue(*v) : logValue(nullptr);
}

// `ps`: the values on one line, separated by tabs.
template <class... A>
void ps(const A&... values) {
  if (!logEnabled()) return;
  std::string line;
  bool first = true;
  ((line += (first ? "" : "\t") + logValue(values), first = false), ...);
  logText(line);
}

// `pf`: one formatted line (printf conversions over typed values).
template <class... A>
void pf(std::string_view format, const A&... values) {
  if (!logEnabled()) return;
  logText(formatText(format, {FormatArg(values)...}, "pf"));
}

// A record that `pr` prints through its fields; its identity is its address, so a record met twice
// (a cycle, or rows shared by two lists) prints as a reference to where it was first printed.
struct DumpKey {
  DumpKey(std::string n) : name(std::move(n)) {}
  DumpKey(const char* n) : name(n) {}
  DumpKey(int index) : name(std::to_string(index)), numeric(true) {}  // 1-based list position
  std::string name;
  bool numeric = false;
};
class Dumpable;
class DumpSink {
 public:
  virtual ~DumpSink() = default;
  virtual void value(const DumpKey& key, const Json& v) = 0;
  virtual void record(const DumpKey& key, const Dumpable* r) = 0;  // nullptr prints as nothing
  virtual void function(const DumpKey& key) = 0;
};
class Dumpable {
 public:
  virtual ~Dumpable() = default;
  virtual void dumpFields(DumpSink& out) const = 0;  // in the record's own order
};

struct PrOptions {
  std::vector<std::string> ignore = {};  // key names printed as "<ignore>" at any depth
  bool noFunction = false;          // functions print as the line "."
};

// The text that `pr` prints (lines joined by "\n"), also when logging is off.
std::string dumpText(const Json& value, const PrOptions& options = {});
std::string dumpText(const Dumpable& value, const PrOptions& options = {});
void pr(const Json& value, const PrOptions& options = {});
void pr(const Dumpable& value, const PrOptions& options = {});

// `pd`: the display tree under `group` (the stage when null), one line per object, depth first.
std::string displayTreeText(const eng::Group& group);
void pd(const eng::Group* group = nullptr);

// `printMemUsage`: the heap in use and the bytes held by the texture cache, which the cache reports
// through its reader (none installed: no texture is held).
std::string memUsageText(double heapKB, double textureBytes);
void setTextureMemoryReader(std::function<double()> bytes);
void printMemUsage();

// `perror`: raises a programming error with the message, attributed to the code `level` calls up:
// its stack trace starts at the caller for level 1, at the caller's caller for 2; level 0 gives no
// trace.
[[noreturn, gnu::noinline]] void perror(const std::string& message, int level = 1);

}  // namespace morvane
