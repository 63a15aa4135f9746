// The system's random source (OpenSSL) for every id or code that grants access: device ids, invite
// codes, room ids. Seeded generators stay for what must repeat (question draws, replays).
#pragma once

#include <cstdint>
#include <string>

namespace morvane::server {

// `bytes` random bytes as lower-case hex. Throws std::runtime_error when the source fails.
std::string randomHex(std::size_t bytes);
// A number in [lo, hi], without bias.
std::uint64_t randomBetween(std::uint64_t lo, std::uint64_t hi);

}  // namespace morvane::server
