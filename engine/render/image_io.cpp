/*
 * Turns PNG and JPEG files into cairo surfaces and writes surfaces back out. Decoding looks at the
 * first bytes, then hands JPEG data to libjpeg and PNG paths to cairo. Both libjpeg directions
 * share one error scheme: a fatal error jumps back to the setjmp point, which destroys the codec
 * object and reports failure.
 */
#include "engine/render/image_io.hpp"

#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace eng {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// libjpeg reports errors through a callback that must not return: we jump back to the caller.
struct JpegError {
  // Must stay the first member: libjpeg hands back a pointer to it, which jpegFail casts to the
  // whole struct.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void jpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void jpegQuiet(j_common_ptr, int) {}

// Reads the whole JPEG into `out` (RGB rows). Kept free of C++ objects with destructors between
// setjmp and longjmp.
bool readJpegRgb(std::FILE* f, std::vector<unsigned char>& out, int& w, int& h) {
  jpeg_decompress_struct info;
  JpegError err;
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpegFail;
  err.mgr.emit_message = jpegQuiet;
  // The direct call yields 0; a jump from jpegFail lands here with 1.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, f);
  jpeg_read_header(&info, TRUE);
  // Set after the header is read, which chooses a default, and before decompression starts, which
  // fixes the output format.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  w = static_cast<int>(info.output_width);
  h = static_cast<int>(info.output_height);
  // Checked before the allocation, so the buffer is at most 16384 x 16384 x 3 bytes, about 805
  // million.
  if (w <= 0 || h <= 0 || w > 16384 || h > 16384) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  out.resize(static_cast<std::size_t>(w) * h * 3);
  // Each read advances output_scanline, which both ends the loop and selects the next row.
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = out.data() + static_cast<std::size_t>(info.output_scanline) * w * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

Surface decodeJpeg(std::FILE* f) {
  std::vector<unsigned char> rgb;
  int w = 0, h = 0;
  if (!readJpegRgb(f, rgb, w, h)) return nullptr;
  Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h));
  // Cairo reports a failed creation through the status of a surface that is not null.
  if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  {
    PixelView px(s.get());
    for (int y = 0; y < h; ++y) {
      const unsigned char* src = rgb.data() + static_cast<std::size_t>(y) * w * 3;
      std::uint32_t* dst = px.row(y);
      // With full alpha, premultiplied and straight colour are equal: 255, 128, 0 becomes
      // 0xffff8000.
      for (int x = 0; x < w; ++x, src += 3)
        dst[x] = 0xff000000u | (std::uint32_t(src[0]) << 16) | (std::uint32_t(src[1]) << 8) | src[2];
    }
  }
  return s;
}

}  // namespace

Surface decodeImageFile(const std::string& path) {
  File f(std::fopen(path.c_str(), "rb"));
  if (!f) return nullptr;
  unsigned char magic[8] = {};
  const std::size_t n = std::fread(magic, 1, sizeof magic, f.get());
  if (n >= 3 && magic[0] == 0xff && magic[1] == 0xd8 && magic[2] == 0xff) {
    // The signature bytes were consumed above, and libjpeg needs the stream from its start.
    std::rewind(f.get());
    return decodeJpeg(f.get());
  }
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (n == 8 && std::memcmp(magic, kPng, 8) == 0) {
    // Cairo opens the path itself, so this handle is no longer needed.
    f.reset();
    Surface s(cairo_image_surface_create_from_png(path.c_str()));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    return s;
  }
  return nullptr;
}

bool writePng(cairo_surface_t* s, const std::string& path) {
  return cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

bool writeJpeg(cairo_surface_t* s, const std::string& path, int quality) {
  File f(std::fopen(path.c_str(), "wb"));
  if (!f) return false;
  PixelView px(s);
  const int w = px.width(), h = px.height();
  // Built before setjmp, so that an error jump skips no destructor and the buffer is freed on
  // either return.
  std::vector<unsigned char> row(static_cast<std::size_t>(w) * 3);
  jpeg_compress_struct info;
  JpegError err;
  info.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpegFail;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, f.get());
  info.image_width = static_cast<JDIMENSION>(w);
  info.image_height = static_cast<JDIMENSION>(h);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {  // JPEG has no alpha: flattened over white
      // Premultiplied colour needs only the uncovered share of white added: half-transparent black
      // gives 0 + 0.5, stored as 128.
      const auto c = px.premultiplied(x, y);
      for (int k = 0; k < 3; ++k)
        row[static_cast<std::size_t>(x) * 3 + k] =
            static_cast<unsigned char>((c[k] + (1.0f - c[3])) * 255.0f + 0.5f);
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&info, &r, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // Flushing while the file is still open lets a late write error reach the result, since the
  // closer ignores what fclose returns.
  return std::fflush(f.get()) == 0;
}

}  // namespace eng
