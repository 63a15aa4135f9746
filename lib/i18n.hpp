// Texts and languages: the language table of the active language and the global text functions
// `_`, `_F` and `_T`. A text written in the code is its own key; a text the table lacks shows as
// written. Tables are data files: language/<code>/str.json in the resource directory.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/base.hpp"
#include "lib/format.hpp"

namespace morvane {

// What the device reports about its language (eng-core's device settings feed this).
struct DeviceLocale {
  bool android = false;         // Android reads the locale identifier, other systems the UI language
  std::string identifier = {};  // e.g. "zh_Hant_TW", "en_US"
  std::string uiLanguage = {};  // e.g. "zh-Hant", "en"
  std::string country = {};     // e.g. "TW", "HK"
};

// Chooses and loads the language: `system` from the device, `active` from `support` of `_APP`.
void i18nInit(const DeviceLocale& device);
void i18nInit();  // with the current engine's device settings
std::string getSystemLanguage(const DeviceLocale& device);
std::optional<std::string> activeLanguage();  // `getLanguage`
// Makes `code` the active language with the given table, or the one loaded from its file. A code
// without a table leaves every text untranslated and the active language unset.
void setLanguage(const std::string& code, std::optional<Json> table = std::nullopt);
// Where a language's base font size goes (by default the labels' base size, setFontSize): the
// table's `_FONT_SIZE` when a table with one is loaded, nothing (the default size) when the table is
// missing.
void setLanguageFontHook(std::function<void(std::optional<double> size)> hook);

// The table of a language read from the resource directory, or nothing when absent or unreadable.
std::optional<Json> loadLanguageTable(const std::string& code);

// `_`: the table's text for `text`, or `text` itself.
std::string _(std::string_view text);
// `_` with a fallback: the table's value, or the fallback when the table has none.
Json _(std::string_view text, const Json& fallback);
// `_T`: the table's entry `name`, or the fallback (an empty record by default).
Json _T(std::string_view name, const Json& fallback = Json::object());
Json getTable(std::string_view name, const Json& fallback = Json::object());

// `_F`: the format looked up like `_`, filled with at most nine values (further ones are dropped, and
// so are values beyond the format's conversions). A conversion without a value, or one that does not
// fit its value, throws ProgrammingError.
std::string formatTranslated(std::string_view format, std::vector<FormatArg> values);
template <class... A>
std::string _F(std::string_view format, const A&... values) {
  return formatTranslated(format, {FormatArg(values)...});
}

}  // namespace morvane
