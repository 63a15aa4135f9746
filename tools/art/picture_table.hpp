// The table that says what a data row's picture shows (tools/art/pictures.json), so that a content
// editor changes a picture without touching the code. Each row names a glyph sequence of the emoji
// font or one of the generator's own drawings, with its colours.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "lib/color.hpp"

namespace art {

struct Picture {
  std::string glyph;         // glyph sequence of the emoji font, drawn as the subject
  std::string draw;          // or a drawing of the generator (jackal, a landmark, ...)
  std::string text;          // the sign a drawing carries (a game piece's character)
  std::string prop;          // a second, smaller glyph: what a character holds, a city's sign
  morvane::Color bg{0.85, 0.88, 0.95, 1};    // the backdrop (tile, sky top)
  morvane::Color bg2{0.55, 0.6, 0.78, 1};    // the backdrop's other end (sky bottom, tile foot)
  morvane::Color ink{0.16, 0.17, 0.24, 1};   // a drawing's main colour (silhouette, head)
  morvane::Color accent{0.98, 0.78, 0.2, 1};  // a drawing's second colour (headdress, windows)
};

// The drawings a row may name (tools/art/landmark.cpp).
bool knownDrawing(const std::string& name);
// Whether a drawing shows the row's text (and so needs one).
bool drawingNeedsText(const std::string& name);

class PictureTable {
 public:
  // The rows of a table text; on a fault nothing, with `error` naming the row and what is wrong.
  static std::optional<PictureTable> parse(const std::string& text, std::string& error);
  // The table of a file; throws std::runtime_error naming the file and the fault.
  static PictureTable load(const std::filesystem::path& file);

  // The row a picture path shows: "img/collection/cat_1.png" is row "collection/cat_1", the
  // pieces of one avatar or city ("img/avatar/thor/m.png", "img/stage/kyoto/b.jpg") share the
  // row of their folder ("avatar/thor", "stage/kyoto").
  static std::string rowOf(const std::string& path);

  const Picture* find(const std::string& row) const;
  const std::map<std::string, Picture>& rows() const { return rows_; }

 private:
  std::map<std::string, Picture> rows_;
};

}  // namespace art
