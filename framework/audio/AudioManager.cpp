/*
 * Runs the game's music and simple sound effects from one persistent host object. Static calls
 * change the per-engine state and the saved volumes, and the host's coroutines do the work over
 * time: a watchdog starts a track whenever none is playing, and each track gets its own source
 * that fades in while the previous one fades out and is destroyed. Effects share a single source
 * and follow the listener volume, while music ignores it and uses its own volume and factor.
 */
#include "framework/audio/AudioManager.h"

#include <algorithm>

#include "framework/core/ResourceFiles.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/prefs/Preferences.h"
#include "platform/random/Random.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace Corvix {
namespace {

constexpr const char* kSoundVolumeKey = "AudioManager.SoundVolume";
constexpr const char* kMusicVolumeKey = "AudioManager.MusicVolume";
constexpr const char* kMusicFactorKey = "AudioManager.MusicVolumeFactor";
// A prefix: the tag is appended, so each tag keeps its own saved position, for example
// AudioManager.MusicIndex.menu.
constexpr const char* kMusicIndexKey = "AudioManager.MusicIndex.";

// The starting tag is "menu", so PlayMusic("menu") right after start-up changes nothing; the
// watchdog starts that first track.
struct ManagerState {
  Platform::Ref<AudioManager::Host> host;
  Platform::Ref<Platform::AudioSource> soundSource;
  AudioManager::MusicSource currentSource;
  std::string currentTag = "menu";
  float currentVolume = 1.0f;
};

ManagerState& State() {
  return Platform::EngineState<ManagerState>();
}

// The three values multiply: a track target of 0.8 with music volume 0.5 and factor 0.5 gives 0.2.
float MusicLevel(float target) {
  return target * AudioManager::MusicVolume() * AudioManager::MusicVolumeFactor();
}

// Sets the level at once. A fade-in still under way then finds its target reached and ends.
void ApplyMusicVolume() {
  const auto& music = State().currentSource;
  if (music.source && music.source->isPlaying())
    music.source->volume = MusicLevel(music.targetVolume);
}

}  // namespace

void AudioManager::OnInitialize() {
  Platform::GameObject& object = Platform::GameObject::Create("AudioManager");
  Platform::DontDestroyOnLoad(object);
  State().host = &object.AddComponent<Host>();
}

AudioManager::Host* AudioManager::host() {
  return State().host.get();
}
const AudioManager::MusicSource& AudioManager::currentSource() {
  return State().currentSource;
}
const std::string& AudioManager::currentTag() {
  return State().currentTag;
}

float AudioManager::SoundVolume() {
  return Platform::Prefs::GetFloat(kSoundVolumeKey, 1.0f);
}
// Saves the value and applies it to the listener; Host::Awake applies the saved value again on the
// next start.
void AudioManager::SetSoundVolume(float volume) {
  Platform::Prefs::SetFloat(kSoundVolumeKey, volume);
  Platform::AudioListener::setVolume(volume);
}

float AudioManager::MusicVolume() {
  return Platform::Prefs::GetFloat(kMusicVolumeKey, 1.0f);
}
void AudioManager::SetMusicVolume(float volume) {
  Platform::Prefs::SetFloat(kMusicVolumeKey, volume);
  ApplyMusicVolume();
}

float AudioManager::MusicVolumeFactor() {
  return Platform::Prefs::GetFloat(kMusicFactorKey, 1.0f);
}
void AudioManager::SetMusicVolumeFactor(float factor) {
  Platform::Prefs::SetFloat(kMusicFactorKey, factor);
  ApplyMusicVolume();
}

// A repeated tag returns early, so a different volume passed with it is ignored too. Without a
// host the request is still stored, and the watchdog uses it once the host runs.
void AudioManager::PlayMusic(const std::string& tag, float volume) {
  ManagerState& s = State();
  if (tag == s.currentTag)
    return;
  s.currentTag = tag;
  s.currentVolume = volume;
  if (Host* h = s.host.get())
    h->Play(tag, volume, kFadeSeconds, kFadeSeconds);
}

void AudioManager::PlaySound(const Clip& soundClip, float pitch) {
  Platform::AudioSource* source = State().soundSource.get();
  if (!soundClip || source == nullptr)
    return;
  source->PlayOneShot(soundClip);
  source->pitch = pitch;
}

void AudioManager::PlaySound(const std::vector<Clip>& soundClips, float pitch) {
  if (soundClips.empty())
    return;
  const int draw = Platform::Random::Range(0, 100);
  // The remainder maps the draw to a clip: a draw of 37 with 5 clips picks index 2.
  PlaySound(soundClips[static_cast<size_t>(draw) % soundClips.size()], pitch);
}

