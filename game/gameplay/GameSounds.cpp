/*
 * Loads a clip by resource path and passes it to the audio manager with a pitch; an empty path
 * plays nothing.
 */
#include "game/gameplay/GameSounds.h"

#include "framework/audio/AudioManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/random/Random.h"
#include "platform/resources/Resources.h"

namespace Kel::GameSounds {

void Play(const std::string& path, float pitch) {
  if (path.empty())
    return;
  Corvix::AudioManager::PlaySound(Platform::Resources::Load<Platform::AudioClip>(path), pitch);
}

// Each call draws its own pitch, so repeated hits differ slightly.
void PlayVaried(const std::string& path) {
  Play(path, Platform::Random::Range(0.8f, 1.2f));
}

}  // namespace Kel::GameSounds
