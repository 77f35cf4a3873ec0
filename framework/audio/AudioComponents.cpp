/*
 * Plays audio profiles on the source of the component's own object. PlaySound turns a profile into
 * source settings and either starts the clip or layers it as a one-shot, while PlayMusic overrides
 * PlayCustom to hand the same values to a MusicFade. Both keep the source in use in source_, so
 * the inherited Start, Play and Stop work for music too.
 */
#include "framework/audio/AudioComponents.h"

#include "framework/audio/AudioPlayer.h"
#include "platform/log/Log.h"
#include "platform/scene/GameObject.h"

namespace Corvix::Audio {
namespace {

// A channel without a mixer group gives id 0.
Platform::GroupId GroupOf(AudioChannel channel) {
  const Platform::AudioMixerGroup* group = AudioPlayer::GetMixer(channel);
  return group != nullptr ? group->id : 0;
}

}  // namespace

// The reference is cached, and the lookup runs again if it becomes empty. Only a source added here
// has playOnAwake turned off; one already on the object keeps its own setting.
Platform::AudioSource& PlaySound::audioSource() {
  if (!source_) {
    Platform::AudioSource* own = gameObject().GetComponent<Platform::AudioSource>();
    if (own == nullptr) {
      own = &gameObject().AddComponent<Platform::AudioSource>();
      own->playOnAwake = false;
    }
    source_ = own;
  }
  return *source_;
}

// A missing profile is passed over silently here, whereas Play() logs it.
void PlaySound::Start() {
  if (playOnStart && audioPlayerProfile)
    PlayCustom(audioPlayerProfile.get());
}

void PlaySound::Play() {
  PlayCustom(audioPlayerProfile.get());
}

void PlaySound::Stop() {
  audioSource().Stop();
}

bool PlaySound::Check(const AudioPlayerProfile* profile) const {
  if (profile == nullptr)
    Platform::Log::Error("[Audio] " + gameObject().name() +
                         ": PlayMusic: Audio Player Profile is null!");
  return profile != nullptr;
}

void PlaySound::PlayCustom(const AudioPlayerProfile* profile) {
  if (!Check(profile))
    return;
  Platform::AudioSource& source = audioSource();
  source.spatialBlend = is3D ? 1.0f : 0.0f;
  source.outputAudioMixerGroup = GroupOf(profile->channel);
  source.pitch = profile->DrawPitch();
  source.volume = profile->DrawVolume();
  source.loop = profile->isLoop;
  // A one-shot leaves the source's clip in place, so the sound already playing is not cut off.
  if (source.isPlaying()) {
    source.PlayOneShot(profile->clip);
  } else {
    source.clip = profile->clip;
    source.Play();
  }
}

void PlayMusic::PlayCustom(const AudioPlayerProfile* profile) {
  if (!Check(profile))
    return;
  // A source may have been cached by audioSource() before any music was faded in. The fade adopts
  // it so that it takes part in the cross-fade.
  if (!fade_.current() && source_)
    fade_.Adopt(source_);
  MusicFade::Track track;
  track.clip = profile->clip;
  track.pitch = profile->DrawPitch();
  track.volume = profile->DrawVolume();
  track.loop = profile->isLoop;
  track.group = GroupOf(profile->channel);
  track.spatialBlend = is3D ? 1.0f : 0.0f;
  // Keeping the new source here makes a later Stop() act on the current track.
  source_ = &fade_.CrossFade(*this, gameObject(), track, fadeInTime, fadeOutTime);
}

void AudioTransition::TransitionTo(std::string_view snapshot) const {
  AudioPlayer::TransitionTo(snapshot, timeToReach);
}

void AudioTransition::TransitionToImmediate(std::string_view snapshot) const {
  AudioPlayer::TransitionTo(snapshot, 0.0f);
}

}  // namespace Corvix::Audio
