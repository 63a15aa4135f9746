/*
 * Loads bitmap fonts from JSON files and lays out text with them. A load checks the record,
 * collects the glyph rectangles, builds the page sheet from them and caches the result by name for
 * the current engine. BitmapText turns its string into positioned pieces: those with a frame above
 * 0 are pictures from the page, those with frame 0 carry text for characters, or whole lines, that
 * the font cannot supply. Changes to text, size, spacing or alignment go through layout(), which
 * rebuilds all pieces.
 */
#include "engine/bmfont/bmfont.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/io/files.hpp"
#include "engine/text/utf8.hpp"

namespace eng {

namespace {

using Json = nlohmann::json;

// One per engine, so fonts, hook and debug switch are not shared between engines.
struct FontLibrary {
  explicit FontLibrary(Engine&) {}
  std::map<std::string, std::shared_ptr<const BitmapFont>> loaded;  // null for a font that failed
  BitmapSheetHook sheetHook;
  bool debug = false;
  void log(const std::string& text) const {
    if (debug) std::fprintf(stderr, "[bmfont] %s\n", text.c_str());
  }
};

FontLibrary& library() { return engine().service<FontLibrary>(); }

// Reads a required number. A missing, non-numeric, non-finite or out-of-range value throws, which
// load() turns into a failed font.
double number(const Json& j, const char* key) {
  const auto it = j.find(key);
  if (it == j.end() || !it->is_number()) throw std::runtime_error(std::string("missing number \"") + key + "\"");
  const double v = it->get<double>();
  if (!std::isfinite(v) || v < -4096 || v > 65536) throw std::runtime_error(std::string("bad value of \"") + key + "\"");
  return v;
}

// A bare file name: the page lies beside the font file.
bool bareName(const std::string& s) {
  return !s.empty() && s.find('/') == std::string::npos && s.find('\\') == std::string::npos && s != "." && s != "..";
}

}  // namespace

// Sorted by code point, so the result does not depend on the iteration order of glyphs_.
std::u32string BitmapFont::characters() const {
  std::u32string out;
  for (const auto& [c, g] : glyphs_) out.push_back(c);
  std::sort(out.begin(), out.end());
  return out;
}

// Affects later loads only; a font already in the cache keeps the page it has.
void BitmapFonts::setSheetHook(BitmapSheetHook hook) { library().sheetHook = std::move(hook); }
void BitmapFonts::setDebug(bool on) { library().debug = on; }

// Gives null when the font cannot be loaded; the reason is logged only in debug mode. Failures are
// cached too, so a file added or corrected later is not picked up under the same name by this
// engine.
std::shared_ptr<const BitmapFont> BitmapFonts::load(const std::string& name) {
  FontLibrary& lib = library();
  if (auto it = lib.loaded.find(name); it != lib.loaded.end()) return it->second;
  std::shared_ptr<const BitmapFont> result;
  try {
    // Checked before the name becomes part of a path, so it cannot point to another folder.
    if (!bareName(name)) throw std::runtime_error("not a font name");
    const std::string file = io::pathFor("fonts/bitmap/" + name + ".bmf", io::Dir::Resources);
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("no file " + file);
    std::stringstream text;
    text << in.rdbuf();
    const Json j = Json::parse(text.str());
    if (!j.is_object()) throw std::runtime_error("not a record");
    auto font = std::make_shared<BitmapFont>();
    font->name_ = name;
    font->baseSize_ = number(j, "size");
    font->lineHeight_ = number(j, "lineHeight");
    if (font->baseSize_ <= 0 || font->lineHeight_ <= 0) throw std::runtime_error("size or line height not above 0");
    const auto page = j.find("page");
    if (page == j.end() || !page->is_string() || !bareName(page->get<std::string>()))
      throw std::runtime_error("bad page name");
    font->pagePath_ = "fonts/bitmap/" + page->get<std::string>();
    const auto glyphs = j.find("glyphs");
    if (glyphs == j.end() || !glyphs->is_array()) throw std::runtime_error("no glyph list");
    std::vector<SheetFrame> frames;
    for (const Json& g : *glyphs) {
      if (!g.is_object()) throw std::runtime_error("a glyph is not a record");
      const double code = number(g, "c");
      if (code < 0 || code > 0x10FFFF || code != std::floor(code)) throw std::runtime_error("bad character code");
      BitmapGlyph glyph;
      const SheetFrame rect{number(g, "x"), number(g, "y"), number(g, "w"), number(g, "h")};
      if (rect.x < 0 || rect.y < 0 || rect.width < 0 || rect.height < 0) throw std::runtime_error("bad glyph rectangle");
      glyph.xOffset = number(g, "xo");
      glyph.yOffset = number(g, "yo");
      glyph.advance = number(g, "adv");
      glyph.width = rect.width;
      glyph.height = rect.height;
      // Only glyphs with an area get a frame, numbered from 1 in list order. For A at 10x12, a
      // space at 0x12 and B at 9x12, A gets frame 1, the space keeps 0 and B gets 2.
      if (rect.width > 0 && rect.height > 0) {
        frames.push_back(rect);
        glyph.frame = static_cast<int>(frames.size());
      }
      // A repeated character takes its last entry. The earlier rectangle stays in frames, so the
      // numbers already given out remain right.
      font->glyphs_[static_cast<char32_t>(code)] = glyph;
    }
    // Built after the loop because the sheet needs the complete frame list.
    font->page_ = lib.sheetHook ? lib.sheetHook(font->pagePath_, frames)
                                : std::make_shared<ImageSheet>(font->pagePath_, io::root(io::Dir::Resources), frames);
    if (!font->page_) throw std::runtime_error("no page sheet for " + font->pagePath_);
    // Set only once everything has succeeded; a throw before this leaves result null.
    result = std::move(font);
  } catch (const std::exception& e) {
    lib.log("font \"" + name + "\" not loaded: " + e.what());
  }
  lib.loaded[name] = result;
  return result;
}

// ---------------------------------------------------------------- bitmap text

BitmapText::BitmapText(std::string text, std::string font, double size)
    : text_(std::move(text)), fontName_(std::move(font)), font_(BitmapFonts::load(fontName_)), size_(size) {
  layout();
}

void BitmapText::setText(std::string text) {
  // Unchanged text skips the layout and the damage it would report.
  if (text == text_) return;
  text_ = std::move(text);
  layout();
}

void BitmapText::setSize(double size) {
  size_ = size;
  layout();
}

void BitmapText::setSpacing(double spacing) {
  spacing_ = spacing;
  layout();
}

void BitmapText::setAlign(TextAlign align) {
  align_ = align;
  layout();
}

// Starts from the layout box and widens it to every piece, since glyph offsets can place a picture
// outside the box. Piece positions are relative to the box's top left corner.
std::optional<Bounds> BitmapText::ownPaintedArea(const Affine& toTarget) const {
  if (!isVisible() || alpha() <= 0) return std::nullopt;
  const Bounds box = localBox();
  Bounds b = box;
  double grow = 0;
  for (const Piece& p : pieces_) {
    b.include(Bounds{box.xMin + p.x, box.yMin + p.y, box.xMin + p.x + p.width, box.yMin + p.y + p.height});
    // One text piece is enough to add a margin on all sides: 10 at size 40.
    if (p.frame == 0) grow = 0.25 * size_;
  }
  return toTarget.apply(Bounds{b.xMin - grow, b.yMin - grow, b.xMax + grow, b.yMax + grow});
}

// The area before and after the new layout is damage, as for any change of size.
void BitmapText::layout() {
  changing([this] { placePieces(); });
}

// Places the lines from the left first, then shifts them for alignment once the widest is known.
void BitmapText::placePieces() {
  pieces_.clear();
  blockWidth_ = blockHeight_ = 0;
  const auto& ctx = context();
  auto measure = [&](const std::string& s) {
    const TextStyle style{.text = s, .size = size_};
    // Without a context there is no measurer to ask, so the fake one supplies the sizes.
    return ctx ? ctx->measurer->measure(style) : FakeTextMeasurer().measure(style);
  };
  // A font of base size 32 shown at 48 has scale 1.5, so an advance of 20 moves the pen by 30.
  const double scale = font_ ? size_ / font_->baseSize() : 1;
  const double lineHeight = font_ ? font_->lineHeight() * scale : measure("0").height;
  std::vector<std::pair<std::size_t, double>> lines;  // first piece of each line, line width
  double y = 0;
  std::size_t from = 0;
  // Runs once per line, including empty ones: empty text gives one line and "A\n" gives two, so
  // both count in the block height.
  while (true) {
    const std::size_t nl = text_.find('\n', from);
    const std::string_view line = std::string_view(text_).substr(from, nl == std::string::npos ? std::string::npos : nl - from);
    const std::size_t first = pieces_.size();
    double pen = 0;
    if (!font_) {
      if (!line.empty()) {
        const Size s = measure(std::string(line));
        // Without a font the whole line is one text piece, centred in the line height, and spacing
        // is not applied.
        pieces_.push_back({0, std::string(line), 0, y + (lineHeight - s.height) / 2, s.width, s.height});
        pen = s.width;
      }
    } else {
      int n = 0;
      for (const char32_t c : utf8::codepoints(line)) {
        // Spacing goes between characters, not after the last, and is not scaled: three characters
        // with spacing 2 add 4.
        if (n++) pen += spacing_;
        if (const BitmapGlyph* g = font_->glyph(c)) {
          // A glyph without a picture, such as a space, adds no piece but still advances the pen.
          if (g->frame > 0)
            pieces_.push_back({g->frame, {}, pen + g->xOffset * scale, y + g->yOffset * scale, g->width * scale,
                               g->height * scale});
          pen += g->advance * scale;
        } else {
          // A character the font lacks becomes a measured text piece, and the pen moves by its
          // measured width.
          std::string ch = utf8::encode(c);
          const Size s = measure(ch);
          pieces_.push_back({0, std::move(ch), pen, y + (lineHeight - s.height) / 2, s.width, s.height});
          pen += s.width;
        }
      }
    }
    lines.emplace_back(first, pen);
    blockWidth_ = std::max(blockWidth_, pen);
    y += lineHeight;
    if (nl == std::string::npos) break;
    from = nl + 1;
  }
  blockHeight_ = y;
  // A single line is as wide as the block, so it needs no shift.
  if (lines.size() > 1 && align_ != TextAlign::Left)
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // A line's pieces end where the next line's begin; for an empty line both indexes are equal
      // and nothing moves.
      const std::size_t end = i + 1 < lines.size() ? lines[i + 1].first : pieces_.size();
      // In a block 100 wide, a line of 60 moves by 20 when centred and by 40 when right-aligned.
      const double shift = (blockWidth_ - lines[i].second) * (align_ == TextAlign::Center ? 0.5 : 1.0);
      for (std::size_t k = lines[i].first; k < end; ++k) pieces_[k].x += shift;
    }
}

}  // namespace eng
