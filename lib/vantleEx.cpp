/*
 * Holds the base services of the helper layer: checked global variables, modules registered and
 * loaded by path, and debug output. Module factories are shared by the whole process, while
 * globals, loaded modules and log settings belong to the current engine. Loading a module raises a
 * counter in the globals, which lets the module declare new names just by writing them. Dumps and
 * trees are first built as text and then go through the log switch to the chosen output.
 */
#include "lib/vantleEx.hpp"

#include <malloc.h>

#include "lib/heap.hpp"
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of the bytes its allocator has handed out and not taken back.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <cstdio>
#include <unordered_set>

#include "engine/core/engine.hpp"
#include "engine/display/group.hpp"
#include "lib/_APP.hpp"
#include "lib/i18n.hpp"
#include "lib/ui_core.hpp"

namespace morvane {

// ---------------------------------------------------------------- registry

const std::any* Globals::global(const std::string& name, std::any value) {
  // Declares the name even without a value; an empty `value` leaves an existing one in place.
  declared_.insert(name);
  if (value.has_value()) values_[name] = std::move(value);
  return peek(name);
}

// The declaration stays, so a strict read afterwards gives null instead of raising.
void Globals::global_unset(const std::string& name) { values_.erase(name); }

const std::any* Globals::peek(const std::string& name) const {
  const auto it = values_.find(name);
  return it == values_.end() ? nullptr : &it->second;
}

const std::any* Globals::read(const std::string& name) const {
  const std::any* v = peek(name);
  // In strict mode a declared name without a value reads as null; only an undeclared one raises.
  if (!v && strict_ && !declared_.contains(name))
    throw ProgrammingError("", "全域變數 '" + name + "' 未正式宣告");
  return v;
}

void Globals::write(const std::string& name, std::any value) {
  // An undeclared name may be written in strict mode only while a module is loading, and the write
  // then declares it. Later writes to it pass from anywhere.
  if (strict_ && !values_.contains(name) && !declared_.contains(name)) {
    if (loading_ == 0) throw ProgrammingError("", "使用未宣告的全域變數 '" + name + "'");
    declared_.insert(name);
  }
  // Writing an empty value removes the entry but keeps the declaration.
  if (value.has_value()) values_[name] = std::move(value);
  else values_.erase(name);
}

void Globals::fixStrict(bool on) {
  if (strictFixed_) throw ProgrammingError("global", "strict mode is fixed when the helper layer loads");
  strict_ = on;
  strictFixed_ = true;
}

Globals& globals() { return eng::engine().service<Globals>(); }

// A counter rather than a flag, because a module may load another one; the destructor also lowers
// it when a factory throws.
ModuleLoad::ModuleLoad() : globals_(globals()) { ++globals_.loading_; }
ModuleLoad::~ModuleLoad() { --globals_.loading_; }

Json& TMP() { return singleton<Json>("_TMP"); }

std::string DIR_BASE() {
  // `peek` does not raise in strict mode, so this also works before the global is declared. A
  // value of another type falls back to "src." too.
  const std::any* v = globals().peek("_DIR_BASE");
  const auto* p = v ? std::any_cast<std::shared_ptr<std::string>>(v) : nullptr;
  return p && *p ? **p : "src.";
}

std::uint64_t helperSeed(double unixSeconds) {
  // Reversing puts the fastest changing digits in front, so neighbouring seconds give distant
  // seeds: 1700000123 becomes 3210000071 and yields 321000, one second later 421000.
  std::string text = std::to_string(static_cast<long long>(unixSeconds));
  std::reverse(text.begin(), text.end());
  return std::stoull(text.substr(0, 6));
}

void loadHelperLayer() {
  const AppConfig* app = findApp();
  // Strict mode is on only for an app in debug mode. fixStrict raises on a second call, so this
  // function can run once per engine.
  globals().fixStrict(app && app->debug);
  declareGlobal("_TMP", std::make_shared<Json>(Json::object()));
  declareGlobal("_DIR_BASE", std::make_shared<std::string>("src."));
  loadScreenHelpers(printText);
  auto& e = eng::engine();
  e.rng().seed(helperSeed(e.wall().now()));
  // The first three numbers after seeding are thrown away; changing the count shifts every later
  // random number.
  for (int i = 0; i < 3; ++i) e.rng().next();
  if (app) i18nInit();
}

// ---------------------------------------------------------------- modules

namespace {
std::map<std::string, ModuleFactory>& moduleFactories() {
  static std::map<std::string, ModuleFactory> factories;  // code, not state: filled at start-up
  return factories;
}
}  // namespace

// Replaces a factory of the same path. A module already loaded keeps its result until it is
// unloaded.
void registerModule(const std::string& path, ModuleFactory factory) { moduleFactories()[path] = std::move(factory); }

bool hasModule(const std::string& path) { return moduleFactories().contains(path); }

ModuleFactories registeredModules() { return moduleFactories(); }

void restoreRegisteredModules(ModuleFactories factories) { moduleFactories() = std::move(factories); }

// Runs the factory on each call and stores nothing; requireModule adds the caching.
std::any loadModule(const std::string& path) {
  const auto it = moduleFactories().find(path);
  if (it == moduleFactories().end()) throw ProgrammingError("module", "module '" + path + "' not found");
  // Must live until the factory has returned, so that its writes count as made during loading.
  ModuleLoad loading;
  return it->second();
}

namespace {
struct LoadedModules {
  explicit LoadedModules(eng::Engine&) {}
  std::map<std::string, std::any> table;
};
std::map<std::string, std::any>& loadedTable() { return eng::engine().service<LoadedModules>().table; }
}  // namespace

std::any requireModule(const std::string& path) {
  if (auto it = loadedTable().find(path); it != loadedTable().end()) return it->second;
  // The entry is added only after the factory succeeds, so one that throws leaves nothing behind
  // and the next call tries again. If the factory itself caused this path to be stored, emplace
  // keeps that earlier entry.
  std::any module = loadModule(path);
  return loadedTable().emplace(path, std::move(module)).first->second;
}

bool isModuleLoaded(const std::string& path) { return loadedTable().contains(path); }

bool unloadModule(const std::string& path) { return loadedTable().erase(path) > 0; }

std::vector<std::string> loadedModules() {
  std::vector<std::string> paths;
  // The paths come out sorted, as the map orders them.
  for (const auto& [path, module] : loadedTable()) paths.push_back(path);
  return paths;
}

std::string mixinPath(const std::string& path) {
  // With the default base, "ui.room.clock" becomes "src.ui.room.clock". A path containing "src."
  // at any position is returned unchanged.
  return path.find("src.") == std::string::npos ? DIR_BASE() + path : path;
}

// ---------------------------------------------------------------- logging

void setLogOutput(std::function<void(const std::string&)> write) {
  eng::engine().service<LogOutput>().write = std::move(write);
}

void setDebugLog(bool on) { eng::engine().service<LogOutput>().debugLog = on; }

bool logEnabled() {
  // The engine is tested first because the log settings live in it; without an engine or an app,
  // logging is off.
  const AppConfig* app = eng::hasEngine() ? findApp() : nullptr;
  return app && app->debug && eng::engine().service<LogOutput>().debugLog;
}

void logText(const std::string& text) {
  if (logEnabled()) printText(text);
}

// Does not ask logEnabled, so the start-up banner appears in every build.
void printText(const std::string& text) {
  auto& out = eng::engine().service<LogOutput>();
  if (out.write) {
    out.write(text);
  } else {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
  }
}

std::string logValue(const std::string& v) { return v; }
std::string logValue(std::string_view v) { return std::string(v); }
std::string logValue(const char* v) { return v ? v : "nil"; }
std::string logValue(bool v) { return v ? "true" : "false"; }
std::string logValue(std::nullptr_t) { return "nil"; }
// Texts are returned without quotes here, unlike in scalarText, which serves the dumps.
std::string logValue(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return "nil";
  if (v.is_number()) return numberToText(v.get<double>());
  return v.dump();
}

// ---- pr

namespace {

std::string scalarText(const Json& v) {
  if (v.is_string()) {
    std::string quoted = "\"";
    quoted += v.get_ref<const std::string&>();
    return quoted += '"';
  }
  if (v.is_null()) return "nil";
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  // Integers are printed from their exact value; other numbers pass through double.
  if (v.is_number_integer()) return v.dump();
  return numberToText(v.get<double>());
}

// Writes a value as indented lines. `open_` holds the line being built, and a body either
// completes it or ends it with "{" and adds child lines. {"a": 1} gives "VALUE = {", then "    a =
// 1", then "}".
class Dumper final : public DumpSink {
 public:
  explicit Dumper(const PrOptions& o) : options_(o) {}

