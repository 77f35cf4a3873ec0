/*
 * Swaps music tracks by running two routines on the given component: one lowers the old source and
 * schedules its removal, the other raises a new source from silence. Only the fade-in's handle is
 * kept, since the next change has to stop it.
 */
#include "framework/audio/MusicFade.h"

#include <algorithm>

#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace Corvix::Audio {

Platform::AudioSource& MusicFade::CrossFade(Platform::Component& runner,
                                            Platform::GameObject& object, const Track& track,
                                            float fadeInTime, float fadeOutTime) {
  if (current_) {
    // The old track's fade-in stops here, or the two fades would fight over its volume.
    runner.StopCoroutine(fadeIn_);
    runner.StartCoroutine(FadeOut(current_, fadeOutTime));
  }
  auto& source = object.AddComponent<Platform::AudioSource>();
  // Music is not muted with the sound effects.
  source.ignoreListenerVolume = true;
  source.playOnAwake = false;
  source.outputAudioMixerGroup = track.group;
  source.spatialBlend = track.spatialBlend;
  source.clip = track.clip;
  source.pitch = track.pitch;
  source.loop = track.loop;
  source.volume = 0.0f;
  source.Play();
  current_ = Platform::Ref<Platform::AudioSource>(&source);
  // The routine holds a Ref rather than the bare pointer, so it can end by itself once the source
  // is gone.
  fadeIn_ = runner.StartCoroutine(FadeIn(current_, track.volume, fadeInTime));
  return source;
}

Platform::Task<> MusicFade::FadeIn(Platform::Ref<Platform::AudioSource> source, float target,
                                   float seconds) {
  for (;;) {
    co_await Platform::WaitForEndOfFrame();
    if (!source || source->volume >= target)
      co_return;
    // The step is a share of full volume, not of the target: a target of 0.5 over 2 seconds is
    // reached after about 1 second. Zero seconds jumps to the target in one step.
    const float step = seconds > 0.0f ? Platform::Time::deltaTime() / seconds : 1.0f;
    source->volume = std::min(target, source->volume + step);
  }
}

Platform::Task<> MusicFade::FadeOut(Platform::Ref<Platform::AudioSource> source, float seconds) {
  const float fade = std::max(0.0f, seconds);
  // Removal is scheduled before the loop and does not depend on it: a 1 second fade removes the
  // source after 1.2 seconds, even if silence came sooner.
  Platform::Destroy(source.get(), fade + kRemoveDelay);
  for (;;) {
    co_await Platform::WaitForEndOfFrame();
    if (!source || source->volume <= 0.0f)
      co_return;
    const float step = fade > 0.0f ? Platform::Time::deltaTime() / fade : 1.0f;
    source->volume = std::max(0.0f, source->volume - step);
  }
}

}  // namespace Corvix::Audio
