// Image headers: enough of PNG and JPEG to tell whether a file is an image and how large it is.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/io/files.hpp"

namespace eng::io {

namespace {

struct FileClose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileClose>;

std::uint32_t be32(const unsigned char* p) {
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
int be16(const unsigned char* p) { return p[0] << 8 | p[1]; }

// Signature, then the IHDR chunk first: length 13, type, width, height.
ImageInfo readPng(std::FILE* f) {
  unsigned char h[24];
  if (std::fread(h, 1, sizeof h, f) != sizeof h) return {};
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (!std::equal(sig, sig + 8, h) || be32(h + 8) != 13 || std::string((char*)h + 12, 4) != "IHDR")
    return {};
  const std::uint32_t w = be32(h + 16), ht = be32(h + 20);
  if (w == 0 || ht == 0 || w > 0x7fffffff || ht > 0x7fffffff) return {};
  return {true, static_cast<int>(w), static_cast<int>(ht)};
}

// Walks the marker segments after SOI up to the first start-of-frame, which holds the size.
ImageInfo readJpeg(std::FILE* f) {
  unsigned char soi[2];
  if (std::fread(soi, 1, 2, f) != 2 || soi[0] != 0xFF || soi[1] != 0xD8) return {};
  for (;;) {
    int c = std::fgetc(f);
    if (c != 0xFF) return {};
    do c = std::fgetc(f);
    while (c == 0xFF);  // fill bytes
    if (c == EOF || c == 0xD9 || c == 0xDA) return {};  // end of image or scan before any frame
    if (c == 0x01 || (c >= 0xD0 && c <= 0xD7)) continue;  // markers without a length
    unsigned char len[2];
    if (std::fread(len, 1, 2, f) != 2) return {};
    const int n = be16(len);
    if (n < 2) return {};
    const bool sof = c >= 0xC0 && c <= 0xCF && c != 0xC4 && c != 0xC8 && c != 0xCC;
    if (sof) {
      unsigned char s[5];
      if (n < 7 || std::fread(s, 1, 5, f) != 5) return {};
      const int h = be16(s + 1), w = be16(s + 3);
      if (w == 0 || h == 0) return {};
      return {true, w, h};
    }
    if (std::fseek(f, n - 2, SEEK_CUR) != 0) return {};
  }
}

}  // namespace

ImageInfo imageLoadable(const std::string& path) {
  File f(std::fopen(path.c_str(), "rb"));
  if (!f) return {};
  const int first = std::fgetc(f.get());
  std::rewind(f.get());
  if (first == 0x89) return readPng(f.get());
  if (first == 0xFF) return readJpeg(f.get());
  return {};
}

}  // namespace eng::io
