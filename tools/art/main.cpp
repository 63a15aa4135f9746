// The art generator.
//
//   morvane_art list <source root> <list.json>
//       writes the resource list made from tools/art/names.json, the data sets and the code.
//   morvane_art build <list.json> <source res dir> <output dir> [contact sheet.png]
//       draws every picture and synthesises every sound of the list into the output directory
//       (a file that the source res dir holds is left to it), and writes the contact sheet. The
//       picture table pictures.json beside the list says what the data rows' pictures show.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <thread>

#include "engine/render/image_io.hpp"
#include "tools/art/draw.hpp"
#include "tools/art/resource_list.hpp"
#include "tools/art/sound.hpp"

namespace fs = std::filesystem;

namespace {

bool safePath(const std::string& p) {
  return !p.empty() && p[0] != '/' && p.find("..") == std::string::npos;
}

bool isSound(const art::Resource& r) { return r.kind == "sound" || r.kind == "music"; }

bool writeOne(const art::Resource& r, const art::PictureTable& table, const fs::path& out) {
  const fs::path file = out / r.path;
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (isSound(r)) {
    const std::string name = file.stem().string();
    const auto bytes = art::encodeWav(r.kind == "music" ? art::synthMusic(name) : art::synthEffect(name));
    std::ofstream f(file, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(f);
  }
  if (r.w <= 0 || r.h <= 0 || r.w > 4096 || r.h > 4096) return false;
  eng::Surface s = art::drawResource(r, table);
  const std::string ext = file.extension().string();
  return ext == ".jpg" ? eng::writeJpeg(s.get(), file.string()) : eng::writePng(s.get(), file.string());
}

// The pictures `pick` takes, each in a cell of a grid over a checkerboard, its path under it: scaled
// down to fit a cell of `cell` pixels, or (cell 0) at their own size in cells of the largest one.
template <class Pick>
bool contactSheet(const std::vector<art::Resource>& list, const fs::path& dir, const fs::path& file, int cell,
                  int cols, Pick pick) {
  std::vector<const art::Resource*> pics;
  int cw = cell, ch = cell;
  for (const auto& r : list)
    if (!isSound(r) && pick(r)) {
      pics.push_back(&r);
      if (!cell) cw = std::max(cw, r.w + 8), ch = std::max(ch, r.h + 8);
    }
  if (pics.empty()) return true;
  const int label = 22, inner = std::max(cw, ch) - 8;
  cols = std::min<int>(cols, int(pics.size()));
  const int rows = int((pics.size() + cols - 1) / cols);
  eng::Surface sheet = eng::makeSurface(cols * cw, rows * (ch + label));
  eng::Cairo cr(cairo_create(sheet.get()));
  cairo_set_source_rgb(cr.get(), 0.2, 0.21, 0.25);
  cairo_paint(cr.get());
  cairo_select_font_face(cr.get(), "sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr.get(), cell ? 8 : 11);
  for (std::size_t i = 0; i < pics.size(); ++i) {
    const double x = double(i % cols) * cw, y = double(i / cols) * (ch + label);
    const int squares = 8;  // checkerboard shows transparency
    const double sw = (cw - 8) / double(squares), sh = (ch - 8) / double(squares);
    for (int cy = 0; cy < squares; ++cy)
      for (int cx = 0; cx < squares; ++cx) {
        const double g = (cx + cy) % 2 ? 0.55 : 0.7;
        cairo_set_source_rgb(cr.get(), g, g, g);
        cairo_rectangle(cr.get(), x + 4 + cx * sw, y + 4 + cy * sh, sw, sh);
        cairo_fill(cr.get());
      }
    eng::Surface img = eng::decodeImageFile((dir / pics[i]->path).string());
    if (img) {
      const double w = cairo_image_surface_get_width(img.get()), h = cairo_image_surface_get_height(img.get());
      const double k = cell ? std::min(1.0, inner / std::max(w, h)) : 1.0;
      cairo_save(cr.get());
      cairo_translate(cr.get(), x + (cw - w * k) / 2, y + (ch - h * k) / 2);
      cairo_scale(cr.get(), k, k);
      cairo_set_source_surface(cr.get(), img.get(), 0, 0);
      cairo_paint(cr.get());
      cairo_restore(cr.get());
    }
    std::string p = pics[i]->path.substr(4);  // without "img/"
    if (cell && p.size() > 28) p = p.substr(0, 13) + "…" + p.substr(p.size() - 13);
    cairo_text_extents_t e;  // a label keeps to its cell: its middle gives way
    for (cairo_text_extents(cr.get(), p.c_str(), &e); e.x_advance > cw - 6 && p.size() > 8;
         cairo_text_extents(cr.get(), p.c_str(), &e))
      p = p.substr(0, p.size() / 2 - 2) + ".." + p.substr(p.size() / 2 + 2);
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_move_to(cr.get(), x + 4, y + ch + (cell ? 8 : 14));
    cairo_show_text(cr.get(), p.c_str());
  }
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  return eng::writePng(sheet.get(), file.string());
}

// The contact sheet of every picture, and beside it one page each of the avatars' portraits, the
// collection items and the city banners at their own size.
bool contactSheets(const std::vector<art::Resource>& list, const fs::path& dir, const fs::path& sheet) {
  const auto under = [](const char* d, const char* tail) {
    return [=](const art::Resource& r) { return r.path.starts_with(d) && r.path.ends_with(tail); };
  };
  const fs::path pages = sheet.parent_path();
  return contactSheet(list, dir, sheet, 120, 16, [](const art::Resource&) { return true; }) &&
         contactSheet(list, dir, pages / "art-avatars.png", 0, 12, under("img/avatar/", "/p.png")) &&
         contactSheet(list, dir, pages / "art-collection.png", 0, 16, under("img/collection/", ".png")) &&
         contactSheet(list, dir, pages / "art-cities.png", 0, 3, under("img/stage/", "/b.jpg"));
}

int build(const fs::path& listFile, const fs::path& resSrc, const fs::path& out, const char* sheet) {
  const auto list = art::readResourceList(listFile);
  if (!list) {
    std::fprintf(stderr, "art: %s is not a resource list\n", listFile.c_str());
    return 1;
  }
  // The picture table lies beside the list.
  const art::PictureTable table = art::PictureTable::load(listFile.parent_path() / "pictures.json");
  std::vector<const art::Resource*> todo;
  for (const auto& r : *list) {
    if (!safePath(r.path)) {
      std::fprintf(stderr, "art: bad path %s\n", r.path.c_str());
      return 1;
    }
    if (!fs::exists(resSrc / r.path)) todo.push_back(&r);  // real art wins
  }
  std::atomic<std::size_t> next{0};
  std::atomic<bool> ok{true};
  auto work = [&] {
    for (std::size_t i; (i = next++) < todo.size();)
      if (!writeOne(*todo[i], table, out)) {
        std::fprintf(stderr, "art: cannot write %s\n", todo[i]->path.c_str());
        ok = false;
      }
  };
  std::vector<std::thread> pool;
  const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  for (unsigned i = 0; i < n; ++i) pool.emplace_back(work);
  for (auto& t : pool) t.join();
  if (sheet && !contactSheets(*list, out, sheet)) ok = false;
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  try {
    if (mode == "list" && argc == 4) {
      std::ofstream(argv[3]) << art::writeResourceList(art::collectResources(argv[2]));
      return 0;
    }
    if (mode == "build" && (argc == 5 || argc == 6)) return build(argv[2], argv[3], argv[4], argc == 6 ? argv[5] : nullptr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "art: %s\n", e.what());
    return 1;
  }
  std::fprintf(stderr,
               "usage: %s list <source root> <list.json>\n"
               "       %s build <list.json> <source res dir> <output dir> [contact sheet.png]\n",
               argv[0], argv[0]);
  return 2;
}
