// The heap in use, as the memory checks and the memory log read it.
#pragma once

namespace morvane {

// Bytes in use: the sanitizer's own count in sanitizer builds (their allocator keeps its blocks out
// of mallinfo's sight), mallinfo's otherwise.
double heapBytesInUse();

}  // namespace morvane
