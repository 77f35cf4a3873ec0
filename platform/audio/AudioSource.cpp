/*
 * Keeps the sounds of one component in step with its public fields. Each change goes through
 * Params, which works out volume and pan from Placement, and then to the shared mixer by voice id.
 * Sync does this on each Update and before state is read, and a refused Set is how the component
 * learns that a voice has ended.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "platform/audio/Audio.h"
#include "platform/prefab/ComponentRegistry.h"
#include "platform/render/Camera.h"
#include "platform/scene/Transform.h"

namespace Platform {

void RegisterAudioComponents() {
  ComponentRegistry::Register<AudioSource>("AudioSource");
}

std::pair<float, float> AudioSource::Placement() const {
  const float blend = std::isfinite(spatialBlend) ? std::clamp(spatialBlend, 0.0f, 1.0f) : 0.0f;
  const Camera* listener = blend > 0.0f ? Camera::main() : nullptr;
  if (listener == nullptr)
    return {1.0f, 0.0f};
  // The offset points from listener to source. With minDistance 1, maxDistance 11 and a distance
  // of 6, rolloff is (11 - 6) / 10 = 0.5; a blend of 0.5 then gives a gain of 1 + (0.5 - 1) * 0.5
  // = 0.75.
  const glm::vec3 offset = transform().position() - listener->transform().position();
  const float distance = glm::length(offset);
  const float near = std::max(0.0f, minDistance);
  const float far = std::max(near, maxDistance);
  float rolloff = 1.0f;
  // Testing `far` first keeps the division below from running when near and far are equal.
  if (distance >= far)
    rolloff = 0.0f;
  else if (distance > near)
    rolloff = (far - distance) / (far - near);
  // At almost no distance there is no direction to normalise, so the sound stays centred.
  const float side =
      distance > 1e-6f ? glm::dot(offset / distance, listener->transform().right()) : 0.0f;
  return {1.0f + (rolloff - 1.0f) * blend, std::clamp(side, -1.0f, 1.0f) * blend};
}

// Loop and paused keep their false defaults here; callers add them for the main voice, so
// one-shots neither loop nor pause.
VoiceParams AudioSource::Params(float scale) const {
  VoiceParams p;
  const auto [rolloff, pan] = Placement();
  p.volume = std::clamp(volume, 0.0f, 1.0f) * scale * rolloff;
  p.pan = pan;
  p.group = outputAudioMixerGroup;
  p.pitch = pitch;
  p.mute = mute;
  p.ignoreListenerVolume = ignoreListenerVolume;
  return p;
}

void AudioSource::Sync() {
  Mixer& mixer = Audio::mixer();
  if (voice_ != 0) {
    VoiceParams p = Params();
    p.loop = loop;
    p.paused = paused_;
    // The voice has ended, so the pause flag goes with it and cannot carry over to a later sound.
    if (!mixer.Set(voice_, p)) {
      voice_ = 0;
      paused_ = false;
    }
  }
  std::erase_if(oneShots_, [&](const OneShot& s) { return !mixer.Set(s.id, Params(s.scale)); });
}

void AudioSource::Play() {
  Mixer& mixer = Audio::mixer();
  mixer.Stop(voice_);
  paused_ = false;
  voice_ = 0;
  if (!clip) {
    Log::Warning("[Audio] " + gameObject().name() + ": Play with no clip");
    return;
  }
  VoiceParams p = Params();
  p.loop = loop;
  voice_ = mixer.Play(clip, p);
}

void AudioSource::Stop() {
  Mixer& mixer = Audio::mixer();
  mixer.Stop(voice_);
  voice_ = 0;
  paused_ = false;
  for (const OneShot& s : oneShots_)
    mixer.Stop(s.id);
  oneShots_.clear();
}

void AudioSource::Pause() {
  if (voice_ == 0)
    return;
  paused_ = true;
  Sync();
}

void AudioSource::UnPause() {
  paused_ = false;
  Sync();
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
  if (!oneShot) {
    Log::Warning("[Audio] " + gameObject().name() + ": PlayOneShot with no clip");
    return;
  }
  const float scale = std::max(0.0f, volumeScale);
  // Id 0 means the mixer started nothing, so there is nothing to track.
  if (const VoiceId id = Audio::mixer().Play(std::move(oneShot), Params(scale)); id != 0)
    oneShots_.push_back({id, scale});
}

bool AudioSource::isPlaying() {
  Sync();
  return (voice_ != 0 && !paused_) || !oneShots_.empty();
}

float AudioSource::time() {
  // Sync drops an ended voice first; the mixer then reports 0 for id 0.
  Sync();
  return static_cast<float>(Audio::mixer().Time(voice_));
}

void AudioSource::setTime(float seconds) {
  Audio::mixer().SetTime(voice_, seconds);
}

void AudioSource::OnEnable() {
  oneShots_.reserve(4);  // room for a few overlapping one-shots before play, not during it
  if (playOnAwake && clip)
    Play();
}

void AudioSource::OnDisable() {
  Stop();
}

void AudioSource::OnDestroy() {
  Stop();
}

void AudioSource::Update() {
  Sync();
}

}  // namespace Platform
