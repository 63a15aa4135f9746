// Bitmap fonts and bitmap texts. A font is a file "fonts/bitmap/<name>.bmf" under the resource
// root (JSON: base size, line height, page image, and per character its rectangle on the page, its
// offset from the pen's top-left and its advance, all in pixels at the base size) with one page PNG
// beside it. The build generates the game's fonts (tools/bmfont).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/display/display_object.hpp"
#include "engine/display/image.hpp"

namespace eng {

struct BitmapGlyph {
  int frame = 0;  // 1-based frame of the page sheet; 0 for a character with nothing to draw (a space)
  double xOffset = 0, yOffset = 0, width = 0, height = 0;
  double advance = 0;
};

class BitmapFont {
 public:
  const std::string& name() const { return name_; }
  double baseSize() const { return baseSize_; }
  double lineHeight() const { return lineHeight_; }
  const std::string& pagePath() const { return pagePath_; }  // relative to the resource root
  const std::shared_ptr<const ImageSheet>& page() const { return page_; }
  const BitmapGlyph* glyph(char32_t c) const {
    auto it = glyphs_.find(c);
    return it == glyphs_.end() ? nullptr : &it->second;
  }
  std::u32string characters() const;  // in code point order

 private:
  friend class BitmapFonts;
  std::string name_, pagePath_;
  double baseSize_ = 0, lineHeight_ = 0;
  std::unordered_map<char32_t, BitmapGlyph> glyphs_;
  std::shared_ptr<const ImageSheet> page_;
};

// Builds the page sheet from the page's path (relative to the resource root, also the sheet's
// name) and the frames read from the font file. The resource cache installs one.
using BitmapSheetHook =
    std::function<std::shared_ptr<const ImageSheet>(const std::string& pagePath, const std::vector<SheetFrame>& frames)>;

class BitmapFonts {
 public:
  // The named font, parsed once per engine; null (and a debug line) when its file is missing or
  // damaged or its page sheet cannot be built.
  static std::shared_ptr<const BitmapFont> load(const std::string& name);
  static void setSheetHook(BitmapSheetHook hook);  // empty: the library builds the sheet itself
  static void setDebug(bool on);                   // "[bmfont] ..." lines on stderr
};

// A line (or lines, at "\n") of text in a bitmap font at `size` (the font scaled from its base
// size). Its box is anchored like a shape's; `align` places shorter lines within the block. A
// character the font lacks is drawn in the vector font at that size; without the font, the whole
// text is. The tint is the fill colour.
class BitmapText : public DisplayObject {
 public:
  // One drawn part, in units from the box's top-left: a glyph (frame > 0) or a vector-font text.
  struct Piece {
    int frame = 0;
    std::string text = {};
    double x = 0, y = 0, width = 0, height = 0;
  };

  BitmapText(std::string text, std::string font, double size);
  DisplayKind kind() const override { return DisplayKind::BitmapText; }

  const std::string& text() const { return text_; }
  void setText(std::string text);
  const std::string& fontName() const { return fontName_; }
  const std::shared_ptr<const BitmapFont>& font() const { return font_; }
  double size() const { return size_; }
  void setSize(double size);
  double letterSpacing() const { return spacing_; }
  void setSpacing(double spacing);
  TextAlign align() const { return align_; }
  void setAlign(TextAlign align);
  void setTint(Color c) { setFillColor(c); }

  double width() const override { return blockWidth_; }
  double height() const override { return blockHeight_; }
  void setWidth(double) override {}
  void setHeight(double) override {}
  const std::vector<Piece>& pieces() const { return pieces_; }

 protected:
  // Glyph pictures may reach past the block (a glyph wider than its advance), and vector-font
  // pieces overhang as a text's glyphs do.
  std::optional<Bounds> ownPaintedArea(const Affine& toTarget) const override;

 private:
  void layout();
  void placePieces();
  std::string text_, fontName_;
  std::shared_ptr<const BitmapFont> font_;
  double size_ = 16, spacing_ = 0;
  TextAlign align_ = TextAlign::Center;
  std::vector<Piece> pieces_;
  double blockWidth_ = 0, blockHeight_ = 0;
};

}  // namespace eng
