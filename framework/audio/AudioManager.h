// The game's sound service: one shared source for sound effects under a persisted sound volume,
// and background music picked by tag from the "Musics/" folder of the catalogue, rotating across
// sessions, cross-faded, and restarted by a watchdog when a track ends.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/object/Ref.h"
#include "platform/routines/Task.h"
#include "platform/scene/Component.h"

namespace Platform {
class AudioSource;
}

namespace Corvix {

class AudioManager {
 public:
  using Clip = std::shared_ptr<const Platform::AudioClip>;

  static constexpr const char* kMusicFolder = "Musics/";
  static constexpr float kFadeSeconds = 1.0f;
  static constexpr float kWatchdogSeconds = 5.0f;

  /// The persistent component that owns the sources and runs the routines.
  class Host : public Platform::Component {
   public:
    /// Starts a track of `tag` (rotating by the stored counter) with cross-fades.
    void Play(const std::string& tag, float volume, float fadeInTime, float fadeOutTime);

   protected:
    void Awake() override;
    void Start() override;

   private:
    Platform::Task<> Watchdog();
    Platform::Task<> CrossFade(Clip clip, float volume, float fadeInTime, float fadeOutTime);
    static Platform::Task<> FadeOut(Platform::Ref<Platform::AudioSource> source, float seconds);
  };

  struct MusicSource {
    float targetVolume = 1.0f;
    Platform::Ref<Platform::AudioSource> source;
  };

  /// Start-up hook after the first scene: the persistent "AudioManager" object.
  static void OnInitialize();

  static float SoundVolume();
  static void SetSoundVolume(float volume);
  static float MusicVolume();
  static void SetMusicVolume(float volume);
  static float MusicVolumeFactor();
  static void SetMusicVolumeFactor(float factor);

  /// Changes the music to `tag`; nothing when that tag is already the current one.
  static void PlayMusic(const std::string& tag, float volume = 1.0f);
  /// One clip once on the shared source at `pitch`; nothing for a missing clip.
  static void PlaySound(const Clip& soundClip, float pitch = 1.0f);
  /// One of the clips, drawn as (a number from 0 to 99) modulo their count.
  static void PlaySound(const std::vector<Clip>& soundClips, float pitch = 1.0f);

  static Host* host();
  static const MusicSource& currentSource();
  static const std::string& currentTag();
};

}  // namespace Corvix
