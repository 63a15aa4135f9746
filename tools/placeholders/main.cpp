// Writes placeholder art: for each entry of the table (path, size, optional mask shape) that the
// repository's res/ does not hold, a labelled PNG or JPEG file of that size in the output directory.
//
// usage: morvane_placeholders <table.json> <source res dir> <output dir>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/render/image_io.hpp"
#include "engine/render/placeholder.hpp"
#include "engine/render/text_layout.hpp"

namespace fs = std::filesystem;

namespace {

// A mask: white (shown) shape on black (hidden), with a black margin so nothing shows past it.
eng::Surface drawMask(const std::string& shape, int w, int h) {
  eng::Surface s = eng::makeSurface(w, h);
  eng::Cairo cr(cairo_create(s.get()));
  cairo_set_source_rgb(cr.get(), 0, 0, 0);
  cairo_paint(cr.get());
  cairo_set_source_rgb(cr.get(), 1, 1, 1);
  const double margin = 4;
  if (shape == "circle") {
    cairo_arc(cr.get(), w / 2.0, h / 2.0, std::min(w, h) / 2.0 - margin, 0, 2 * M_PI);
  } else if (shape == "band") {  // a soft horizontal band across the middle third
    cairo_pattern_t* p = cairo_pattern_create_linear(0, h / 3.0, 0, 2 * h / 3.0);
    cairo_pattern_add_color_stop_rgb(p, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgb(p, 0.5, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(p, 1, 0, 0, 0);
    cairo_set_source(cr.get(), p);
    cairo_pattern_destroy(p);
    cairo_rectangle(cr.get(), margin, h / 3.0, w - 2 * margin, h / 3.0);
  } else {
    cairo_rectangle(cr.get(), margin, margin, w - 2 * margin, h - 2 * margin);
  }
  cairo_fill(cr.get());
  return s;
}

bool writeEntry(eng::TextLayoutCache& text, const nlohmann::json& e, const fs::path& out) {
  const std::string path = e.value("path", "");
  const int w = e.value("w", 0), h = e.value("h", 0);
  if (path.empty() || path.find("..") != std::string::npos || w <= 0 || h <= 0 || w > 4096 ||
      h > 4096) {
    std::fprintf(stderr, "placeholders: bad entry %s\n", e.dump().c_str());
    return false;
  }
  const fs::path file = out / path;
  fs::create_directories(file.parent_path());
  eng::Surface s = e.contains("mask") ? drawMask(e.value("mask", "rect"), w, h)
                                      : eng::drawPlaceholder(text, file.filename().string(), w, h);
  const std::string ext = file.extension().string();
  const bool ok = (ext == ".jpg" || ext == ".jpeg") ? eng::writeJpeg(s.get(), file.string())
                                                     : eng::writePng(s.get(), file.string());
  if (!ok) std::fprintf(stderr, "placeholders: cannot write %s\n", file.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <table.json> <source res dir> <output dir>\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1]);
  const nlohmann::json table = nlohmann::json::parse(in, nullptr, false);
  if (table.is_discarded() || !table.contains("images") || !table["images"].is_array()) {
    std::fprintf(stderr, "placeholders: %s is not a placeholder table\n", argv[1]);
    return 1;
  }
  eng::TextLayoutCache text;
  bool ok = true;
  for (const auto& e : table["images"]) {
    if (!e.is_object()) continue;
    if (fs::exists(fs::path(argv[2]) / e.value("path", ""))) continue;  // real art wins
    ok = writeEntry(text, e, argv[3]) && ok;
  }
  return ok ? 0 : 1;
}
