// The project's software mixer: a fixed set of voices, each a clip played at a volume, a pitch
// (resampled by linear interpolation) and a stereo pan, mixed into interleaved float stereo.
// Voices may be routed to a group; groups form a tree, each with a gain in decibels, and a
// voice hears the product of the gains from its group up to the root. The audio thread calls
// Mix; the game thread starts and changes voices and groups. One lock guards voices and groups
// and Mix neither allocates nor frees, so a finished voice keeps its clip until the game thread
// reaps it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/audio/AudioClip.h"

namespace Platform {

/// A voice's id; 0 is none. Ids are never reused, so a stale one finds nothing.
using VoiceId = uint64_t;
/// A mixer group's id; 0 is none (the voice hears only its own volume). Never reused either.
using GroupId = uint64_t;

/// The level below which a gain counts as silence, and the one silence is reported as.
inline constexpr float kSilentDecibels = -80.0f;
/// The loudest a group may be set to.
inline constexpr float kMaxDecibels = 20.0f;

/// 10^(dB/20); 0 at or below kSilentDecibels (and for NaN), held at kMaxDecibels above.
float DecibelsToGain(float decibels);
/// 20·log10(gain), floored at kSilentDecibels.
float GainToDecibels(float gain);

struct VoiceParams {
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  bool mute = false;
  bool ignoreListenerVolume = false;
  bool paused = false;
  /// -1 is only the left side, 1 only the right; the far side keeps its full level.
  float pan = 0.0f;
  GroupId group = 0;
};

class Mixer {
 public:
  static constexpr int kChannels = 2;
  static constexpr int kMaxVoices = 64;
  static constexpr int kMaxGroups = 32;

  explicit Mixer(int frequency = 48000);

  int frequency() const { return frequency_; }
  /// Only at start-up, before voices play (the device may give another rate than asked).
  void setFrequency(int frequency);

  /// Starts `clip` at `startSeconds`; 0 when there is no clip or every voice is busy (logged).
  VoiceId Play(std::shared_ptr<const AudioClip> clip, const VoiceParams& params,
               double startSeconds = 0.0);
  /// Changes a playing voice at once; false when it has ended.
  bool Set(VoiceId id, const VoiceParams& params);
  void Stop(VoiceId id);
  void StopAll();
  /// Playing or paused, not yet at its end.
  bool IsActive(VoiceId id) const;
  /// Active and not paused.
  bool IsPlaying(VoiceId id) const;
  /// The position in the clip in seconds; 0 for an ended voice.
  double Time(VoiceId id) const;
  bool SetTime(VoiceId id, double seconds);
  int activeVoices() const;

  /// Global gain applied to every voice that does not ignore it.
  float listenerVolume() const;
  void setListenerVolume(float volume);
  /// Silences every voice, those that ignore the listener volume too, while they go on playing
  /// (the application in the background).
  bool muted() const;
  void setMuted(bool muted);

  /// Adds a group under `parent` (0: a root) at `decibels`; 0 (logged) when the table is full or
  /// the parent is gone.
  GroupId AddGroup(GroupId parent, float decibels = 0.0f);
  /// Voices routed to a removed group, and its children, go on as if it were not there.
  void RemoveGroup(GroupId id);
  /// False when the group is gone.
  bool SetGroupDecibels(GroupId id, float decibels);
  /// The group's own gain; kSilentDecibels for a group that is gone.
  float GroupDecibels(GroupId id) const;
  /// The linear gain a voice routed to `id` gets: the product down the chain to the root; 1 for
  /// no group.
  float GroupGain(GroupId id) const;
  int groupCount() const;

  /// Renders `frames` frames of interleaved stereo into `out` (overwritten), clamped to [-1, 1].
  /// The audio callback's body; safe to call from any thread.
  void Mix(float* out, int frames);
  /// Moves every voice on by `seconds` as Mix would, without rendering (the null device).
  void Advance(double seconds);
  /// Releases the clips of ended voices; game thread only.
  void Reap();

 private:
  struct Voice {
    VoiceId id = 0;  // 0: free slot
    std::shared_ptr<const AudioClip> clip;
    const float* data = nullptr;  // the clip's samples, read by Mix without touching the pointer
    int64_t frames = 0;
    int channels = 1;
    int rate = 0;
    double position = 0.0;  // in clip frames
    VoiceParams params;
    bool ended = false;
  };

  struct Group {
    GroupId id = 0;  // 0: free slot
    GroupId parent = 0;
    float decibels = 0.0f;
  };

  const Voice* Find(VoiceId id) const;
  int GroupSlot(GroupId id) const;
  float ChainGain(GroupId id) const;
  Voice* Find(VoiceId id);
  double Step(const Voice& v) const;

  mutable std::mutex mutex_;
  std::array<Voice, kMaxVoices> voices_;
  std::array<Group, kMaxGroups> groups_;
  VoiceId nextId_ = 1;
  GroupId nextGroupId_ = 1;
  int frequency_;
  float listenerVolume_ = 1.0f;
  bool muted_ = false;
};

}  // namespace Platform
