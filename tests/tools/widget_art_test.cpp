// The pictures made for one widget's way of drawing them: each is clear where its widget shows
// something through it (the clock's seconds, a card's content, the portrait) and drawn where it
// should show, at the size the resource list gives it.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "tools/art/draw.hpp"
#include "tools/art/picture_table.hpp"
#include "tools/art/resource_list.hpp"

namespace fs = std::filesystem;

namespace {

const fs::path kSourceRoot = fs::path(MORVANE_TEST_SOURCE_DIR).parent_path();

// Owns a drawn surface and samples it at fractions of its width and height, so a case keeps its
// place when a picture's listed size changes.
struct Pixels {
  eng::Surface s;
  int w = 0, h = 0;
  std::uint32_t at(double fx, double fy) const {
    // The clamp keeps a fraction of 1 inside: at width 100, int(1.0 * 100) is 100 and becomes 99.
    const int x = std::min(w - 1, int(fx * w)), y = std::min(h - 1, int(fy * h));
    // The stride is in bytes and may exceed the width times four, so the row is found on the byte
    // pointer before the cast to 32-bit pixels.
    const auto* row = cairo_image_surface_get_data(s.get()) + y * cairo_image_surface_get_stride(s.get());
    return reinterpret_cast<const std::uint32_t*>(row)[x];
  }
  // Pixels are read as cairo's ARGB32, with alpha in the top byte and red below it. Colours there
  // are premultiplied: 0x80400000 has alpha 128 and red 64.
  int alpha(double fx, double fy) const { return int(at(fx, fy) >> 24); }
  int red(double fx, double fy) const { return int((at(fx, fy) >> 16) & 0xff); }
};

}  // namespace

TEST(WidgetArt, EachPictureIsClearWhereItsWidgetShowsThroughIt) {
  const auto list = art::readResourceList(kSourceRoot / "tools/art/resources.json");
  ASSERT_TRUE(list);
  std::map<std::string, art::Resource> byPath;
  for (const auto& r : *list) byPath[r.path] = r;
  const auto table = art::PictureTable::load(kSourceRoot / "tools/art/pictures.json");
  // Draws in memory from the list and the table, so this test needs no built files. A path that is
  // not in the list makes at() throw, which fails the test.
  const auto draw = [&](const std::string& path) {
    const art::Resource& r = byPath.at(path);
    eng::Surface s = art::drawResource(r, table);
    return Pixels{std::move(s), r.w, r.h};
  };

  // Where a picture must be drawn (alpha at least 150) or clear (alpha at most 40).
  const struct {
    // Each case is one sample point, with x and y as fractions from the top left corner.
    const char* path;
    double x, y;
    bool drawn;
    const char* why;
  } cases[] = {
      {"img/ui/room/clock.png", 0.5, 0.5, false, "the seconds show in the ring's middle"},
      {"img/ui/room/clock.png", 0.43, 0.06, true, "the segment just before twelve"},
      {"img/ui/room/clock.png", 0.57, 0.06, false, "one segment, not the ring: the next is its copy turned"},
      {"img/ui/room/clock.png", 0.5, 0.94, false, "one segment, not a disc"},
      {"img/particle/rain.png", 0.96, 0.5, true, "the drop's head leads along x"},
      {"img/particle/rain.png", 0.02, 0.5, false, "the streak's tail fades out"},
      {"img/particle/rain.png", 0.5, 0.02, false, "a thin streak"},
      {"img/particle/stars3.png", 0.5, 0.5, true, "the flake"},
      {"img/particle/stars3.png", 0.3, 0.5, false, "a small flake in a clear margin"},
      {"img/particle/stars3.png", 0.05, 0.05, false, "a small flake in a clear margin"},
      {"img/ui/live/upper_bound.png", 0.3, 0.3, true, "the bracket's line"},
      {"img/ui/live/upper_bound.png", 0.3, 0.85, false, "open towards the prize"},
      {"img/ui/live/lower_bound.png", 0.3, 0.7, true, "the bracket's line"},
      {"img/ui/live/lower_bound.png", 0.3, 0.15, false, "open towards the prize"},
      {"img/ui/pic_round.png", 0.5, 0.5, false, "the portrait shows through the ring"},
      {"img/ui/pic_round.png", 0.5, 0.03, true, "the ring"},
      {"img/ui/pic_round.png", 0.05, 0.05, false, "round: clear outside the ring"},
      {"img/card/frame_red.png", 0.5, 0.5, false, "the front and its picture show through the frame"},
      {"img/card/frame_red.png", 0.03, 0.5, true, "the frame's band"},
      {"img/card/front_red.png", 0.5, 0.5, true, "an opaque face"},
      {"img/card/back_gold.png", 0.3, 0.8, true, "an opaque face"},
      {"img/ui/scoreBarBorder.png", 0.5, 0.5, false, "the track shows through the frame"},
      {"img/ui/scoreBarBorder.png", 0.08, 0.5, true, "the frame's outline"},
      {"img/ui/combo/bg_combo.png", 0.02, 0.5, true, "opaque at the screen's edge"},
      {"img/ui/combo/bg_combo.png", 0.99, 0.5, false, "faded out towards the middle"},
  };
  std::map<std::string, Pixels> drawn;
  for (const auto& c : cases) {
    // Looked up first, because draw() as an argument of emplace would run even for a picture
    // already kept. The clock has four cases but is drawn once.
    auto it = drawn.find(c.path);
    if (it == drawn.end()) it = drawn.emplace(c.path, draw(c.path)).first;
    // The limits leave a gap: an alpha of 100 fails whether the point should be drawn or clear, so
    // points have to lie away from soft edges.
    const int a = it->second.alpha(c.x, c.y);
    if (c.drawn) EXPECT_GE(a, 150) << c.path << " at " << c.x << ", " << c.y << ": " << c.why;
    else EXPECT_LE(a, 40) << c.path << " at " << c.x << ", " << c.y << ": " << c.why;
  }
  const Pixels rain = draw("img/particle/rain.png");
  EXPECT_GE(rain.w, 8 * rain.h) << "the particles turn x along the motion: a streak is long in x";

  // The round portrait's mask: white (shown) in a circle that fills it, black in its corners.
  const Pixels mask = draw("img/ui/marker/mask.png");
  // Red is tested because black and white can both be opaque, which alpha would not tell apart. In
  // a square mask, (0.5, 0.05) lies 0.45 from the centre, inside a circle of radius 0.5, while
  // (0.1, 0.1) lies about 0.57 away, outside it.
  EXPECT_EQ(mask.red(0.5, 0.5), 255);
  EXPECT_EQ(mask.red(0.5, 0.05), 255);
  EXPECT_EQ(mask.red(0.1, 0.1), 0);
}
