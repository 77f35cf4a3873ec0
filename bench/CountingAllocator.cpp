/*
 * Puts wrappers in front of the C allocator that bump a counter and then hand the request to
 * glibc. Two optional modes hang off that counter: one tallies call stacks, the other sorts
 * allocations by who asked. Stacks gather first in a small per-frame table, which EndTracedFrame
 * merges into the lasting one or throws away; only the lasting one is printed. The counting runs
 * inside malloc, so the tables are static and a thread-local flag stops the stack walk from
 * re-entering itself.
 */
#include "CountingAllocator.h"

#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

// glibc's own entry points, which the wrappers below forward to.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);
extern char __executable_start;  // from the linker: where the executable is loaded
// Only the addresses of these two symbols are used: code from the first up to, but not including,
// etext is the executable's own.
extern char etext;
}

namespace {

std::atomic<int64_t> g_allocations{0};

// The tally of call stacks: a fixed open-addressed table, since the tracer must not allocate.
constexpr int kDepth = 14;
constexpr size_t kSites = 8192;
// A zero count marks a free slot; frames run from the innermost caller outward.
struct Site {
  uint64_t hash = 0;
  int64_t count = 0;
  int depth = 0;
  std::array<void*, kDepth> frames{};
};
std::array<Site, kSites>* g_sites = nullptr;
std::atomic<bool> g_tracing{false};
// Set while this thread walks a stack. An allocation made by the walk itself would otherwise
// recurse; it still raises g_allocations but enters neither tally.
thread_local bool t_inside = false;

/// Adds `count` to the site of `hash` in `table`, making it from `frames` when it is new.
void Add(Site* table, size_t size, uint64_t hash, int depth, void* const* frames, int64_t count) {
  // Linear probing from hash % size: in the 1024-slot table, slot 1023 is followed by slot 0.
  // Stacks are told apart by hash alone, and once other stacks hold every slot a new one is
  // dropped without notice.
  for (size_t probe = 0; probe < size; ++probe) {
    Site& site = table[(hash + probe) % size];
    if (site.count == 0) {
      site.hash = hash;
      site.depth = std::max(depth, 0);
      std::copy_n(frames, site.depth, site.frames.begin());
    }
    if (site.hash == hash) {
      site.count += count;
      return;
    }
  }
}

// The sites of the frame under way; kept or dropped when it ends.
constexpr size_t kFrameSites = 1024;
std::array<Site, kFrameSites>* g_frameSites = nullptr;

void Trace() {
  if (t_inside || g_sites == nullptr)
    return;
  t_inside = true;
  std::array<void*, kDepth + 2> frames{};
  // Dropping the two innermost frames leaves at most 16 - 2 = 14, exactly what a Site holds. A
  // walk that returns 1 gives -1: the hash loop is skipped and Add stores depth 0.
  const int depth = backtrace(frames.data(), static_cast<int>(frames.size())) - 2;
  uint64_t hash = 1469598103934665603ull;
  for (int i = 0; i < depth; ++i)
    hash =
        (hash ^ reinterpret_cast<uintptr_t>(frames[static_cast<size_t>(i) + 2])) * 1099511628211ull;
  Add(g_frameSites->data(), kFrameSites, hash, depth, frames.data() + 2, 1);
  t_inside = false;
}

std::atomic<bool> g_counting{false};
std::array<std::atomic<int64_t>, 3> g_origins{};

bool Named(const char* path, const char* part) {
  return path != nullptr && std::strstr(path, part) != nullptr;
}

Bench::Origin Classify(const void* at) {
  if (static_cast<const char*>(at) >= &__executable_start && static_cast<const char*>(at) < &etext)
    return Bench::Origin::Ours;
  Dl_info info{};
  if (dladdr(at, &info) == 0)
    return Bench::Origin::Other;
  const char* file = info.dli_fname;
  for (const char* driver : {"dri", "gallium", "mesa", "libGL", "libEGL", "glapi", "LLVM", "libgbm",
                             "libdrm", "libxcb", "libX11", "libwayland"}) {
    if (Named(file, driver))
      return Bench::Origin::Driver;
  }
  return Bench::Origin::Other;
}

// The origin of the allocation under way: its first caller outside the runtime libraries.
void CountOrigin() {
  if (t_inside)
    return;
  t_inside = true;
  std::array<void*, 16> frames{};
  const int depth = backtrace(frames.data(), static_cast<int>(frames.size()));
  Bench::Origin origin = Bench::Origin::Other;
  // Frames in libstdc++, libc or libgcc are skipped, so an operator new called by the game counts
  // for the game. If every frame walked is runtime code, the origin stays Other.
  for (int i = 2; i < depth; ++i) {  // past this function and the wrapper
    const void* at = frames[static_cast<size_t>(i)];
    Dl_info info{};
    const bool runtime = !(static_cast<const char*>(at) >= &__executable_start &&
                           static_cast<const char*>(at) < &etext) &&
                         dladdr(at, &info) != 0 &&
                         (Named(info.dli_fname, "libstdc++") || Named(info.dli_fname, "libc.so") ||
                          Named(info.dli_fname, "libgcc"));
    if (!runtime) {
      origin = Classify(at);
      break;
    }
  }
  g_origins[static_cast<size_t>(origin)].fetch_add(1, std::memory_order_relaxed);
  t_inside = false;
}

void Count() {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (g_tracing.load(std::memory_order_relaxed))
    Trace();
  if (g_counting.load(std::memory_order_relaxed))
    CountOrigin();
}

}  // namespace

