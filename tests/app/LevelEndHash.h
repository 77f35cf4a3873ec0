// The world's state hash for tests that pin play or compare two runs of it: the replays' own
// hash, so a pinned level and a kept replay agree on what "the same play" means.
#pragma once

#include <cstdint>
#include <string>

#include "app/replay/WorldHash.h"

namespace KelTest {

using LevelEnd = App::WorldState;

inline LevelEnd Take(Platform::World& world) {
  return App::HashWorld(world);
}

/// As a C++ literal, ready to paste into a pin.
inline std::string Hex(uint64_t value) {
  return App::HexHash(value) + "ull";
}

}  // namespace KelTest
