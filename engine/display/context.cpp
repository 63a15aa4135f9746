/*
 * Gives each engine its own display context, made on first use as an engine service, and holds the
 * defaults it falls back on. Replacing the text measurer bumps the counters and damages
 * everything, while smaller changes are gathered as boxes in Damage. The default measurer computes
 * sizes from character counts without a font, and the default image reader takes sizes from PNG
 * and JPEG headers without decoding pixels.
 */
#include "engine/display/context.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>

#include "engine/core/engine.hpp"
#include "engine/text/utf8.hpp"

namespace eng {

namespace {

// Adapts the context to the T(Engine&) constructor that Engine::service() needs. The shared
// pointer lets a holder keep the context after the engine is gone.
struct DisplayContextSlot {
  explicit DisplayContextSlot(Engine&) {}
  std::shared_ptr<DisplayContext> ctx = std::make_shared<DisplayContext>();
};


}  // namespace

void Damage::add(const Bounds& b) {
  if (all) return;
  // A burst of changes (a scene built in one frame) collapses into one box rather than growing.
  if (areas.size() >= 256) {
    Bounds u = areas.front();
    for (const Bounds& a : areas) u.include(a);
    areas.assign(1, u);
  }
  areas.push_back(b);
}

// Returns null without a current engine, whereas the functions below go through engine() and throw
// then.
std::shared_ptr<DisplayContext> currentDisplayContext() {
  if (!hasEngine()) return nullptr;
  return engine().service<DisplayContextSlot>().ctx;
}

void setTextMeasurer(std::shared_ptr<const TextMeasurer> measurer) {
  auto& ctx = *engine().service<DisplayContextSlot>().ctx;
  // Null brings back the fake measurer, so the pointer is not left empty.
  ctx.measurer = measurer ? std::move(measurer) : std::make_shared<FakeTextMeasurer>();
  ++ctx.measurerGeneration;
  ++ctx.version;
  ctx.damage.all = true;  // every text may take another size
}

void setImageSizeReader(ImageSizeReader reader) {
  auto& ctx = *engine().service<DisplayContextSlot>().ctx;
  ctx.imageSize = reader ? std::move(reader) : ImageSizeReader(readImageHeaderSize);
}

std::uint64_t displayVersion() { return engine().service<DisplayContextSlot>().ctx->version; }
std::int64_t liveDisplayObjectCount() { return engine().service<DisplayContextSlot>().ctx->liveObjects; }

// ---------------------------------------------------------------- fake text metrics

Size FakeTextMeasurer::measure(const TextStyle& style) const {
  const double size = style.size;
  double widest = 0, line = 0;
  int lines = 1;
  for (const char32_t cp : utf8::codepoints(style.text)) {
    if (cp == U'\n') {
      widest = std::max(widest, line);
      line = 0;
      ++lines;
      continue;
    }
    const double w = (utf8::charWidth(cp) == 2 ? 1.0 : 0.55) * size;
    // The line > 0 test lets a character wider than the wrap width stand alone rather than leave
    // an empty line before it. At size 10 and wrap width 12, "abc" measures 5.5 a character,
    // breaks before "c" and gives 12 by 24.
    if (style.wrapWidth > 0 && line > 0 && line + w > style.wrapWidth + 1e-9) {
      widest = std::max(widest, line);
      line = 0;
      ++lines;
    }
    line += w;
  }
  widest = std::max(widest, line);
  return {style.wrapWidth > 0 ? style.wrapWidth : widest, lines * size * 1.2};
}

// ---------------------------------------------------------------- image headers

std::optional<Size> readImageHeaderSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::array<unsigned char, 24> head{};
  in.read(reinterpret_cast<char*>(head.data()), head.size());
  const auto got = in.gcount();
  auto be32 = [&](int o) {
    // Widened to unsigned before shifting, so a top byte of 0x80 or more does not reach an int's
    // sign bit.
    return (std::uint32_t(head[o]) << 24) | (std::uint32_t(head[o + 1]) << 16) | (std::uint32_t(head[o + 2]) << 8) |
           head[o + 3];
  };
  static constexpr unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (got >= 24 && std::equal(kPng, kPng + 8, head.begin())) {
    // The first chunk's width and height follow the 8-byte signature and 8 bytes of chunk length
    // and type.
    const auto w = be32(16), h = be32(20);
    if (w == 0 || h == 0 || w > 1u << 16 || h > 1u << 16) return std::nullopt;
    return Size{double(w), double(h)};
  }
  if (got < 4 || head[0] != 0xFF || head[1] != 0xD8) return std::nullopt;
  // JPEG: walk the segments to the first start-of-frame marker.
  in.clear();
  // A file shorter than 24 bytes has left the stream failed, and the seek works only after the
  // clear above.
  in.seekg(2);
  for (int guard = 0; guard < 4096; ++guard) {
    int c = in.get();
    while (c == 0xFF) c = in.get();  // fill bytes
    if (c == EOF) return std::nullopt;
    const int marker = c;
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    unsigned char len[2];
    if (!in.read(reinterpret_cast<char*>(len), 2)) return std::nullopt;
    const int length = (len[0] << 8) | len[1];
    // The length counts its own two bytes, so less than 2 is malformed, and the skip below moves
    // length - 2.
    if (length < 2) return std::nullopt;
    // The three markers left out lie in the same range but do not start a frame.
    const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (sof) {
      unsigned char f[5];
      if (!in.read(reinterpret_cast<char*>(f), 5)) return std::nullopt;
      // f[0] is the sample precision; height comes before width, so f[1] = 0x01 and f[2] = 0xE0
      // mean 480 rows.
      const int h = (f[1] << 8) | f[2], w = (f[3] << 8) | f[4];
      if (w == 0 || h == 0) return std::nullopt;
      return Size{double(w), double(h)};
    }
    in.seekg(length - 2, std::ios::cur);
  }
  return std::nullopt;
}

}  // namespace eng
