// The mixer-based sound service: one 2D source per channel, each routed to its mixer group,
// sounds played from profiles, music cross-faded on the music channel, channel volumes kept in
// the preferences and set on the mixer in decibels, and snapshot transitions. The mixer layout
// comes from "Configs/AudioMixer"; the game's own simple sounds go through AudioManager.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/audio/AudioPlayerProfile.h"
#include "framework/audio/MusicFade.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/object/Ref.h"
#include "platform/scene/Component.h"

namespace Corvix::Audio {

class AudioPlayer : public Platform::Component {
 public:
  using Channel = AudioChannel;
  static constexpr const char* kMixerPath = "Configs/AudioMixer";
  static constexpr size_t kChannels = static_cast<size_t>(Channel::Count);

  std::string TypeName() const override { return "Corvix.Audio.AudioPlayer"; }

  /// Start-up hook after the first scene: the persistent "AudioPlayer" object and its mixer.
  static void OnInitialize();
  static AudioPlayer* instance();
  /// The live mixer, or none before the player exists.
  static Platform::AudioMixer* mixer();

  /// PlaySound when the profile and its clip are set; nothing otherwise.
  static void Play(const AudioPlayerProfile* profile, std::optional<float> pitch = std::nullopt,
                   std::optional<float> volume = std::nullopt);
  /// Once on the channel's source, at the pitch and volume given or drawn from the profile.
  static void PlaySound(const AudioPlayerProfile* profile,
                        std::optional<float> pitch = std::nullopt,
                        std::optional<float> volume = std::nullopt);
  static void PlayWithRandomPitch(const AudioPlayerProfile* profile, float overridePitchFrom,
                                  float overridePitchTo);
  /// Plays one of them, chosen uniformly; nothing for an empty list.
  static void PlayRandom(const std::vector<std::shared_ptr<const AudioPlayerProfile>>& profiles);
  /// Stops the source of the profile's channel.
  static void Stop(const AudioPlayerProfile* profile);
  static void StopSound(Channel channel);
  /// Cross-fades the music channel to the profile's clip.
  static void PlayMusic(const AudioPlayerProfile* musicProfile, float fadeInTime, float fadeOutTime,
                        bool isLoop);

  /// Keeps `value` (held to 0…1) and sets "<Channel>Volume" on the mixer to its level in dB.
  static void SetVolume(Channel channel, float value);
  /// The kept value; 1 (full) for a channel never set.
  static float GetVolume(Channel channel);
  /// 20·log10(value), floored at −80 dB: a half-way slider is about −6 dB.
  static float VolumeToDecibels(float value);
  static std::string VolumeKey(Channel channel);

  /// The first mixer group whose path matches the channel's name, or none.
  static const Platform::AudioMixerGroup* GetMixer(Channel channel);
  /// Transitions the mixer to the snapshot named `state`; an unknown one is logged.
  static void TransitionTo(std::string_view state, float timeToReach);

  /// The channel's source, or none.
  static Platform::AudioSource* Source(Channel channel);

 protected:
  void Start() override;
  void Update() override;

 private:
  void LoadMixer();

  std::unique_ptr<Platform::AudioMixer> mixer_;
  std::array<Platform::Ref<Platform::AudioSource>, kChannels> audioSources_;
  MusicFade music_;
};

}  // namespace Corvix::Audio
