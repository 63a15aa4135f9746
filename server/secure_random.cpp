/*
 * Fills buffers from OpenSSL's random source and shapes the bytes into hex text or an integer
 * within a range.
 */
#include "server/secure_random.hpp"

#include <openssl/rand.h>

#include <limits>
#include <stdexcept>
#include <vector>

namespace morvane::server {

namespace {

// Throws on any result but 1, so callers never use an unfilled buffer.
void fill(unsigned char* out, std::size_t n) {
  if (RAND_bytes(out, static_cast<int>(n)) != 1) throw std::runtime_error("[server] no random bytes");
}

}  // namespace

std::string randomHex(std::size_t bytes) {
  std::vector<unsigned char> raw(bytes);
  fill(raw.data(), raw.size());
  static const char* hex = "0123456789abcdef";
  std::string out;
  out.reserve(bytes * 2);
  for (unsigned char b : raw) {
    // High nibble first: byte 0x3f becomes "3f".
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

std::uint64_t randomBetween(std::uint64_t lo, std::uint64_t hi) {
  const std::uint64_t span = hi - lo + 1;
  // Reached for the full range 0 to 2^64-1, where the sum wraps to 0 and the modulo below would
  // divide by zero.
  if (span == 0) throw std::logic_error("randomBetween: empty span");
  // Values in the last, incomplete run of `span` are drawn again.
  const std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() - std::numeric_limits<std::uint64_t>::max() % span;
  for (;;) {
    std::uint64_t v = 0;
    fill(reinterpret_cast<unsigned char*>(&v), sizeof v);
    if (v < limit) return lo + v % span;
  }
}

}  // namespace morvane::server
