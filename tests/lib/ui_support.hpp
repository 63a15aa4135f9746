// A runtime for widget tests: the scene manager with one shown scene "src.t.ui", the resource
// cache on fresh resource roots with a few small pictures, and the widget kit loaded.
#pragma once

#include <cairo.h>

#include <string>

#include "engine/render/image_io.hpp"
#include "lib/_R.hpp"
#include "lib/ui/kit.hpp"
#include "tests/harness/temp_roots.hpp"
#include "tests/lib/storyboard_support.hpp"

namespace morvane::testing {

struct UiRuntime {
  StoryboardRuntime sb;
  TempRoots roots;
  ResourceCache& r;
  ScenePtr scene;

  // Fresh resource roots by default; the shipped ones give the real fonts and art.
  explicit UiRuntime(TempRoots::Resources resources = TempRoots::Resources::Fresh) : roots(resources), r(loadR()) {
    loadUiKit();
    if (resources == TempRoots::Resources::Fresh) {
      png(roots.resources() + "/a.png", 24, 8);
      png(roots.resources() + "/b.png", 10, 10);
    }
    png(roots.documents() + "/d.png", 12, 6);
    sb.scene("ui");
    sb.board.gotoScene("t.ui");
    sb.settle();
    scene = sb.board.getScene("t.ui");
    sb.board.activeScene = scene;
  }
  // A picture of w × h pixels in one colour.
  static void png(const std::string& path, int w, int h, double r = 0.2, double g = 0.6, double b = 0.9) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
    cairo_destroy(cr);
    eng::writePng(s, path);
    cairo_surface_destroy(s);
  }
  int textureCount(const std::string& path, const std::string& dir = "res") const {
    auto d = r.texture.find(dir);
    if (d == r.texture.end()) return 0;
    auto e = d->second.find(path);
    return e == d->second.end() ? 0 : e->second.count;
  }
};

}  // namespace morvane::testing
