// Counts the process's heap allocations: linking CountingAllocator.cpp puts counting wrappers
// in front of the C library's allocator, so every allocation is seen (operator new, Bullet's
// aligned allocator, the libraries'), and a benchmark can read how many a stretch of frames made.
#pragma once

#include <cstdint>

namespace Bench {

/// Allocations since the process started.
int64_t Allocations();

/// While on, each allocation's call stack is tallied (for finding what allocates in frames that
/// should not). Costs a stack walk per allocation; off unless a benchmark asks for it.
void TraceAllocations(bool on);
/// Ends a traced frame: its call stacks join the tally, or with `keep` false are dropped.
void EndTracedFrame(bool keep);
/// The most frequent call stacks seen while tracing, as return addresses for addr2line.
void PrintAllocationSites(int top);

/// Who asked for the memory: the first caller outside the C and C++ runtime libraries is our
/// executable, the GL driver (Mesa's libraries) or another library (SDL, fontconfig …).
enum class Origin { Ours, Driver, Other };
/// While on, every allocation's origin is counted (a short stack walk each).
void CountOrigins(bool on);
/// Allocations counted for `origin` since the process started.
int64_t Allocations(Origin origin);

}  // namespace Bench
