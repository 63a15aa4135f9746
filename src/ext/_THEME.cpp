/*
 * Builds a list of lobby themes, an undated default followed by dated seasonal ones, and picks the
 * one that fits today's local date. Dates are kept and compared as eight-digit text, which sorts
 * in calendar order. The lookup returns a reference into the list, so it holds only while the list
 * is unchanged.
 */
#include "src/ext/_THEME.hpp"

#include <cstdio>

#include "engine/core/engine.hpp"
#include "lib/i18n.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

namespace {

Json lobbyImage(const std::string& dir, double alpha) {
  return {{"type", "_IMG"}, {"path", "img/theme/" + dir + "/lobby.jpg"}, {"alpha", alpha}};
}

ThemeRecord seasonal(std::string code, std::string dir, std::string first, std::string last, double alpha,
                     std::string room, std::optional<std::string> music = std::nullopt) {
  ThemeRecord r;
  r.code = std::move(code);
  r.dir = std::move(dir);
  r.date = std::make_pair(std::move(first), std::move(last));
  // Reads `r.dir`, since `dir` has already been moved from.
  r.lobby_bg = lobbyImage(r.dir, alpha);
  r.room = std::move(room);
  r.music = std::move(music);
  return r;
}

}  // namespace

Theme::Theme() {
  ThemeRecord def;
  def.code = "default";
  def.name = _("世界舞台");
  def.dir = "default";
  def.lobby_bg = {{"type", "_RECT"},   {"id", "bg"}, {"width", W()}, {"height", H()},
                  {"gradient", {"green_1", "tb"}}};
  def.room = "tutor";
  // Must stay first: the lookup falls back to the front of the list.
  list.push_back(std::move(def));

  ThemeRecord moon = seasonal("2017_moon", "moon", "20170912", "20171008", 0.5, "moon");
  moon.name = _("中秋節");
  list.push_back(std::move(moon));
  list.push_back(seasonal("2017_halloween", "halloween", "20171025", "20171105", 0.5, "halloween", "halloween"));
  list.push_back(seasonal("2017_xmas", "xmas", "20171218", "20171231", 0.5, "xmas"));
  list.push_back(seasonal("2018_chinese_new_year", "chinese_new_year", "20180214", "20180221", 0.8, "tutor"));
}

std::string localDateText() {
  const eng::WallClock& wall = eng::engine().wall();
  const eng::TimeFields f = wall.toLocal(wall.now());
  // Zero padding keeps the width fixed, as the text comparison needs: 14 February 2018 gives
  // "20180214".
  char text[48];
  std::snprintf(text, sizeof text, "%04d%02d%02d", f.year, f.month, f.day);
  return text;
}

const ThemeRecord& Theme::getTheme() const {
  const std::string today = localDateText();
  // Both end days count and the first match wins: "20171231" still gives "2017_xmas", while
  // "20180101" matches no range and gives the default.
  for (const ThemeRecord& row : list)
    if (row.date && row.date->first <= today && row.date->second >= today) return row;
  return list.front();
}

Theme& loadTheme() {
  ModuleLoad loading;
  return declareGlobal("_THEME", std::make_shared<Theme>());
}

Theme& THEME() { return singleton<Theme>("_THEME"); }

}  // namespace morvane
