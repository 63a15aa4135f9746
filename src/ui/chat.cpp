/*
 * Lays out a bubble from the measured width of its text. CHAT() makes the label first, derives the
 * middle's width `w` from it, then places the art of the chosen style under the label and the icon
 * on top; the module constructor only turns JSON options into BulletBubbleOptions and calls it.
 * The order in which art is made matters twice: piece() computes its insertion place from the
 * pieces already made, and tintArt() relies on the caps coming before the middle.
 */
#include "src/ui/chat.hpp"

#include <cmath>

#include "lib/helpers.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

namespace {

constexpr const char* kModule = "src.ui.chat";

struct Style {
  const char* name;
  const char* letter;
  double height;
  double y;
  bool tiled;
};
// `tiled` styles repeat a tile across the middle, the others stretch one picture over it; `y`
// shifts the art against the text's centre line.
constexpr Style kStyles[] = {{"talk", "a", 50, 0, false},
                             {"radio", "b", 55, -1, false},
                             {"burst", "c", 36, 0, true},
                             {"think", "d", 35, 0, true}};

const Style* styleNamed(const std::string& name) {
  for (const Style& s : kStyles)
    if (name == s.name) return &s;
  return nullptr;
}

// One piece of art: its left edge (anchorX 0) or its right edge (anchorX 1) at x.
// Art goes below the text, which is the bubble's last child while the art is made.
eng::DisplayPtr piece(BulletBubble& b, const std::string& path, double x, double anchorX, double width,
                      const Style& s, const std::optional<eng::Color>& tint) {
  eng::DisplayPtr image = makeImage(ImgSource{.texture = ImgTexture(path)});
  if (!image) return nullptr;
  image->setAnchor(anchorX, 0.5);
  image->setSize(width, s.height);
  image->setPosition(x, s.y);
  if (tint) image->setFillColor(*tint);
  // With the label as the only other child, this lands above the earlier art and just below the
  // text: the first piece goes to 1 and pushes the label to 2, the next goes to 2.
  b.insert(static_cast<int>(b.art.size()) + 1, image);
  b.art.push_back(image);
  return image;
}

std::string artPath(const Style& s, const std::string& part) {
  return std::string("img/ui/chat/chat_") + s.letter + "_" + part + ".png";
}

}  // namespace

std::optional<double> bubbleArtHeight(const std::string& style) {
  const Style* s = styleNamed(style);
  return s ? std::optional(s->height) : std::nullopt;
}

// A middle of 100 with art covers 22 + 100 + 20 = 142.
double BulletBubble::artWidth() const { return art.empty() ? w : kLeftCap + w + kRightCap; }

void BulletBubble::tintArt(eng::Color color) {
  for (std::size_t i = 0; i < art.size() && i < 3; ++i) art[i]->setFillColor(color);
}

std::shared_ptr<BulletBubble> CHAT(BulletBubbleOptions o) {
  auto b = std::make_shared<BulletBubble>();
  b->style = o.bubble;
  const Json size = o.fontSize.is_null() ? Json(getFontSize() + 2) : o.fontSize;
  b->label = LABEL({.text = o.text,
                    .align = "left",
                    .font = o.font,
                    .fontSize = size,
                    .color = o.color.present() ? o.color : ColorValue("#666"),
                    .set = {.anchor = eng::Point{0, 0.5}, .x = 0, .y = 0, .id = "text", .parent = b.get()}});
  const double textWidth = b->label->width();
  // The icon gets only 10 of extra middle. It starts 2 after the text and is 16 wide, so it
  // reaches 8 into the right cap.
  b->w = textWidth + (o.icon ? 10 : 0);

  const std::optional<eng::Color> tint = engColorOf(o.bg);
  if (const Style* s = styleNamed(o.bubble)) {
    piece(*b, artPath(*s, "l"), 0, 1, BulletBubble::kLeftCap, *s, tint);
    piece(*b, artPath(*s, "r"), b->w, 0, BulletBubble::kRightCap, *s, tint);
    if (!s->tiled) {
      piece(*b, artPath(*s, "m"), 0, 0, b->w, *s, tint);
    } else {
      // A middle of 100 takes four whole tiles of 24, and the remaining 4, from x = 96, are filled
      // by one end tile squeezed to that width.
      const int whole = static_cast<int>(std::floor(b->w / BulletBubble::kTile));
      for (int i = 0; i < whole; ++i) piece(*b, artPath(*s, "m_1"), i * BulletBubble::kTile, 0, BulletBubble::kTile, *s, tint);
      const double rest = b->w - whole * BulletBubble::kTile;
      if (rest > 0)
        piece(*b, artPath(*s, "m_" + std::to_string(dice(1, 3))), whole * BulletBubble::kTile, 0, rest, *s, tint);
    }
  }
  if (o.icon) {
    if ((b->icon = makeImage(ImgSource{.texture = ImgTexture(*o.icon)}))) {
      b->icon->setAnchor(0, 0.5);
      b->icon->setSize(BulletBubble::kIcon, BulletBubble::kIcon);
      b->icon->setPosition(textWidth + 2, 0);
      b->icon->setFillColor({0, 0, 0, 1});
      b->icon->setAlpha(0.2);
      b->icon->setId("icon");
      b->insert(b->icon);
    }
  }
  defaultParentOf(o.set);
  set(b, std::move(o.set));
  return b;
}

void registerChatModule() {
  registerModule(kModule, [] {
    return std::any(UiConstructor([](UiRecord& record) -> eng::DisplayPtr {
      const Json& d = record.options;
      BulletBubbleOptions o;
      o.text = d.contains("text") && d["text"].is_string() ? d["text"].get<std::string>() : "";
      if (d.contains("bubble") && d["bubble"].is_string()) o.bubble = d["bubble"].get<std::string>();
      o.bg = colorOption(d, "bg");
      o.icon = textOption(d, "icon");
      // Passed on unread, so an explicit null also gets the default size in CHAT().
      if (d.contains("fontSize")) o.fontSize = d["fontSize"];
      o.color = colorOption(d, "color");
      o.font = textOption(d, "font");
      o.set.parent = record.parent;
      record.options.erase("bg");  // the art's colour, not the group's tint
      return CHAT(std::move(o));
    }));
  });
}

}  // namespace morvane