  std::string run(const Json& v) {
    entry("", "VALUE", "VALUE", [&] { json(v); });
    return join();
  }
  std::string run(const Dumpable& r) {
    entry("", "VALUE", "VALUE", [&] { dumpable(&r); });
    return join();
  }

  void value(const DumpKey& key, const Json& v) override {
    child(key, [&] { json(v); });
  }
  void record(const DumpKey& key, const Dumpable* r) override {
    child(key, [&] { dumpable(r); });
  }
  void function(const DumpKey& key) override {
    // Leaves a line with just a dot, without name or indent, and skips the ignore list.
    if (options_.noFunction) {
      lines_.push_back(".");
      return;
    }
    child(key, [&] { open_ += "function"; });
  }

 private:
  // One entry: the pending line "indent label = " completed by `body`.
  template <class Body>
  void entry(const std::string& indent, const std::string& label, const std::string& path, Body body) {
    // Nested entries overwrite indent and path; they are restored so that the next sibling and the
    // closing brace line up.
    const std::string savedIndent = indent_, savedPath = path_;
    indent_ = indent;
    path_ = path;
    open_ = indent + label + " = ";
    body();
    // Ends a scalar's line. After a block `open_` is already empty, so nothing is added.
    flush();
    indent_ = savedIndent;
    path_ = savedPath;
  }