namespace Bench {

int64_t Allocations() {
  return g_allocations.load(std::memory_order_relaxed);
}

void CountOrigins(bool on) {
  if (on) {
    std::array<void*, 4> warm{};
    t_inside = true;
    backtrace(warm.data(), 4);  // loads the unwinder, which allocates, before counting starts
    t_inside = false;
  }
  g_counting.store(on, std::memory_order_relaxed);
}

// Grows only while CountOrigins is on and is never reset, so a stretch of frames is measured as
// the difference of two readings.
int64_t Allocations(Origin origin) {
  return g_origins[static_cast<size_t>(origin)].load(std::memory_order_relaxed);
}

void TraceAllocations(bool on) {
  if (on && g_sites == nullptr) {
    static std::array<Site, kSites> sites;
    std::array<void*, 4> warm{};
    t_inside = true;
    backtrace(warm.data(), 4);  // loads the unwinder, which allocates, before tracing starts
    t_inside = false;
    static std::array<Site, kFrameSites> frameSites;
    g_frameSites = &frameSites;
    // Set last, since Trace takes a non-null g_sites to mean that g_frameSites is set too.
    g_sites = &sites;
  }
  g_tracing.store(on, std::memory_order_relaxed);
}

// Needed after each traced frame: until it runs, new stacks sit in the 1024-slot table, which can
// fill up, and PrintAllocationSites does not see them.
void EndTracedFrame(bool keep) {
  if (g_frameSites == nullptr)
    return;
  for (Site& site : *g_frameSites) {
    if (site.count > 0 && keep)
      Add(g_sites->data(), kSites, site.hash, site.depth, site.frames.data(), site.count);
    // Cleared whether kept or not, so the next frame starts with an empty table.
    site = Site{};
  }
}

void PrintAllocationSites(int top) {
  if (g_sites == nullptr)
    return;
  std::array<const Site*, kSites> order{};
  size_t used = 0;
  for (const Site& site : *g_sites) {
    if (site.count > 0)
      order[used++] = &site;
  }
  std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(used),
            [](const Site* a, const Site* b) { return a->count > b->count; });
  for (size_t i = 0; i < used && i < static_cast<size_t>(top); ++i) {
    std::printf("allocations %lld:", static_cast<long long>(order[i]->count));
    for (int f = 0; f < order[i]->depth; ++f) {
      const auto* at = static_cast<const char*>(order[i]->frames[static_cast<size_t>(f)]);
      // Addresses in the executable print as offsets from where it is loaded: with a load address
      // of 0x5000, a caller at 0x5120 prints as 0x120.
      if (at >= &__executable_start && at < &etext) {
        std::printf(" 0x%zx", static_cast<size_t>(at - &__executable_start));  // for addr2line
      } else if (Dl_info info{}; dladdr(at, &info) != 0 && info.dli_sname != nullptr) {
        std::printf(" %s+0x%zx", info.dli_sname,
                    static_cast<size_t>(at - static_cast<const char*>(info.dli_saddr)));
      } else {
        std::printf(" lib:%p", static_cast<const void*>(at));
      }
    }
    std::printf("\n");
  }
}

}  // namespace Bench

extern "C" {

void* malloc(size_t size) noexcept {
  Count();
  return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) noexcept {
  Count();
  return __libc_calloc(count, size);
}

void* realloc(void* p, size_t size) noexcept {
  Count();
  return __libc_realloc(p, size);
}

void* memalign(size_t alignment, size_t size) noexcept {
  Count();
  return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) noexcept {
  Count();
  return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) noexcept {
  Count();
  // With 8-byte pointers, 4 fails the first test, while 24 passes it and fails the second, as 24 &
  // 23 is 16. The call has already been counted, and *out is left alone on failure.
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
    return EINVAL;
  void* p = __libc_memalign(alignment, size);
  if (p == nullptr)
    return ENOMEM;
  *out = p;
  return 0;
}

// Not counted: the figures are requests made, not blocks still held.
void free(void* p) noexcept {
  __libc_free(p);
}

}  // extern "C"
