#include "platform/physics/BulletMemory.h"

#include <bullet/LinearMath/btAlignedAllocator.h>

#include <memory>
#include <memory_resource>
#include <new>

namespace Platform::BulletMemory {
namespace {

using Pool = std::pmr::synchronized_pool_resource;

// Blocks up to this size are pooled; larger ones (long arrays) go to the heap each time.
constexpr size_t kLargestPooled = 4096;

Pool& Blocks() {
  // Never destroyed: Bullet objects held until exit may be given back after statics are gone.
  alignas(Pool) static std::byte storage[sizeof(Pool)];
  static Pool* const pool = std::construct_at(reinterpret_cast<Pool*>(storage),
                                              std::pmr::pool_options{0, kLargestPooled});
  return *pool;
}

// In front of each block: its size, which the pool needs back. Its alignment keeps the block
// aligned as the C library's would be.
struct alignas(alignof(std::max_align_t)) Header {
  size_t size;
};

}  // namespace

void* Allocate(size_t size) {
  const size_t total = size + sizeof(Header);
  void* raw = nullptr;
  try {
    raw = Blocks().allocate(total, alignof(Header));
  } catch (const std::bad_alloc&) {
    return nullptr;  // as malloc would; Bullet checks
  }
  Header* header = std::construct_at(static_cast<Header*>(raw), Header{total});
  return header + 1;
}

void Free(void* block) {
  if (block == nullptr)
    return;
  Header* header = static_cast<Header*>(block) - 1;
  Blocks().deallocate(header, header->size, alignof(Header));
}

bool Install() {
#if defined(__SANITIZE_ADDRESS__)
  return false;
#else
  static const bool installed = [] {
    btAlignedAllocSetCustom(Allocate, Free);
    return true;
  }();
  return installed;
#endif
}

}  // namespace Platform::BulletMemory
