// Where Bullet's memory comes from. Bullet asks for and gives back small blocks as bodies cross
// the broadphase and contacts come and go; size-class pools keep given-back blocks for the next
// request, so a running world stops going to the heap once it has seen its busiest moment.
#pragma once

#include <cstddef>

namespace Platform::BulletMemory {

/// Points Bullet at the pools. Done once, before main, ahead of any Bullet object (a block
/// must be given back to the allocator it came from). Under AddressSanitizer Bullet keeps the
/// C library's allocator, so its blocks stay checked. True when the pools are in use.
bool Install();

/// A block of at least `size` bytes, aligned for any type, or nullptr when memory has run out.
void* Allocate(size_t size);
/// Gives back a block from Allocate; nullptr is ignored.
void Free(void* block);

}  // namespace Platform::BulletMemory
