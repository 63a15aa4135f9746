/*
 * Picks the game's language from the device and translates texts through a JSON table that is kept
 * per engine. i18nInit reduces the device's locale to a short code, falls back to the default when
 * that code is not supported, and hands it to setLanguage, which loads the table. The lookups then
 * read that table, with the source text itself as key, so without a table texts appear
 * untranslated.
 */
#include "lib/i18n.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "engine/core/device.hpp"
#include "engine/core/engine.hpp"
#include "lib/_APP.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

namespace {

// Per-engine state: the active code and its table. A language's font size goes to the labels' base
// size unless a hook takes it.
struct Texts {
  explicit Texts(eng::Engine&) : fontHook([](std::optional<double> size) { setFontSize(size); }) {}
  std::optional<std::string> active;
  Json table = Json::object();
  // On the first i18nInit the active code is named before its table is read; this flag keeps
  // setLanguage from taking it as already loaded.
  bool loaded = false;
  std::function<void(std::optional<double>)> fontHook;
};
Texts& texts() { return eng::engine().service<Texts>(); }

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

}  // namespace

// Chinese codes keep their region because the scripts differ, while others shrink to the language:
// "zh-Hant-HK" gives "zh_hk", "en-US" gives "en". A bare "zh_hant" is decided by the country, with
// "zh_tw" unless that is Hong Kong.
std::string getSystemLanguage(const DeviceLocale& device) {
  std::string code = lower(device.android ? device.identifier : device.uiLanguage);
  std::replace(code.begin(), code.end(), '-', '_');
  if (code == "zh_hant_tw") code = "zh_tw";
  else if (code == "zh_hant_hk") code = "zh_hk";
  else if (code == "zh_hans_cn" || code == "zh_hans") code = "zh_cn";
  else if (code == "zh_hant") code = lower(device.country) == "hk" ? "zh_hk" : "zh_tw";
  if (code != "zh_hk") {
    const std::string first = code.substr(0, code.find('_'));
    if (first != "zh") code = first;
  }
  ps("[i18n] getSystemLanguage:" + code);
  return code;
}

void i18nInit(const DeviceLocale& device) {
  ps("[i18n] init...");
  AppLanguage& lang = APP().language;
  if (lang.def.empty()) lang.def = "zh_tw";
  // The default must be in the supported list, since it is the fallback for a device language that
  // is not.
  if (std::find(lang.support.begin(), lang.support.end(), lang.def) == lang.support.end())
    lang.support.push_back(lang.def);
  lang.system = getSystemLanguage(device);
  const bool supported = std::find(lang.support.begin(), lang.support.end(), lang.system) != lang.support.end();
  lang.active = supported ? lang.system : lang.def;
  texts().active = lang.active;
  setLanguage(lang.active);
}

void i18nInit() {
  const eng::Device& d = eng::device();
  i18nInit({.android = d.platformName() == "Android",
            .identifier = d.locale().identifier,
            .uiLanguage = d.uiLanguage(),
            .country = d.locale().country});
}

std::optional<std::string> activeLanguage() {
  // The texts belong to an engine, so the service must not be asked for before one exists.
  if (!eng::hasEngine()) return std::nullopt;
  return texts().active;
}

std::optional<Json> loadLanguageTable(const std::string& code) {
  // Codes come from the device and the player record: a bare folder name only.
  if (code.empty() || code.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_") != std::string::npos)
    return std::nullopt;
  std::ifstream in(std::string(MORVANE_RES_DIR) + "/language/" + code + "/str.json", std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream buf;
  buf << in.rdbuf();
  // With exceptions switched off, malformed text yields a discarded value, which the object test
  // below rejects.
  Json table = Json::parse(buf.str(), nullptr, false);
  if (!table.is_object()) return std::nullopt;
  return table;
}

void setLanguage(const std::string& given, std::optional<Json> table) {
  const std::string code = lower(given);
  ps("[i18n] set language:" + code);
  Texts& t = texts();
  // Returns before looking at `table`, so a table passed for the code already loaded is not taken
  // over.
  if (t.loaded && t.active == code) return;
  // A given table takes precedence over the file; one that is not an object is ignored.
  if (!table || !table->is_object()) table = loadLanguageTable(code);
  if (!table) {
    ps("[warning] language:" + code + " not found");
    // The old table is dropped, so texts fall back to their keys instead of staying in the
    // previous language. The hook gets no size.
    t.table = Json::object();
    t.active.reset();
    t.loaded = false;
    if (t.fontHook) t.fontHook(std::nullopt);
    return;
  }
  ps("[i18n] load language:" + code + ".str");
  t.table = std::move(*table);
  t.active = code;
  t.loaded = true;
  const auto size = t.table.find("_FONT_SIZE");
  // A table without a numeric size does not call the hook.
  if (t.fontHook && size != t.table.end() && size->is_number()) t.fontHook(size->get<double>());
}

// The new hook first runs at a later language change, not now; an empty one is skipped.
void setLanguageFontHook(std::function<void(std::optional<double>)> hook) { texts().fontHook = std::move(hook); }

std::string _(std::string_view text) {
  const Json& table = texts().table;
  const auto it = table.find(std::string(text));
  // An entry that is not a string is passed over, so the result is always displayable text.
  if (it != table.end() && it->is_string()) return it->get<std::string>();
  return std::string(text);
}

Json _(std::string_view text, const Json& fallback) {
  // Null or false means no real fallback, and the result is a string. Any other fallback, 0
  // included, returns the table's entry in whatever type it has.
  if (fallback.is_null() || fallback == Json(false)) return Json(_(text));
  const Json& table = texts().table;
  const auto it = table.find(std::string(text));
  return it != table.end() ? *it : fallback;
}

Json getTable(std::string_view name, const Json& fallback) {
  const Json& table = texts().table;
  const auto it = table.find(std::string(name));
  return it != table.end() ? *it : fallback;
}

Json _T(std::string_view name, const Json& fallback) { return getTable(name, fallback); }

std::string formatTranslated(std::string_view format, std::vector<FormatArg> values) {
  // Values after the ninth are dropped: of twelve, the first nine remain.
  if (values.size() > 9) values.erase(values.begin() + 9, values.end());
  // The format is translated before the values go in, because the table's key is the unfilled
  // text.
  return formatText(_(format), values, "_F");
}

}  // namespace morvane
