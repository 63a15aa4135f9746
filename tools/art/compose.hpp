// The table's pictures composed in the house style: the subject (a glyph of the emoji font or one of
// the generator's drawings) on a tile with a dark outline, a light top edge, a glow behind it and a
// soft shadow under it; characters as a portrait and as a standing figure; each city as its
// landmark against its sky.
#pragma once

#include "tools/art/pen.hpp"
#include "tools/art/picture_table.hpp"

namespace art {

// A square item picture: collection items, articles, items.
void glyphTile(Pen& p, double w, double h, const Picture& pic);
// An interface icon: the subject alone, with its shadow.
void glyphIcon(Pen& p, double w, double h, const Picture& pic);
// A skill card: the subject in a window of a gold-framed card.
void skillCard(Pen& p, double w, double h, const Picture& pic);
// A menu tile: the subject on its colour, brighter for the lit (`glow`) state.
void menuTile(Pen& p, double w, double h, const Picture& pic, bool glow);
// A character: a round-cornered portrait, or (taller than wide) a standing figure on clear ground.
void character(Pen& p, double w, double h, const Picture& pic);
// A streak icon: a flame with its count on it.
void comboIcon(Pen& p, double w, double h, int count);

// A city or a season: its landmark or sign against its sky (a background or, with a name band, a
// banner); a city also on its street map and in the ring of its stamp.
void cityScene(Pen& p, double w, double h, const Picture& pic, bool banner);
void cityMap(Pen& p, double w, double h, const Picture& pic);
void cityStamp(Pen& p, double w, double h, const Picture& pic);

}  // namespace art
