// Memory figures for the debug console: the machine's memory and what this process holds,
// read from the kernel and the C library's allocator.
#pragma once

#include <cstdint>

namespace Platform {

struct MemoryFigures {
  /// The machine's memory.
  int64_t systemMB = 0;
  /// Bytes the allocator has handed out and not taken back.
  int64_t allocatedBytes = 0;
  /// Bytes of memory the process holds (its resident set).
  int64_t reservedBytes = 0;
  /// Bytes the allocator holds that are free for its next requests.
  int64_t unusedReservedBytes = 0;
};

class Memory {
 public:
  /// The figures now; a figure that cannot be read is 0.
  static MemoryFigures Figures();
};

}  // namespace Platform
