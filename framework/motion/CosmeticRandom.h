// Random start phases for widgets that only decorate (a shake's wave offset, a colour's start
// time). They come from the widget's own id rather than the engine's random source, so putting a
// shaking button on a screen leaves every draw of the game's play as it was.
#pragma once

#include <cstdint>

namespace Corvix {

/// A number in [0, top) that differs from widget to widget and from run to run only when the
/// objects are made in another order.
inline float CosmeticRandom(uint64_t id, float top) {
  // SplitMix64's finaliser: neighbouring ids give unrelated numbers.
  uint64_t z = id + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  const auto f =
      static_cast<float>(static_cast<double>(z >> 11) * 0x1.0p-53 * static_cast<double>(top));
  return f < top ? f : 0.0f;  // rounding to float may reach the top
}

}  // namespace Corvix
