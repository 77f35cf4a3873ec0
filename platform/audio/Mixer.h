// The project's software mixer: a fixed set of voices, each a clip played at a volume and a
// pitch (resampled by linear interpolation), mixed into interleaved float stereo. The audio
// thread calls Mix; the game thread starts and changes voices. One lock guards the voice list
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

struct VoiceParams {
  float volume = 1.0f;
  float pitch = 1.0f;
  bool loop = false;
  bool mute = false;
  bool ignoreListenerVolume = false;
  bool paused = false;
};

class Mixer {
 public:
  static constexpr int kChannels = 2;
  static constexpr int kMaxVoices = 64;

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

  const Voice* Find(VoiceId id) const;
  Voice* Find(VoiceId id);
  double Step(const Voice& v) const;

  mutable std::mutex mutex_;
  std::array<Voice, kMaxVoices> voices_;
  VoiceId nextId_ = 1;
  int frequency_;
  float listenerVolume_ = 1.0f;
};

}  // namespace Platform
