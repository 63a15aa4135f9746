/*
 * Keeps the table of widget factories by name, and holds the helpers the widgets share for
 * parents, colours and JSON options. loadUiKit fills the engine's table once, loading the shader
 * modules first; makeWidget then looks a name up and calls its factory with the data and the
 * parent. The option readers return an empty value for a missing key, so the caller applies its
 * own default. restOptions passes on what a widget did not consume.
 */
#include "lib/ui/kit.hpp"

#include <any>

#include "engine/core/engine.hpp"
#include "engine/render/effects.hpp"
#include "lib/helpers.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/_EMITTER.hpp"
#include "lib/ui/_GROUP.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/_SCROLLVIEW.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/ui/shader/shader.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

void WidgetKit::add(const std::string& name, WidgetFactory factory) {
  for (auto& [n, f] : table_)
    if (n == name) {
      // Replacing in place keeps the entry's position, so names() still lists in order of first
      // registration.
      f = std::move(factory);
      return;
    }
  table_.emplace_back(name, std::move(factory));
}

// The result points at the table's own entry: a later add under the same name changes what it
// refers to.
const WidgetFactory* WidgetKit::find(std::string_view name) const {
  for (const auto& [n, f] : table_)
    if (n == name) return &f;
  return nullptr;
}

std::vector<std::string> WidgetKit::names() const {
  std::vector<std::string> out;
  for (const auto& entry : table_) out.push_back(entry.first);
  return out;
}

WidgetKit& widgetKit() { return eng::engine().service<WidgetKit>(); }
void registerWidget(const std::string& name, WidgetFactory factory) { widgetKit().add(name, std::move(factory)); }
const WidgetFactory* findWidget(std::string_view name) { return widgetKit().find(name); }

eng::DisplayPtr makeWidget(std::string_view name, const Json& options, eng::Group* parent) {
  const WidgetFactory* f = findWidget(name);
  // An unknown name stops with an error here instead of surfacing as a null widget further on.
  if (!f) throw ProgrammingError("uiEx", "unknown widget: " + std::string(name));
  return (*f)(options, parent);
}

void loadUiKit() {
  WidgetKit& kit = widgetKit();
  if (kit.loaded) return;
  // Set before the loading below, so a nested call returns at once instead of starting over.
  kit.loaded = true;
  // The effect labels draw through these. Loaded as modules, so the manifest's walk finds them
  // loaded and does not run them again.
  shader::registerModules();
  for (const char* path : {"lib/ui/shader/outline", "lib/ui/shader/glow"}) requireModule(path);
  using F = eng::DisplayPtr (*)(const Json&, eng::Group*);
  // The cast picks the overload that takes data and a parent, the form in which makeWidget calls a
  // factory.
  kit.add("_GROUP", static_cast<F>(&GROUP));
  kit.add("_CONTAINER", static_cast<F>(&CONTAINER));
  kit.add("_IMG", static_cast<F>(&IMG));
  kit.add("_LABEL", static_cast<F>(&LABEL));
  kit.add("_BITMAP_LABEL", static_cast<F>(&BITMAP_LABEL));
  kit.add("_SHADOW_LABEL", static_cast<F>(&SHADOW_LABEL));
  kit.add("_SPACING_LABEL", static_cast<F>(&SPACING_LABEL));
  kit.add("_MONEY_LABEL", static_cast<F>(&MONEY_LABEL));
  kit.add("_SCROLLVIEW", static_cast<F>(&SCROLLVIEW));
  kit.add("_OUTLINE_LABEL", static_cast<F>(&OUTLINE_LABEL));
  kit.add("_GLOW_LABEL", static_cast<F>(&GLOW_LABEL));
  kit.add("_EMITTER", [](const Json& options, eng::Group* parent) -> eng::DisplayPtr {
    EmitterOptions o = EmitterOptions::fromJson(options);
    o.set.parent = parent;
    return EMITTER(std::move(o));
  });
  // The primitives, after the widgets of the table.
  kit.add("_RECT", static_cast<F>(&RECT));
  kit.add("_ROUND_RECT", static_cast<F>(&ROUND_RECT));
  kit.add("_CIRCLE", static_cast<F>(&CIRCLE));
  kit.add("_SPRITE", static_cast<F>(&SPRITE));
}

