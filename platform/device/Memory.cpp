/*
 * Takes a snapshot of memory use: two figures are scanned out of /proc text files, and the other
 * two come from a single mallinfo2 call.
 */
#include "platform/device/Memory.h"

#include <malloc.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace Platform {
namespace {

/// A "Name:   1234 kB" line of a /proc status file, in bytes.
int64_t KilobytesField(const char* file, const std::string& name) {
  std::ifstream in(file);
  std::string key;
  int64_t value = 0;
  while (in >> key) {
    if (key == name) {
      in >> value;
      return value * 1024;
    }
    // Drops the rest of the line, so the next word read is a field name again.
    in.ignore(4096, '\n');
  }
  return 0;
}

}  // namespace

MemoryFigures Memory::Figures() {
  MemoryFigures figures;
  figures.systemMB = KilobytesField("/proc/meminfo", "MemTotal:") / (1024 * 1024);
  figures.reservedBytes = KilobytesField("/proc/self/status", "VmRSS:");
  const struct mallinfo2 info = mallinfo2();
  // Blocks the allocator maps directly are counted in hblkhd, not in uordblks, so the sum needs
  // both.
  figures.allocatedBytes = static_cast<int64_t>(info.uordblks + info.hblkhd);
  figures.unusedReservedBytes = static_cast<int64_t>(info.fordblks);
  return figures;
}

}  // namespace Platform
