/*
 * Turns data into display objects and loads the game's own UI modules. A description passes
 * through `toui`, which merges extension and style into it, then `buildOne`, which resolves its
 * size, position and text and calls the widget constructor; a group then sends its children back
 * through `toui`. Variables and styles are kept in tables held by the current engine, so they
 * outlast a single call and stay until they are cleared.
 */
#include "lib/uiEx.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "lib/display.hpp"
#include "lib/helpers.hpp"
#include "lib/ui/_IMG_BUTTON.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "lib/ui/kit.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

namespace {

// The kit's tables of one run: variables and styles.
struct DescriptionTables {
  explicit DescriptionTables(eng::Engine&) {}
  Json vars = Json::object();
  Json styles = Json::object();
};

DescriptionTables& tables() { return eng::engine().service<DescriptionTables>(); }

const Json* typeOf(const Json& d) {
  // "t" wins over "type", but a "t" that is not a text is passed over. The returned pointer refers
  // into the record.
  for (const char* key : {"t", "type"})
    if (auto it = d.find(key); it != d.end() && it->is_string()) return &*it;
  return nullptr;
}

// A record with an entry "1" (or a list) is a list of descriptions; any other record is one.
std::vector<Json> asList(Json description) {
  std::vector<Json> out;
  if (description.is_array()) {
    for (Json& d : description) out.push_back(std::move(d));
  } else if (description.is_object() && description.contains("1")) {
    // Counts up from "1" and stops at the first gap: keys 1, 2 and 4 give two descriptions.
    for (int i = 1;; ++i) {
      auto it = description.find(std::to_string(i));
      if (it == description.end()) break;
      out.push_back(std::move(*it));
    }
  } else if (description.is_object()) {
    out.push_back(std::move(description));
  }
  return out;
}

// Null and false count as not set; 0 and an empty text count as set.
bool isSet(const Json* v) { return v && !v->is_null() && !(v->is_boolean() && !v->get<bool>()); }

// Resolves one key of the record in place; a value that gives nothing removes the key.
void resolveKey(Json& record, const char* key) {
  auto it = record.find(key);
  if (it == record.end()) return;
  // ["_LEFT", 10] is replaced by a number, while a list with an unknown keyword removes the key.
  if (auto v = translateVars(*it)) *it = std::move(*v);
  else record.erase(key);
}

// width from width, w or wh; height from height, h or wh. The short keys are folded into the long
// ones, so every later reader of the record sees the resolved size.
void resolveSize(Json& record, const char* longKey, const char* shortKey) {
  // The first key present decides, even if its value resolves to nothing; the later ones are then
  // not tried. {"w": 200, "wh": 50} gives width 200 and, since neither height nor h is there,
  // height 50.
  for (const char* key : {longKey, shortKey, "wh"}) {
    auto it = record.find(key);
    if (it == record.end()) continue;
    if (auto v = translateVars(*it)) record[longKey] = std::move(*v);
    else record.erase(longKey);
    return;
  }
}

eng::DisplayPtr buildOne(eng::Group* parent, Json d) {
  const Json* type = typeOf(d);
  if (!type) return nullptr;
  // Copied because the type points into `d`, whose keys are changed and erased below.
  const std::string name = type->get<std::string>();
  const auto& known = descriptionTypes();
  if (std::find(known.begin(), known.end(), name) == known.end())
    throw ProgrammingError("toui", "not a description type: " + name);
  resolveSize(d, "width", "w");
  resolveSize(d, "height", "h");
  // Erased only after both sizes are resolved, since "wh" can serve width and height alike.
  for (const char* key : {"w", "h", "wh"}) d.erase(key);
  for (const char* key : {"x", "y", "text"}) resolveKey(d, key);
  const bool isGroup = name == "_GROUP" || name == "_CONTAINER";
  Json children = nullptr;
  // The children are taken out before the constructor sees the record; they are built afterwards,
  // with the new group as their parent.
  if (auto it = d.find("1"); it != d.end()) {
    children = std::move(*it);
    d.erase(it);
  }
  eng::DisplayPtr made = makeWidget(name, d, parent);
  if (!isGroup) return made;
  auto* group = dynamic_cast<eng::Group*>(made.get());
  // Without children the result is null, although the group's constructor has already run.
  if (!group || children.is_null()) return nullptr;
  return toui(group, children);
}

double numberOf(const Json& v, const std::string& name) {
  if (auto n = toNumber(v)) return *n;
  throw ProgrammingError("toui", "_VAR " + name + " is not a number");
}

}  // namespace

// ---------------------------------------------------------------- UI modules

eng::DisplayPtr UI(UiRecord record) {
  // The first non-empty text among "path" and "src" is used, in that order.
  std::string path;
  for (const char* key : {"path", "src"})
    if (auto it = record.options.find(key); path.empty() && it != record.options.end() && it->is_string())
      path = it->get<std::string>();
  if (path.empty()) throw ProgrammingError("", "missing parameter:path of _UI call");
  std::any module = requireModule(mixinPath(path));
  if (auto* list = std::any_cast<std::vector<std::any>>(&module); list && !list->empty()) {
    // `list` points into `module`, so the entry is copied out first; assigning to `module`
    // destroys the list.
    std::any first = list->front();
    module = std::move(first);
  }
  auto* ctor = std::any_cast<UiConstructor>(&module);
  if (!ctor || !*ctor) throw ProgrammingError("_UI", mixinPath(path) + " has no constructor");
  // The constructor gets the record by reference, so changes it makes to the options or the parent
  // count in the steps below. If it returns null, no options are applied.
  eng::DisplayPtr object = (*ctor)(record);
  if (!object) return nullptr;
  SetOptions s = setOptionsFromJson(record.options);
  s.parent = record.parent;
  defaultParentOf(s);
  return set(object, s);
}