  template <class Body>
  void child(const DumpKey& key, Body body) {
    const std::string label = key.numeric ? "[" + key.name + "]" : key.name;
    const std::string indent = indent_ + "    ";
    if (ignored(key.name)) {
      lines_.push_back(indent + key.name + " = <ignore>");
      return;
    }
    entry(indent, label, path_ + "." + label, body);
  }

  bool ignored(const std::string& name) const {
    for (const auto& i : options_.ignore)
      if (i == name) return true;
    return false;
  }

  void flush() {
    if (!open_.empty()) lines_.push_back(std::move(open_));
    // A moved-from string has no guaranteed content, so it is emptied explicitly.
    open_.clear();
  }

  template <class Entries>
  void block(bool empty, Entries entries) {
    if (empty) {
      open_ += "{}";
      return;
    }
    open_ += "{";
    flush();
    entries();
    lines_.push_back(indent_ + "}");
  }

  void json(const Json& v) {
    if (v.is_object()) {
      block(v.empty(), [&] {
        for (auto it = v.begin(); it != v.end(); ++it) value(DumpKey(it.key()), it.value());
      });
    } else if (v.is_array()) {
      block(v.empty(), [&] {
        // List positions are shown counting from 1.
        for (std::size_t i = 0; i < v.size(); ++i) value(DumpKey(static_cast<int>(i + 1)), v[i]);
      });
    } else {
      open_ += scalarText(v);
    }
  }

  void dumpable(const Dumpable* r) {
    if (!r) {
      open_ += "nil";
      return;
    }
    // A record is written in full only at its first place. Any later meeting, through a cycle or
    // because two fields share it, prints the path of that place, which also ends the recursion.
    if (const auto it = seen_.find(r); it != seen_.end()) {
      open_ += "{} -- " + it->second + " (self reference)";
      return;
    }
    seen_.emplace(r, path_);
    // Emptiness is known only after asking for the fields: collect them first.
    struct Collect final : DumpSink {
      int n = 0;
      void value(const DumpKey&, const Json&) override { ++n; }
      void record(const DumpKey&, const Dumpable*) override { ++n; }
      void function(const DumpKey&) override { ++n; }
    } counter;
    // dumpFields runs twice, first to count and then to print, so it must report the same fields
    // both times. Ignored fields are counted as well.
    r->dumpFields(counter);
    block(counter.n == 0, [&] { r->dumpFields(*this); });
  }

