// A hash of the world's state at the end of a frame: every rigid body's name, position and
// velocity, every racer's place, state and scores, the level's counters and the player's gems.
// Two runs that played the same end in the same hash; replays and the play pin compare it.
#pragma once

#include <cstdint>
#include <string>

namespace Platform {
class World;
}

namespace App {

struct WorldState {
  uint64_t hash = 0;
  int64_t frame = 0;
  size_t bodies = 0;
  /// What went into the hash, for a person reading a mismatch.
  std::string summary;
};

/// The state of `world` now (the frame count included).
WorldState HashWorld(Platform::World& world);

/// "0x" and 16 hex digits.
std::string HexHash(uint64_t hash);
/// The inverse of HexHash; false when `text` is not one.
bool ParseHexHash(const std::string& text, uint64_t& hash);

}  // namespace App