void releaseUI(const std::string& name) { unloadModule(mixinPath(name)); }

// ---------------------------------------------------------------- descriptions

const std::vector<std::string>& descriptionTypes() {
  static const std::vector<std::string> types = {  // a constant table, not state
      "_GROUP", "_CONTAINER", "_IMG", "_LABEL", "_BITMAP_LABEL", "_SHADOW_LABEL", "_MONEY_LABEL",
      "_OUTLINE_LABEL", "_GLOW_LABEL", "_EMITTER", "_RECT", "_ROUND_RECT", "_CIRCLE", "_SPRITE"};
  return types;
}

std::optional<Json> translateVars(const Json& value) {
  if (!value.is_array()) return value;
  if (value.empty() || !value[0].is_string()) return std::nullopt;
  const std::string& key = value[0].get_ref<const std::string&>();
  // A missing offset, or one that is not a number, counts as 0.
  const auto offset = [&] { return value.size() > 1 ? toNumber(value[1]).value_or(0) : 0.0; };
  if (key == "_W") return Json(W());
  if (key == "_H") return Json(H());
  if (key == "_LEFT") return Json(LEFT(offset()));
  if (key == "_RIGHT") return Json(RIGHT(offset()));
  if (key == "_TOP") return Json(TOP(offset()));
  if (key == "_BOTTOM") return Json(BOTTOM(offset()));
  if (key != "_VAR") return std::nullopt;
  // A name that is not a text is looked up by its JSON text, so 5 finds the variable "5".
  const std::string name = value.size() > 1 && value[1].is_string() ? value[1].get<std::string>()
                           : value.size() > 1                       ? value[1].dump()
                                                                    : std::string();
  const Json& vars = tables().vars;
  const auto it = vars.find(name);
  const Json* v = it == vars.end() ? nullptr : &*it;
  if (value.size() < 3) {
    if (!isSet(v)) throw ProgrammingError("", "missing _VAR: " + name);
    return *v;
  }
  // The third entry is a default when the variable is not set and an addend when it is: ["_VAR",
  // "gap", 10] gives 10 without "gap" and 15 when "gap" is 5. In the second case both must be
  // numbers, or numberOf raises.
  if (!isSet(v)) return value[2];
  return numberJson(numberOf(*v, name) + numberOf(value[2], name));
}

eng::DisplayPtr toui(eng::Group* parent, const eng::DisplayPtr& object) {
  if (!object) return nullptr;
  if (parent) insertInto(*parent, object);
  return object;
}

eng::DisplayPtr toui(eng::Group* parent, const Json& description, const Json& extension, const Json& styles) {
  if (description.is_null()) return nullptr;
  if (description.is_string()) {
    const Json decoded = parseJson(description.get_ref<const std::string&>());
    // Rejecting a decoded text also keeps the recursion to one further level.
    if (decoded.is_null() || decoded.is_string()) return nullptr;  // a text that does not parse builds nothing
    return toui(parent, decoded, extension, styles);
  }
  // Added before anything is built, so the descriptions of this call can already name these
  // styles. They remain in the table afterwards.
  if (styles.is_object()) STYLE(styles);
  std::vector<Json> list = asList(description);
  eng::DisplayPtr last;
  for (Json& d : list) {
    if (!d.is_object()) continue;  // not a description: no type
    // The extension is merged before the style lookup, so it can also choose the style.
    if (extension.is_object()) extend(d, extension);
    Json record;
    if (auto s = d.find("s") != d.end() ? d.find("s") : d.find("style"); s != d.end() && s->is_string()) {
      const Json& table = tables().styles;
      if (auto style = table.find(s->get<std::string>()); style != table.end() && style->is_object()) {
        // The style is copied and the description laid over it, so the description's own keys win
        // and the shared table stays unchanged. An unknown style name leaves the description as it
        // is.
        record = *style;
        extend(record, d);
      }
    }
    if (record.is_null()) record = std::move(d);
    // Tested after the merge because the type may come from the style. A record without one is
    // skipped and `last` keeps its earlier value.
    if (!typeOf(record)) continue;
    last = buildOne(parent, std::move(record));
  }
  return last;
}

// Storing null or false makes the variable count as not set in translateVars.
void VAR(const std::string& name, Json value) { tables().vars[name] = std::move(value); }

void CLEAR_VAR() { tables().vars = Json::object(); }

const Json& STYLE(const Json& styles) {
  Json& table = tables().styles;
  // A style of the same name is replaced whole, not merged. Without an argument the call only
  // returns the table.
  if (styles.is_object())
    for (const auto& [name, style] : styles.items()) table[name] = style;
  return table;
}

void CLEAR_STYLE() { tables().styles = Json::object(); }

std::shared_ptr<BaseButton> BUTTON(ButtonOptions options) {
  if (options.path || options.texture || options.sheet) return IMG_BUTTON(std::move(options));
  return ROUND_BUTTON_EX(std::move(options));
}

}  // namespace morvane
