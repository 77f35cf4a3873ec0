/*
 * Plays profile-described sounds through one audio source per channel and turns channel volumes
 * into mixer parameters. The static calls reach the player through per-engine state, so before
 * OnInitialize has run they play nothing, though volumes can still be read and stored.
 * OnInitialize creates the player and its mixer, Start adds the sources, and Update moves the
 * mixer on. Sound calls look up a slot in audioSources_ by channel; PlayMusic replaces the Music
 * slot with the source of each new track.
 */
#include "framework/audio/AudioPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/Audio.h"
#include "platform/engine/Engine.h"
#include "platform/log/Log.h"
#include "platform/prefs/Preferences.h"
#include "platform/random/Random.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"

namespace Corvix::Audio {
namespace {

struct PlayerState {
  Platform::Ref<AudioPlayer> instance;
};

PlayerState& State() {
  return Platform::EngineState<PlayerState>();
}

// The name links three places: the mixer parameter, the fallback layout and the preference key.
// Music gives "MusicVolume", so a mixer asset has to expose parameters under exactly these names.
std::string ParameterName(AudioChannel channel) {
  std::string name(ChannelName(channel));
  name += "Volume";
  return name;
}

// The channels' own layout, for a mixer file that does not load: every channel under Master
// with its volume parameter, and no snapshots.
Platform::AudioMixerAsset ChannelLayout() {
  Platform::AudioMixerAsset layout;
  layout.name = "AudioMixer (channels)";
  for (size_t c = 0; c < AudioPlayer::kChannels; ++c) {
    const auto channel = static_cast<AudioChannel>(c);
    const std::string name(ChannelName(channel));
    // An empty parent makes Master the root; VFX, for example, becomes a group under "Master" with
    // the parameter "VFXVolume". Levels start at 0 dB, and LoadMixer then sets the kept ones.
    layout.groups.push_back({name, channel == AudioChannel::Master ? "" : "Master", 0.0f});
    layout.parameters.push_back({ParameterName(channel), name, 0.0f});
  }
  return layout;
}

// Count and out-of-range numbers have an empty name, so this test must come before a channel is
// used to index audioSources_.
bool Valid(AudioChannel channel) {
  return !ChannelName(channel).empty();
}

// When several groups match, the first one wins. The pointer belongs to the mixer and must not be
// kept beyond it.
const Platform::AudioMixerGroup* MatchGroup(const Platform::AudioMixer* mixer,
                                            AudioChannel channel) {
  if (mixer == nullptr || !Valid(channel))
    return nullptr;
  const auto groups = mixer->FindMatchingGroups(ChannelName(channel));
  return groups.empty() ? nullptr : groups.front();
}

// Unscaled: the mixer keeps moving while the game is stopped (a paused game, an advertisement).
double Now() {
  return Platform::Time::unscaledTime();
}

}  // namespace

void AudioPlayer::OnInitialize() {
  Platform::GameObject& object = Platform::GameObject::Create("AudioPlayer");
  Platform::DontDestroyOnLoad(object);
  auto& player = object.AddComponent<AudioPlayer>();
  State().instance = &player;
  // Loading here rather than leaving it to Start gives SetVolume and TransitionTo a live mixer as
  // soon as this returns. The sources still wait for Start, so a sound played before then finds
  // none and is only logged.
  player.LoadMixer();
}

AudioPlayer* AudioPlayer::instance() {
  return State().instance.get();
}

Platform::AudioMixer* AudioPlayer::mixer() {
  AudioPlayer* player = instance();
  return player != nullptr ? player->mixer_.get() : nullptr;
}

void AudioPlayer::LoadMixer() {
  auto layout = Platform::Resources::Load<Platform::AudioMixerAsset>(kMixerPath);
  if (layout) {
    mixer_ = std::make_unique<Platform::AudioMixer>(*layout, Platform::Audio::mixer());
  } else {
    Platform::Log::Error(std::string("[Audio] AudioPlayer: no mixer from \"") + kMixerPath +
                         "\"; the channels' own layout serves");
    mixer_ = std::make_unique<Platform::AudioMixer>(ChannelLayout(), Platform::Audio::mixer());
  }
  // The kept volumes hold from the start, not only once a slider moves.
  for (size_t c = 0; c < kChannels; ++c) {
    const auto channel = static_cast<Channel>(c);
    // The preferences hold linear values and the mixer takes decibels: a kept 1 sets 0 dB and a
    // kept 0 sets the -80 dB floor.
    mixer_->SetFloat(ParameterName(channel), VolumeToDecibels(GetVolume(channel)));
  }
}

// Builds one child object with a source per channel. A channel without a mixer group keeps an
// empty slot, which PlaySound later reports as having no source, while the others go on working.
void AudioPlayer::Start() {
  if (!mixer_)
    LoadMixer();
  for (size_t c = 0; c < kChannels; ++c) {
    const auto channel = static_cast<Channel>(c);
    const Platform::AudioMixerGroup* group = MatchGroup(mixer_.get(), channel);
    if (group == nullptr) {
      Platform::Log::Exception("[Audio] AudioPlayer: the mixer has no group \"" +
                               std::string(ChannelName(channel)) +
                               "\"; that channel has no source");
      continue;
    }
    std::string name = "AudioSource2D_";
    name += ChannelName(channel);
    Platform::GameObject& child = Platform::GameObject::Create(std::move(name), &transform());
    auto& source = child.AddComponent<Platform::AudioSource>();
    source.playOnAwake = false;
    // A spatial blend of 0 makes the source plain 2D, so its position in the scene does not
    // matter.
    source.spatialBlend = 0.0f;
    source.outputAudioMixerGroup = group->id;
    audioSources_[c] = &source;
  }
  // The fader takes the Music source as its current one, so the first PlayMusic puts its track on
  // the same child object and retires this source. If the Music group was missing, the fader
  // starts with none.
  music_.Adopt(audioSources_[static_cast<size_t>(Channel::Music)]);
}

void AudioPlayer::Update() {
  if (mixer_)
    mixer_->Update(Now());
}

Platform::AudioSource* AudioPlayer::Source(Channel channel) {
  AudioPlayer* player = instance();
  if (player == nullptr || !Valid(channel))
    return nullptr;
  // The slot is a Ref, so the result is also null when Start has not filled it or the channel had
  // no group.
  return player->audioSources_[static_cast<size_t>(channel)].get();
}

void AudioPlayer::Play(const AudioPlayerProfile* profile, std::optional<float> pitch,
                       std::optional<float> volume) {
  if (profile != nullptr && profile->clip)
    PlaySound(profile, pitch, volume);
}

void AudioPlayer::PlaySound(const AudioPlayerProfile* profile, std::optional<float> pitch,
                            std::optional<float> volume) {
  if (profile == nullptr || !profile->clip)
    return;
  Platform::AudioSource* source = Source(profile->channel);
  if (source == nullptr) {
    Platform::Log::Warning("[Audio] AudioPlayer: no source for channel \"" +
                           std::string(ChannelName(profile->channel)) + "\"; \"" + profile->name +
                           "\" not played");
    return;
  }
  // The pitch is set on the channel's shared source and stays there until the next sound on that
  // channel changes it. value_or evaluates its argument first, so the profile draws from its range
  // even when the caller gives a value.
  source->pitch = pitch.value_or(profile->DrawPitch());
  source->PlayOneShot(profile->clip, volume.value_or(profile->DrawVolume()));
}

// The two bounds may come in either order: 1.2 and 0.8 draw from 0.8 to 1.2. The volume still
// comes from the profile.
void AudioPlayer::PlayWithRandomPitch(const AudioPlayerProfile* profile, float overridePitchFrom,
                                      float overridePitchTo) {
  if (profile == nullptr)
    return;
  PlaySound(profile,
            Platform::Random::Range(std::min(overridePitchFrom, overridePitchTo),
                                    std::max(overridePitchFrom, overridePitchTo)),
            profile->DrawVolume());
}

void AudioPlayer::PlayRandom(
    const std::vector<std::shared_ptr<const AudioPlayerProfile>>& profiles) {
  if (profiles.empty())
    return;
  // The pick indexes the list, so this relies on the integer Range leaving out its upper bound:
  // three profiles give 0, 1 or 2. An empty entry is passed on as null, which Play ignores.
  const int pick = Platform::Random::Range(0, static_cast<int>(profiles.size()));
  Play(profiles[static_cast<size_t>(pick)].get());
}

// Stopping works by channel, so other sounds playing on the same source end too.
void AudioPlayer::Stop(const AudioPlayerProfile* profile) {
  if (profile != nullptr && profile->clip)
    StopSound(profile->channel);
}

void AudioPlayer::StopSound(Channel channel) {
  if (Platform::AudioSource* source = Source(channel))
    source->Stop();
}

void AudioPlayer::PlayMusic(const AudioPlayerProfile* musicProfile, float fadeInTime,
                            float fadeOutTime, bool isLoop) {
  AudioPlayer* player = instance();
  if (player == nullptr || musicProfile == nullptr || !musicProfile->clip)
    return;
  const Platform::AudioMixerGroup* group = GetMixer(Channel::Music);
  MusicFade::Track track;
  track.clip = musicProfile->clip;
  track.pitch = musicProfile->DrawPitch();
  track.volume = musicProfile->DrawVolume();
  track.loop = isLoop;
  track.group = group != nullptr ? group->id : 0;
  Platform::AudioSource* old = player->music_.current();
  // The new source goes on the object that holds the current one, normally the Music child. With
  // no current source it goes on the player's own object.
  Platform::GameObject& object = old != nullptr ? old->gameObject() : player->gameObject();
  auto& source = player->music_.CrossFade(*player, object, track, fadeInTime, fadeOutTime);
  // The slot must follow the new source, because the fader removes the old one. This keeps
  // StopSound and PlaySound on the Music channel reaching the track now playing.
  player->audioSources_[static_cast<size_t>(Channel::Music)] = &source;
}

float AudioPlayer::VolumeToDecibels(float value) {
  // The finite test comes first because clamp would let a NaN through; a value that is no number
  // counts as silence. 1 gives 0 dB.
  return Platform::GainToDecibels(std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f);
}

std::string AudioPlayer::VolumeKey(Channel channel) {
  std::string key = "AudioPlayer_";
  key += ParameterName(channel);
  return key;
}

// The value is stored even when there is no mixer yet, and LoadMixer applies it later. Infinity
// and NaN are kept as 0, and 1.7 is kept as 1.
void AudioPlayer::SetVolume(Channel channel, float value) {
  if (!Valid(channel))
    return;
  const float kept = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
  Platform::Prefs::SetFloat(VolumeKey(channel), kept);
  if (Platform::AudioMixer* m = mixer())
    m->SetFloat(ParameterName(channel), VolumeToDecibels(kept));
}

float AudioPlayer::GetVolume(Channel channel) {
  if (!Valid(channel))
    return 1.0f;
  const float kept = Platform::Prefs::GetFloat(VolumeKey(channel), 1.0f);
  // A stored number that is not finite reads as full volume, so a damaged preference does not
  // silence the channel.
  return std::isfinite(kept) ? std::clamp(kept, 0.0f, 1.0f) : 1.0f;
}

const Platform::AudioMixerGroup* AudioPlayer::GetMixer(Channel channel) {
  return MatchGroup(mixer(), channel);
}

void AudioPlayer::TransitionTo(std::string_view state, float timeToReach) {
  Platform::AudioMixer* m = mixer();
  // A missing mixer also leaves the snapshot null, so the check below covers both cases and m can
  // be used after it.
  const Platform::AudioMixerSnapshot* snapshot = m != nullptr ? m->FindSnapshot(state) : nullptr;
  if (snapshot == nullptr) {
    const AudioPlayer* player = instance();
    const std::string name = player != nullptr ? player->gameObject().name() : "AudioPlayer";
    Platform::Log::Error("[Audio] " + name + ": PlayMusic: AudioMixerSnapshot is null!");
    return;
  }
  m->TransitionTo(*snapshot, timeToReach, Now());
}

}  // namespace Corvix::Audio
