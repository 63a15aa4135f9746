/*
 * Turns the JSON text of the picture table into checked rows and maps resource paths to the names
 * of those rows. Loading reads a file and hands its text to the parser, which checks each row
 * field by field and gives up on the whole table at the first fault. The parser reports faults
 * through an error text, which loading turns into an exception. A caller first reduces a path to
 * its row name and then looks that name up.
 */
#include "tools/art/picture_table.hpp"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace art {

using morvane::Json;

namespace {

// An absent field counts as success and leaves `out` alone, so the default colour of Picture
// stands. Only a present but unreadable value fails.
bool readColor(const Json& row, const char* field, morvane::Color& out, std::string& error) {
  if (!row.contains(field)) return true;
  // The type is checked first because get<std::string>() throws on a value that is not a string.
  const auto c = row[field].is_string() ? morvane::COLOR(row[field].get<std::string>()) : std::nullopt;
  if (!c) {
    error = std::string("its ") + field + " is not a colour (\"#rrggbb\")";
    return false;
  }
  out = *c;
  return true;
}

// Works like readColor, but refuses an empty string, so that an empty member of Picture can only
// mean that the field was absent.
bool readText(const Json& row, const char* field, std::string& out, std::string& error) {
  if (!row.contains(field)) return true;
  if (!row[field].is_string() || row[field].get<std::string>().empty()) {
    error = std::string("its ") + field + " is not a non-empty text";
    return false;
  }
  out = row[field].get<std::string>();
  return true;
}

// The first field of a row that is none of the table's, so that a misspelt one is not ignored.
std::string unknownField(const Json& row) {
  // A new field has to be listed here as well as read in parse(), or each row that uses it is
  // refused.
  static const char* const known[] = {"glyph", "draw", "text", "prop", "bg", "bg2", "ink", "accent", "row"};
  for (const auto& [field, value] : row.items())
    if (std::none_of(std::begin(known), std::end(known), [&](const char* k) { return field == k; })) return field;
  return {};
}

}  // namespace

std::optional<PictureTable> PictureTable::parse(const std::string& text, std::string& error) {
  // With exceptions switched off, malformed text comes back as a discarded value, which the next
  // check reports like a wrong shape.
  const Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("pictures") || !doc["pictures"].is_object()) {
    error = "not a picture table (an object with an object \"pictures\")";
    return std::nullopt;
  }
  PictureTable t;
  for (const auto& [row, value] : doc["pictures"].items()) {
    Picture p;
    std::string why;
    if (!value.is_object()) why = "it is not an object";
    else if (const auto field = unknownField(value); !field.empty()) why = "its field \"" + field + "\" is unknown";
    else if (readText(value, "glyph", p.glyph, why) && readText(value, "draw", p.draw, why) &&
             readText(value, "prop", p.prop, why) && readText(value, "text", p.text, why) && readColor(value, "bg", p.bg, why) &&
             readColor(value, "bg2", p.bg2, why) && readColor(value, "ink", p.ink, why) &&
             readColor(value, "accent", p.accent, why)) {
      // Equal emptiness means that both are given or neither is; exactly one must be set. Further
      // down, a glyph row without text asks drawingNeedsText about an empty name, which must
      // answer false for the row to pass.
      if (p.glyph.empty() == p.draw.empty()) why = "it needs either a glyph or a drawing";
      else if (!p.draw.empty() && !knownDrawing(p.draw)) why = "its drawing \"" + p.draw + "\" is unknown";
      else if (p.text.empty() && drawingNeedsText(p.draw)) why = "its drawing \"" + p.draw + "\" needs a text";
    }
    if (!why.empty()) {
      error = "row " + row + ": " + why;
      return std::nullopt;
    }
    t.rows_.emplace(row, std::move(p));
  }
  return t;
}

PictureTable PictureTable::load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  std::string error;
  auto t = parse(text, error);
  if (!t) throw std::runtime_error(file.string() + ": " + error);
  // *t is an lvalue, so without the move the whole map would be copied.
  return std::move(*t);
}

std::string PictureTable::rowOf(const std::string& path) {
  std::string s = path.starts_with("img/") ? path.substr(4) : path;
  // "img/stage/kyoto/b.jpg" is now "stage/kyoto/b". Its last slash is one letter from the end and
  // isn't the first slash, so the result is "stage/kyoto". "img/skill/7.png" stays "skill/7": a
  // digit is no letter, and there is no folder below the first.
  s = s.substr(0, s.rfind('.'));
  const auto slash = s.rfind('/');
  // A one-letter file in a folder of its own is a piece of the folder's picture.
  if (slash != std::string::npos && s.size() - slash == 2 && std::isalpha((unsigned char)s.back()) &&
      s.find('/') != slash)
    s.resize(slash);
  return s;
}

// The pointer leads into the table's own map, so the table must outlive it. Null means that there
// is no such row.
const Picture* PictureTable::find(const std::string& row) const {
  const auto it = rows_.find(row);
  return it == rows_.end() ? nullptr : &it->second;
}

}  // namespace art