Storyboard* findStoryboard() {
  const std::any* v = globals().peek("storyboard");
  if (!v) return nullptr;
  // The pointer form of any_cast gives null for a value of another type instead of throwing.
  auto* p = std::any_cast<std::shared_ptr<Storyboard>>(v);
  return p ? p->get() : nullptr;
}

eng::Group* defaultParent() {
  Storyboard* board = findStoryboard();
  if (!board) return nullptr;
  // A scene already removed must not receive new children, so the root takes its place.
  if (board->activeScene && !board->activeScene->isRemoved()) return board->activeScene.get();
  return board->root.get();
}

void defaultParentOf(SetOptions& options) {
  if (!options.parent) options.parent = defaultParent();
}

std::optional<eng::Color> engColorOf(const ColorValue& color) {
  if (!color.present()) return std::nullopt;
  auto c = COLOR(color.value);
  // Absent and unreadable colours both come out empty, so a caller needs only one fallback.
  if (!c) return std::nullopt;
  return eng::Color{c->r, c->g, c->b, c->a};
}

void setChildrenColor(eng::Group& group, const ColorValue& color) {
  const std::vector<eng::DisplayPtr> children = group.children();  // a copy: setColor may rebuild
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if (auto* c = dynamic_cast<HasColor*>(it->get())) c->setColor(color);
}

// ---------------------------------------------------------------- data-form readers

SetOptions restOptions(const Json& data, std::initializer_list<const char*> consumed, eng::Group* parent) {
  // Works on a copy, so erasing the consumed keys leaves the caller's data as it was; data that is
  // no object counts as empty.
  Json rest = data.is_object() ? data : Json::object();
  for (const char* key : consumed) rest.erase(key);
  rest.erase("1");
  SetOptions o = setOptionsFromJson(rest);
  o.parent = parent;
  return o;
}

std::optional<double> numberOption(const Json& data, const char* key) {
  if (!data.is_object()) return std::nullopt;
  auto it = data.find(key);
  return it == data.end() ? std::nullopt : toNumber(*it);
}

std::optional<std::string> textOption(const Json& data, const char* key) {
  if (!data.is_object()) return std::nullopt;
  auto it = data.find(key);
  if (it == data.end()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  // A text given as the number 5 is accepted too and converted.
  if (it->is_number()) return numberToText(it->get<double>());
  return std::nullopt;
}

std::optional<bool> flagOption(const Json& data, const char* key) {
  if (!data.is_object()) return std::nullopt;
  auto it = data.find(key);
  // Only a real boolean counts: the number 1 or the string "true" reads as absent.
  if (it == data.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

std::optional<eng::Point> pointOption(const Json& data, const char* key) {
  if (!data.is_object()) return std::nullopt;
  auto it = data.find(key);
  if (it == data.end()) return std::nullopt;
  std::optional<double> x, y;
  // [3, 4] and {"x": 3, "y": 4} give the same point; both parts must be readable, so [3] alone
  // gives none.
  if (it->is_array() && it->size() >= 2) x = toNumber((*it)[0]), y = toNumber((*it)[1]);
  else if (it->is_object()) x = numberOption(*it, "x"), y = numberOption(*it, "y");
  if (!x || !y) return std::nullopt;
  return eng::Point{*x, *y};
}

ColorValue colorOption(const Json& data, const char* key) {
  if (!data.is_object()) return {};
  auto it = data.find(key);
  return it == data.end() ? ColorValue{} : ColorValue(*it);
}

std::optional<double> firstNumber(const Json& data, std::initializer_list<const char*> keys) {
  // The order of the keys is their priority: one that is missing or holds no readable number gives
  // way to the next.
  for (const char* key : keys)
    if (auto v = numberOption(data, key)) return v;
  return std::nullopt;
}

}  // namespace morvane
