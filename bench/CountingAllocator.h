// Counts the process's heap allocations: linking CountingAllocator.cpp puts counting wrappers
// in front of the C library's allocator, so every allocation is seen (operator new, Bullet's
// aligned allocator, the libraries'), and a benchmark can read how many a stretch of frames made.
#pragma once

#include <cstdint>

namespace Bench {

/// Allocations since the process started.
int64_t Allocations();

}  // namespace Bench
