// The gameplay's sound effects, by resource path from the factory's list.
#pragma once

#include <string>

namespace Kel::GameSounds {

/// Plays the effect at `path` (nothing for an empty path) on the shared effect source.
void Play(const std::string& path, float pitch = 1.0f);
/// The same with a pitch drawn from 0.8 to 1.2, so repeats do not drone.
void PlayVaried(const std::string& path);

}  // namespace Kel::GameSounds
