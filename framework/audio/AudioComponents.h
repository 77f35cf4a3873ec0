// Sound for scene designers: a sound component that plays a profile on its object's own source
// (2D or 3D, layered over what already plays), a music component that cross-fades its object's
// music, and a snapshot switch for the player's mixer.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "framework/audio/AudioPlayerProfile.h"
#include "framework/audio/MusicFade.h"
#include "platform/audio/AudioSource.h"
#include "platform/object/Ref.h"
#include "platform/prefab/PrefabFields.h"
#include "platform/scene/Component.h"

namespace Corvix::Audio {

class PlaySound : public Platform::Component {
 public:
  bool is3D = false;
  bool playOnStart = false;
  std::shared_ptr<const AudioPlayerProfile> audioPlayerProfile;
  KEL_FIELDS(is3D, playOnStart, audioPlayerProfile)

  std::string TypeName() const override { return "Corvix.Audio.PlaySound"; }

  /// The object's own source, added on first use when it has none.
  Platform::AudioSource& audioSource();
  /// Plays the component's profile.
  void Play();
  void Stop();
  /// Plays `profile` on the component's source: on top of a sound already playing, as a
  /// one-shot; otherwise as the source's clip. A missing profile is logged.
  virtual void PlayCustom(const AudioPlayerProfile* profile);

 protected:
  void Start() override;
  /// Logs a missing profile; true when there is one.
  bool Check(const AudioPlayerProfile* profile) const;

  Platform::Ref<Platform::AudioSource> source_;
};

class PlayMusic : public PlaySound {
 public:
  float fadeOutTime = 0.5f;
  float fadeInTime = 0.5f;
  KEL_FIELDS_DERIVED(PlaySound, fadeOutTime, fadeInTime)

  std::string TypeName() const override { return "Corvix.Audio.PlayMusic"; }

  /// Cross-fades the object's music to `profile`: the old source fades out and goes, the new
  /// one becomes the component's source.
  void PlayCustom(const AudioPlayerProfile* profile) override;

 private:
  MusicFade fade_;
};

class AudioTransition : public Platform::Component {
 public:
  float timeToReach = 1.0f;
  KEL_FIELDS(timeToReach)

  std::string TypeName() const override { return "Corvix.Audio.AudioTransition"; }

  /// The player's mixer moves to the named snapshot over `timeToReach` seconds.
  void TransitionTo(std::string_view snapshot) const;
  void TransitionToImmediate(std::string_view snapshot) const;
};

}  // namespace Corvix::Audio
