// Plays clips on its object: one main clip (Play, Pause, Stop, time) and any number of
// fire-and-forget one-shots. Volume, pitch, mute, the listener flag, the output group and the
// spatial settings apply live, to sounds already playing too. Plays on enable when
// `playOnAwake`; stops when disabled or destroyed. A 3D sound (spatial blend 1) fades linearly
// from full at `minDistance` to silence at `maxDistance` from the main camera, which is the
// listener, and pans towards the camera's side it is on.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Mixer.h"
#include "platform/prefab/PrefabFields.h"
#include "platform/scene/Component.h"
#include "platform/serialize/Fields.h"

namespace Platform {

class AudioSource : public Component {
 public:
  std::shared_ptr<const AudioClip> clip;
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  bool playOnAwake = true;
  bool mute = false;
  bool ignoreListenerVolume = false;
  /// 0: heard the same everywhere (2D); 1: fully placed in the world (3D); between, a blend.
  float spatialBlend = 0.0f;
  float minDistance = 1.0f;
  float maxDistance = 500.0f;
  KEL_FIELDS(clip, volume, pitch, loop, playOnAwake, mute, ignoreListenerVolume, spatialBlend,
             minDistance, maxDistance)
  /// The mixer group the sounds go through (set by code; 0: none).
  GroupId outputAudioMixerGroup = 0;

  std::string TypeName() const override { return "AudioSource"; }

  /// Starts `clip` from the beginning (a sound already playing restarts).
  void Play();
  /// Silences the main clip and every one-shot.
  void Stop();
  /// Holds the main clip where it is; UnPause (or Play, from the start) goes on.
  void Pause();
  void UnPause();
  /// Plays `clip` once over whatever else plays, at `volume * volumeScale`.
  void PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1.0f);

  /// The main clip or a one-shot is sounding (a paused clip is not).
  bool isPlaying();
  /// The main clip's position in seconds.
  float time();
  void setTime(float seconds);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

 private:
  VoiceParams Params(float scale = 1.0f) const;
  /// The distance gain and the pan from where the listener is; {1, 0} for a 2D sound.
  std::pair<float, float> Placement() const;
  /// Pushes the public fields to the voices and forgets the ones that ended.
  void Sync();

  struct OneShot {
    VoiceId id = 0;
    float scale = 1.0f;
  };
  VoiceId voice_ = 0;
  bool paused_ = false;
  std::vector<OneShot> oneShots_;
};

void RegisterAudioComponents();

}  // namespace Platform