void AudioManager::Host::Awake() {
  Platform::AudioListener::setVolume(SoundVolume());
  auto& source = gameObject().AddComponent<Platform::AudioSource>();
  source.playOnAwake = false;
  State().soundSource = &source;
}

void AudioManager::Host::Start() {
  StartCoroutine(Watchdog());
}

// Tracks do not loop, so this poll is what moves the music on when one ends. It waits in real
// time, so a changed game time scale does not affect it.
Platform::Task<> AudioManager::Host::Watchdog() {
  for (;;) {
    co_await Platform::WaitForSecondsRealtime(kWatchdogSeconds);
    const auto& music = State().currentSource;
    if (!music.source || !music.source->isPlaying()) {
      Play(State().currentTag, State().currentVolume, kFadeSeconds, kFadeSeconds);
    }
  }
}

// Plays the tag's tracks in turn, continuing across sessions through the saved counter. No
// matching track, or a clip that fails to load, leaves the current music alone.
void AudioManager::Host::Play(const std::string& tag, float volume, float fadeInTime,
                              float fadeOutTime) {
  std::vector<ResourceFiles::File> tracks =
      ResourceFiles::FindAll(kMusicFolder, false, [&tag](const ResourceFiles::File& f) {
        return std::find(f.tags.begin(), f.tags.end(), tag) != f.tags.end();
      });
  if (tracks.empty())
    return;
  const std::string key = kMusicIndexKey + tag;
  const int counter = Platform::Prefs::GetInt(key, 0);
  // Saved before the clip is loaded, so a track that fails to load is passed over on the next call
  // instead of being tried again.
  Platform::Prefs::SetInt(key, counter + 1);
  const size_t count = tracks.size();
  // With 3 tracks, counter 7 gives index 1. Adding the count before the second remainder keeps a
  // negative counter in range: -1 gives 2.
  const size_t index = static_cast<size_t>(
      ((counter % static_cast<int>(count)) + static_cast<int>(count)) % static_cast<int>(count));
  Clip clip = Platform::Resources::Load<Platform::AudioClip>(tracks[index].path);
  if (!clip)
    return;
  StartCoroutine(CrossFade(std::move(clip), volume, fadeInTime, fadeOutTime));
}

// The clip is taken by value because the coroutine outlives the call that started it.
Platform::Task<> AudioManager::Host::CrossFade(Clip clip, float volume, float fadeInTime,
                                               float fadeOutTime) {
  ManagerState& s = State();
  if (s.currentSource.source && s.currentSource.source->isPlaying()) {
    StartCoroutine(FadeOut(s.currentSource.source, fadeOutTime));
  }
  auto& source = gameObject().AddComponent<Platform::AudioSource>();
  // Music keeps playing when the sound volume mutes effects.
  source.ignoreListenerVolume = true;
  source.playOnAwake = false;
  source.clip = std::move(clip);
  source.loop = false;
  source.volume = 0.0f;
  source.Play();
  // The loop runs across frames, in which the source may be destroyed, so it checks this Ref and
  // not the raw reference.
  Platform::Ref<Platform::AudioSource> ref(source);
  s.currentSource.source = ref;
  s.currentSource.targetVolume = volume;
  for (;;) {
    co_await Platform::WaitForEndOfFrame();
    // A newer track took over: its fade-out owns this source now (the two would cancel out).
    if (!ref || !(State().currentSource.source == ref))
      co_return;
    // Worked out anew each frame, so a volume setting changed during the fade is followed.
    const float target = MusicLevel(volume);
    if (ref->volume >= target)
      co_return;
    // The step is a share of full volume, not of the target. With a 0.5 s fade and 0.02 s frames
    // it is 0.04, so a target of 0.5 is reached in 13 frames, about half the fade time. A fade
    // time of zero jumps straight to the target.
    const float step = fadeInTime > 0.0f ? Platform::Time::deltaTime() / fadeInTime : 1.0f;
    ref->volume = std::min(target, ref->volume + step);
  }
}

// Each track added its own source, so the old one is destroyed once silent; otherwise they would
// pile up on the host. The fade also ends if the source is already gone.
Platform::Task<> AudioManager::Host::FadeOut(Platform::Ref<Platform::AudioSource> source,
                                             float seconds) {
  for (;;) {
    co_await Platform::WaitForEndOfFrame();
    if (!source)
      co_return;
    const float step = seconds > 0.0f ? Platform::Time::deltaTime() / seconds : 1.0f;
    source->volume = std::max(0.0f, source->volume - step);
    if (source->volume <= 0.0f) {
      Platform::Destroy(source.get());
      co_return;
    }
  }
}

}  // namespace Corvix
