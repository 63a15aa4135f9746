/*
 * Gathers the paths of the game's resources into one sorted list without duplicates, and writes
 * that list to JSON and reads it back. Collecting goes through the hand table, then the data rows,
 * then the string literals in the sources, and the first source to name a path decides its entry.
 * A path without an explicit kind or size gets them from an ordered series of tests on its text.
 * Source files that cannot be read or parsed stop the collection with an exception, whereas
 * reading a finished list answers a bad file with an empty optional.
 */
#include "tools/art/resource_list.hpp"

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using nlohmann::json;

namespace art {

namespace {

bool startsWith(const std::string& s, const std::string& p) { return s.rfind(p, 0) == 0; }
bool contains(const std::string& s, const std::string& p) { return s.find(p) != std::string::npos; }

// Parsing without exceptions gives a discarded value for bad text, which becomes an error that
// names the file.
json readJson(const fs::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  json j = json::parse(in, nullptr, false);
  if (j.is_discarded()) throw std::runtime_error(file.string() + " is not JSON");
  return j;
}

// A file that holds something other than an array counts as having no rows, but a missing file
// still throws.
json rowsOf(const fs::path& root, const char* name) {
  json j = readJson(root / "src/data" / name);
  return j.is_array() ? j : json::array();
}

// Absent keys and values that are not strings both read as empty, and addPath and addMusic in
// collectResources skip empty names.
std::string text(const json& row, const char* key) {
  auto it = row.find(key);
  return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The row's own picture path ("pic": {"path": ...}) or the pattern's.
std::string picPath(const json& row, const std::string& fallback) {
  auto it = row.find("pic");
  if (it != row.end() && it->is_object()) {
    std::string p = text(*it, "path");
    if (!p.empty()) return p;
  }
  return fallback;
}

// "a{1-3}b" gives a1b, a2b, a3b; a path without a range gives itself.
std::vector<std::string> expandRange(const std::string& path) {
  // Only the first range is expanded. Numbers go through int, so "{01-03}" gives 1, 2, 3 without
  // the zeros, and a reversed range such as "{3-1}" gives no path.
  static const std::regex range(R"(\{(\d+)-(\d+)\})");
  std::smatch m;
  if (!std::regex_search(path, m, range)) return {path};
  std::vector<std::string> out;
  for (int i = std::stoi(m[1]); i <= std::stoi(m[2]); ++i)
    out.push_back(m.prefix().str() + std::to_string(i) + m.suffix().str());
  return out;
}

}  // namespace

// The first test that matches wins, so narrow tests must stay above wide ones.
// "img/avatar/thor/m.png" becomes a 280x440 portrait, while any image path with "mask" in it is a
// mask whatever its folder.
Resource guessResource(const std::string& p) {
  auto r = [&](const char* kind, int w, int h) { return Resource{p, kind, w, h}; };
  if (startsWith(p, "audio/")) return r("sound", 0, 0);
  if (contains(p, "mask")) return r("mask", 200, 200);
  if (startsWith(p, "img/avatar/")) {
    if (contains(p, "/m.")) return r("portrait", 280, 440);
    return r("portrait", 128, 128);
  }
  if (startsWith(p, "img/head/")) return r("face", 96, 96);
  if (startsWith(p, "img/stage/")) {
    if (contains(p, "/b.")) return r("banner", 600, 200);
    if (contains(p, "/t.")) return r("stamp", 200, 200);
    if (contains(p, "/m.")) return r("map", 640, 480);
    return r("background", 640, 1136);
  }
  if (startsWith(p, "img/skill/")) return r("card", 240, 320);
  if (startsWith(p, "img/card/")) return r("card", 240, 320);
  if (startsWith(p, "img/theme/") || startsWith(p, "img/bg/") || p == "img/launch.jpg" ||
      contains(p, "/bg_"))
    return contains(p, "hex") ? r("texture", 256, 256) : r("background", 640, 1136);
  if (startsWith(p, "img/tile/")) return r("panel", 300, 200);
  if (startsWith(p, "img/movie/")) return r("banner", 400, 120);
  if (startsWith(p, "img/particle/")) return r("texture", 64, 64);
  if (startsWith(p, "img/cloud/")) return r("texture", 200, 120);
  // These words are looked for anywhere in the path, so they come after the folder tests:
  // "img/tile/light.png" has already become a panel.
  if (contains(p, "light") || contains(p, "glow") || contains(p, "shadow") ||
      contains(p, "/fx_") || contains(p, "hex") || contains(p, "grid") || contains(p, "wave") ||
      contains(p, "confetti") || contains(p, "star"))
    return r("texture", 256, 256);
  if (startsWith(p, "img/ui/chat/")) return r("button", 24, 60);
  // Must stay above the "button" test, which would also match and give a wide button.
  if (contains(p, "button_icon")) return r("icon", 64, 64);
  if (contains(p, "button") || contains(p, "btn")) return r("button", 220, 60);
  if (contains(p, "border") || contains(p, "dialog") || contains(p, "Bubble") ||
      contains(p, "bound") || contains(p, "bar") || contains(p, "Bar") || contains(p, "tag_"))
    return r("panel", 200, 120);
  if (startsWith(p, "img/collection/") || startsWith(p, "img/article/") ||
      startsWith(p, "img/item/") || startsWith(p, "img/safe/"))
    return r("icon", 128, 128);
  return r("icon", 64, 64);
}

std::vector<std::string> codePaths(const fs::path& root) {
  // The whole path must stand in one pair of quotes, so a path put together from parts is not
  // found. The code is searched as raw text, which means that a quoted path inside a comment
  // counts too.
  static const std::regex literal(R"re("((?:img|audio)/[A-Za-z0-9_./-]+\.(?:png|jpg|mp3))")re");
  std::vector<std::string> out;
  for (const char* dir : {"src", "lib", "engine", "app"}) {
    // A source folder that does not exist is passed over, since iterating over it would throw.
    if (!fs::exists(root / dir)) continue;
    for (const auto& e : fs::recursive_directory_iterator(root / dir)) {
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".hpp")) continue;
      std::ifstream in(e.path());
      std::stringstream ss;
      ss << in.rdbuf();
      const std::string code = ss.str();
      for (std::sregex_iterator it(code.begin(), code.end(), literal), end; it != end; ++it)
        out.push_back((*it)[1]);
    }
  }
  // Directory order is unspecified, so sorting makes the result repeatable; it also brings
  // duplicates together, which unique() needs.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::vector<Resource> collectResources(const fs::path& root) {
  // Keyed by path, so the map both sorts the list and keeps one entry for each path.
  std::map<std::string, Resource> all;
  auto add = [&](const Resource& r) { all.emplace(r.path, r); };  // the first source wins
  auto addPath = [&](const std::string& p) {
    if (!p.empty()) add(guessResource(p));
  };
  auto addMusic = [&](const std::string& name) {
    // Added directly, since guessResource would call anything under "audio/" a sound.
    if (!name.empty()) add({"audio/" + name + ".mp3", "music", 0, 0});
  };

