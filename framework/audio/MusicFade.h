// Music that changes by cross-fading: the track playing fades out and its source is removed a
// little after the fade should have ended, while a new source next to it fades in. Shared by the
// player's music channel and the music component; the fades are routines of the component given,
// on game time, and die with it.
#pragma once

#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/object/Ref.h"
#include "platform/routines/Task.h"
#include "platform/scene/Component.h"

namespace Corvix::Audio {

class MusicFade {
 public:
  /// How long a faded-out source stays after its fade should have ended.
  static constexpr float kRemoveDelay = 0.2f;

  struct Track {
    std::shared_ptr<const Platform::AudioClip> clip;
    float pitch = 1.0f;
    /// The volume the fade-in reaches.
    float volume = 1.0f;
    bool loop = false;
    Platform::GroupId group = 0;
    float spatialBlend = 0.0f;
  };

  /// Fades out the current source (if any) over `fadeOutTime`, removing it `kRemoveDelay`
  /// after that, and starts `track` on a new source of `object` at volume 0, fading in over
  /// `fadeInTime`; the new source becomes the current one.
  Platform::AudioSource& CrossFade(Platform::Component& runner, Platform::GameObject& object,
                                   const Track& track, float fadeInTime, float fadeOutTime);

  Platform::AudioSource* current() const { return current_.get(); }
  /// Takes a source that already plays as the current one (its next change fades it out).
  void Adopt(Platform::Ref<Platform::AudioSource> source) { current_ = std::move(source); }

 private:
  static Platform::Task<> FadeIn(Platform::Ref<Platform::AudioSource> source, float target,
                                 float seconds);
  static Platform::Task<> FadeOut(Platform::Ref<Platform::AudioSource> source, float seconds);

  Platform::Ref<Platform::AudioSource> current_;
  Platform::RoutineHandle fadeIn_;
};

}  // namespace Corvix::Audio