  std::string join() const {
    std::string out;
    for (std::size_t i = 0; i < lines_.size(); ++i) out += (i ? "\n" : "") + lines_[i];
    return out;
  }

  // Only a reference: the options must outlive the dumper.
  const PrOptions& options_;
  std::vector<std::string> lines_;
  std::string open_, indent_, path_;
  std::map<const Dumpable*, std::string> seen_;
};

}  // namespace

std::string dumpText(const Json& value, const PrOptions& options) { return Dumper(options).run(value); }
std::string dumpText(const Dumpable& value, const PrOptions& options) { return Dumper(options).run(value); }

void pr(const Json& value, const PrOptions& options) {
  // Tested before dumpText so that no dump is built while logging is off.
  if (logEnabled()) logText(dumpText(value, options));
}
void pr(const Dumpable& value, const PrOptions& options) {
  if (logEnabled()) logText(dumpText(value, options));
}

// ---- display tree

namespace {
const std::string kDashes(42, '-');

void treeLines(const eng::Group& group, int depth, std::string& out, int& groups) {
  for (const auto& child : group.children()) {
    // Two spaces per level; a child without an id is shown as "+".
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + (child->id().empty() ? "+" : child->id()) + "\n";
    const auto* sub = dynamic_cast<const eng::Group*>(child.get());
    // An empty group is listed like a leaf and not counted, so TOTAL is the number of nested
    // groups that have children, without the root.
    if (sub && sub->childCount() > 0) {
      ++groups;
      treeLines(*sub, depth + 1, out, groups);
    }
  }
}
}  // namespace

std::string displayTreeText(const eng::Group& group) {
  std::string out = kDashes + "\n";
  int groups = 0;
  treeLines(group, 0, out, groups);
  return out + "TOTAL: " + std::to_string(groups) + "\n" + kDashes;
}

void pd(const eng::Group* group) {
  if (!logEnabled()) return;
  logText(displayTreeText(group ? *group : eng::stage()));
}

// ---- memory and errors

std::string memUsageText(double heapKB, double textureBytes) {
  // The heap figure arrives in KB, the texture figure in bytes: 1572864 bytes print as 1.500 MB.
  return "\n---------MEMORY USAGE INFORMATION---------\n" +
         formatText("System Memory: %.00f KB", {heapKB}) + "\n" +
         formatText("Texture Memory:%.03f MB", {textureBytes / 1048576}) + "\n" +
         "------------------------------------------\n";
}

void setTextureMemoryReader(std::function<double()> bytes) {
  eng::engine().service<LogOutput>().textureBytes = std::move(bytes);
}

double heapBytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer replaces the allocator, so the C library's own statistics would not show these
  // blocks.
  return static_cast<double>(__sanitizer_get_current_allocated_bytes());
#else
  return static_cast<double>(mallinfo2().uordblks);
#endif
}

void printMemUsage() {
  if (!logEnabled()) return;
  // Read before the report is put together, so the report's own strings are not counted.
  const double heapKB = heapBytesInUse() / 1024;
  const auto& textures = eng::engine().service<LogOutput>().textureBytes;
  // Without a reader the texture figure is 0.
  logText(memUsageText(heapKB, textures ? textures() : 0));
}

// Always throws. Level 0 carries an empty trace; level 2 starts one frame further out than level
// 1.
void perror(const std::string& message, int level) {
  // Frame 0 is the trace reader, 1 this function, 2 its caller: level 1 starts the trace there.
  throw ProgrammingError("", message, level >= 1 ? eng::currentStackTrace(level + 1) : std::string());
}

}  // namespace morvane