  const json names = readJson(root / "tools/art/names.json");
  for (const auto& line : names.value("resources", json::array())) {
    for (const std::string& p : expandRange(text(line, "path"))) {
      // The guess fills whatever the table line leaves out. A line that gives only a kind keeps
      // the guessed size, and a range applies the line's values to each path it yields.
      Resource r = guessResource(p);
      if (line.contains("kind")) r.kind = line["kind"].get<std::string>();
      r.w = line.value("w", r.w);
      r.h = line.value("h", r.h);
      add(r);
    }
  }
  for (const auto& row : rowsOf(root, "avatar.json")) {
    const std::string code = text(row, "code");
    addPath(picPath(row, "img/avatar/" + code + "/p.png"));
    const json model = row.value("model", json::object());
    // The pattern is used only when the model has no "path" at all. A path that is present but not
    // text reads as empty and adds nothing.
    addPath(model.is_object() && model.contains("path") ? text(model, "path")
                                                        : "img/avatar/" + code + "/m.png");
    addMusic(text(row, "music"));
  }
  for (const auto& row : rowsOf(root, "stage.json")) {
    const std::string base = "img/stage/" + text(row, "code");
    for (const char* f : {"/b.jpg", "/t.png", "/m.jpg", "/s.jpg"}) addPath(base + f);
    addMusic(text(row, "music"));
  }
  for (const auto& row : rowsOf(root, "room.json")) {
    const json bg = row.value("bg", json::object());
    const std::string t = bg.is_object() ? text(bg, "texture") : std::string();
    // A room without a texture of its own borrows the background of the stage that has the same
    // code.
    addPath(t.empty() ? "img/stage/" + text(row, "code") + "/s.jpg" : t);
  }
  const json skills = rowsOf(root, "skill.json");
  // Skill pictures are named by position and not by a field of the row: three rows give 1.png,
  // 2.png and 3.png.
  for (std::size_t i = 1; i <= skills.size(); ++i) addPath("img/skill/" + std::to_string(i) + ".png");
  for (const auto& row : rowsOf(root, "item.json"))
    addPath(picPath(row, "img/item/" + text(row, "code") + ".png"));
  for (const auto& row : rowsOf(root, "collection.json"))
    addPath(picPath(row, "img/collection/" + text(row, "code") + ".png"));
  for (const auto& row : rowsOf(root, "article.json"))
    addPath("img/article/" + text(row, "code") + ".png");
  for (const auto& row : rowsOf(root, "c1.json")) addPath(text(row, "path"));
  // Comes last, so literals in the code only add paths that the table and the rows did not name.
  for (const std::string& p : codePaths(root)) addPath(p);

  std::vector<Resource> out;
  for (auto& [_, r] : all) out.push_back(r);
  return out;
}

std::string writeResourceList(const std::vector<Resource>& list) {
  std::string s = "[\n";
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Resource& r = list[i];
    // The ordered type writes the keys as inserted; plain json would sort them and put "kind"
    // before "path".
    nlohmann::ordered_json line = {{"path", r.path}, {"kind", r.kind}};
    // The comma operator puts both assignments under the condition, so the height is written only
    // together with a width. Sounds and music carry neither, and readResourceList turns that back
    // into 0.
    if (r.w > 0) line["w"] = r.w, line["h"] = r.h;
    s += "  " + line.dump() + (i + 1 < list.size() ? ",\n" : "\n");
  }
  return s + "]\n";
}

std::optional<std::vector<Resource>> readResourceList(const fs::path& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  const json j = json::parse(in, nullptr, false);
  // Malformed text gives a discarded value, which is no array either, so this one test covers both
  // cases.
  if (!j.is_array()) return std::nullopt;
  std::vector<Resource> out;
  for (const auto& e : j) {
    // One bad entry rejects the whole list, so a caller never gets part of it.
    if (!e.is_object() || !e.contains("path") || !e["path"].is_string()) return std::nullopt;
    out.push_back({e["path"], e.value("kind", "icon"), e.value("w", 0), e.value("h", 0)});
  }
  return out;
}

}  // namespace art
