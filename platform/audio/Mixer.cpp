/*
 * Runs the voice and group tables behind the mixer's ids. Play fills a free voice slot, Mix or
 * Advance moves its position and marks it ended, and Reap empties the slot for the next Play.
 * Public calls take the mutex, while the private helpers Find, GroupSlot, ChainGain and Step
 * expect it to be held already, since it is not recursive. Input is cleaned when it is stored, so
 * the mixing loop works on finite, bounded values.
 */
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/log/Log.h"

namespace Platform {
namespace {

float Clamp01(float v) {
  return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

// Pitch 0 holds a voice still; negative (backwards) playback is not supported.
float CleanPitch(float pitch) {
  return std::isfinite(pitch) ? std::clamp(pitch, 0.0f, 16.0f) : 1.0f;
}

VoiceParams Clean(VoiceParams p) {
  p.volume = Clamp01(p.volume);
  p.pitch = CleanPitch(p.pitch);
  p.pan = std::isfinite(p.pan) ? std::clamp(p.pan, -1.0f, 1.0f) : 0.0f;
  return p;
}

float CleanDecibels(float decibels) {
  // Only NaN needs a special case; clamp already brings the infinities to the two limits.
  if (std::isnan(decibels))
    return kSilentDecibels;
  return std::clamp(decibels, kSilentDecibels, kMaxDecibels);
}

}  // namespace

float DecibelsToGain(float decibels) {
  const float db = CleanDecibels(decibels);
  // The floor gives true zero instead of the 0.0001 the formula yields at -80 dB. For comparison,
  // -20 dB gives 0.1 and 20 dB gives 10.
  return db <= kSilentDecibels ? 0.0f : std::pow(10.0f, db / 20.0f);
}

float GainToDecibels(float gain) {
  // Written as a negated test so that NaN is reported as silence along with zero and negative
  // gains.
  if (!(gain > 0.0f))
    return kSilentDecibels;
  return std::max(kSilentDecibels, 20.0f * std::log10(std::min(gain, 1e4f)));
}

// Step divides by the frequency, so it must stay above zero here and in setFrequency.
Mixer::Mixer(int frequency) : frequency_(frequency > 0 ? frequency : 48000) {}

void Mixer::setFrequency(int frequency) {
  std::lock_guard lock(mutex_);
  if (frequency > 0)
    frequency_ = frequency;
}

VoiceId Mixer::Play(std::shared_ptr<const AudioClip> clip, const VoiceParams& params,
                    double startSeconds) {
  if (!clip || clip->samples() == 0)
    return 0;
  // Frees the slots of ended voices before the search. It must come before the lock, because Reap
  // takes the same mutex.
  Reap();
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_) {
    if (v.id != 0)
      continue;
    v.id = nextId_++;
    // The raw pointer stays valid because the slot holds the clip too. These fields are read
    // before the move below empties `clip`.
    v.data = clip->data.data();
    v.frames = clip->samples();
    v.channels = clip->channels;
    v.rate = clip->frequency;
    v.clip = std::move(clip);
    v.params = Clean(params);
    v.ended = false;
    const double start = std::isfinite(startSeconds) ? std::max(0.0, startSeconds) : 0.0;
    v.position = std::min(start * v.rate, static_cast<double>(v.frames));
    // A start at or past the end still returns a fresh id, but the voice counts as ended at once
    // and the next Reap clears it.
    if (v.position >= static_cast<double>(v.frames))
      v.ended = true;
    return v.id;
  }
  Log::Warning("[Audio] all " + std::to_string(kMaxVoices) + " voices busy; \"" + clip->name +
               "\" not played");
  return 0;
}

// Ended voices are treated as gone even while their slot waits for Reap. Id 0 is turned away first
// because free slots carry it.
const Mixer::Voice* Mixer::Find(VoiceId id) const {
  if (id == 0)
    return nullptr;
  for (const Voice& v : voices_) {
    if (v.id == id)
      return v.ended ? nullptr : &v;
  }
  return nullptr;
}

Mixer::Voice* Mixer::Find(VoiceId id) {
  return const_cast<Voice*>(std::as_const(*this).Find(id));
}

bool Mixer::Set(VoiceId id, const VoiceParams& params) {
  std::lock_guard lock(mutex_);
  Voice* v = Find(id);
  if (v == nullptr)
    return false;
  v->params = Clean(params);
  return true;
}

void Mixer::Stop(VoiceId id) {
  std::lock_guard lock(mutex_);
  // Only marks the voice; its clip stays in the slot until Reap.
  if (Voice* v = Find(id))
    v->ended = true;
}

void Mixer::StopAll() {
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_)
    v.ended = v.id != 0 || v.ended;
}

bool Mixer::IsActive(VoiceId id) const {
  std::lock_guard lock(mutex_);
  return Find(id) != nullptr;
}

bool Mixer::IsPlaying(VoiceId id) const {
  std::lock_guard lock(mutex_);
  const Voice* v = Find(id);
  return v != nullptr && !v->params.paused;
}

double Mixer::Time(VoiceId id) const {
  std::lock_guard lock(mutex_);
  const Voice* v = Find(id);
  return v != nullptr ? v->position / v->rate : 0.0;
}

bool Mixer::SetTime(VoiceId id, double seconds) {
  std::lock_guard lock(mutex_);
  Voice* v = Find(id);
  if (v == nullptr || !std::isfinite(seconds))
    return false;
  // Seeking past the end lands on the last frame, so it does not end the voice: 2 s into a
  // 48000-frame clip at 48000 Hz gives frame 47999. Play refuses empty clips, so `frames - 1` is
  // never negative.
  v->position = std::clamp(seconds * v->rate, 0.0, static_cast<double>(v->frames - 1));
  return true;
}

int Mixer::activeVoices() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(),
                                        [](const Voice& v) { return v.id != 0 && !v.ended; }));
}

float Mixer::listenerVolume() const {
  std::lock_guard lock(mutex_);
  return listenerVolume_;
}

void Mixer::setListenerVolume(float volume) {
  std::lock_guard lock(mutex_);
  listenerVolume_ = Clamp01(volume);
}

bool Mixer::muted() const {
  std::lock_guard lock(mutex_);
  return muted_;
}

void Mixer::setMuted(bool muted) {
  std::lock_guard lock(mutex_);
  muted_ = muted;
}

GroupId Mixer::AddGroup(GroupId parent, float decibels) {
  std::lock_guard lock(mutex_);
  // Requiring a live parent means a child's id is higher than its parent's, which rules out
  // cycles.
  if (parent != 0 && GroupSlot(parent) < 0) {
    Log::Warning("[Audio] a mixer group's parent is gone; group not added");
    return 0;
  }
  for (Group& g : groups_) {
    if (g.id != 0)
      continue;
    g = Group{nextGroupId_++, parent, CleanDecibels(decibels)};
    return g.id;
  }
  std::string message = "[Audio] all ";
  message += std::to_string(kMaxGroups) + " mixer groups in use";
  Log::Warning(message);
  return 0;
}

void Mixer::RemoveGroup(GroupId id) {
  std::lock_guard lock(mutex_);
  if (const int slot = GroupSlot(id); slot >= 0)
    groups_[static_cast<size_t>(slot)] = Group{};
}

bool Mixer::SetGroupDecibels(GroupId id, float decibels) {
  std::lock_guard lock(mutex_);
  const int slot = GroupSlot(id);
  if (slot < 0)
    return false;
  groups_[static_cast<size_t>(slot)].decibels = CleanDecibels(decibels);
  return true;
}

float Mixer::GroupDecibels(GroupId id) const {
  std::lock_guard lock(mutex_);
  const int slot = GroupSlot(id);
  return slot < 0 ? kSilentDecibels : groups_[static_cast<size_t>(slot)].decibels;
}

float Mixer::GroupGain(GroupId id) const {
  std::lock_guard lock(mutex_);
  return ChainGain(id);
}

int Mixer::groupCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(
      std::count_if(groups_.begin(), groups_.end(), [](const Group& g) { return g.id != 0; }));
}

int Mixer::GroupSlot(GroupId id) const {
  if (id == 0)
    return -1;
  for (size_t k = 0; k < groups_.size(); ++k) {
    if (groups_[k].id == id)
      return static_cast<int>(k);
  }
  return -1;
}

float Mixer::ChainGain(GroupId id) const {
  float gain = 1.0f;
  // A parent is always older than its child, so the walk ends; the bound is a second guard.
  for (int depth = 0; depth < kMaxGroups; ++depth) {
    const int slot = GroupSlot(id);
    // Ends at the 0 above a root or at the id of a removed group; nothing above that point is
    // counted.
    if (slot < 0)
      break;
    const Group& g = groups_[static_cast<size_t>(slot)];
    gain *= DecibelsToGain(g.decibels);
    id = g.parent;
  }
  return gain;
}

// Clip frames to move per output frame: a 24000 Hz clip at pitch 2 into 48000 Hz output gives 1.
double Mixer::Step(const Voice& v) const {
  return static_cast<double>(v.params.pitch) * v.rate / frequency_;
}

void Mixer::Mix(float* out, int frames) {
  if (out == nullptr || frames <= 0)
    return;
  std::fill(out, out + static_cast<size_t>(frames) * kChannels, 0.0f);
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_) {
    if (v.id == 0 || v.ended || v.params.paused)
      continue;
    const double step = Step(v);
    // Worked out once per call, since the lock keeps parameters and groups from changing
    // meanwhile. A muted voice still runs through the loop, so its position moves on.
    const float gain = v.params.mute || muted_
                           ? 0.0f
                           : v.params.volume * ChainGain(v.params.group) *
                                 (v.params.ignoreListenerVolume ? 1.0f : listenerVolume_);
    const float pan = v.params.pan;
    // Panning only lowers the side turned away from: pan 0.5 gives left 0.5 and right 1.
    const float sideGain[kChannels] = {gain * (pan > 0.0f ? 1.0f - pan : 1.0f),
                                       gain * (pan < 0.0f ? 1.0f + pan : 1.0f)};
    const double end = static_cast<double>(v.frames);
    for (int f = 0; f < frames && !v.ended; ++f) {
      // The whole part picks the sample and the fraction blends towards the next: position 2.25
      // takes 75% of sample 2 and 25% of sample 3.
      const auto i = static_cast<int64_t>(v.position);
      const float t = static_cast<float>(v.position - static_cast<double>(i));
      // After the last sample comes the first again when looping; otherwise the last is held.
      const int64_t next = i + 1 < v.frames ? i + 1 : (v.params.loop ? 0 : -1);
      for (int c = 0; c < kChannels; ++c) {
        // A mono clip feeds both sides from its single channel.
        const int src = v.channels == 1 ? 0 : c;
        const float a = v.data[i * v.channels + src];
        const float b = next >= 0 ? v.data[next * v.channels + src] : a;
        out[static_cast<size_t>(f) * kChannels + c] += (a + (b - a) * t) * sideGain[c];
      }
      v.position += step;
      if (v.position >= end) {
        // fmod handles a step longer than the clip, where one subtraction could leave the position
        // past the end: 25 in a 10-frame clip becomes 5.
        if (v.params.loop)
          v.position = std::fmod(v.position, end);
        else
          v.ended = true;
      }
    }
  }
  // Clamping waits until all voices are summed, so opposite peaks can cancel first.
  for (size_t k = 0; k < static_cast<size_t>(frames) * kChannels; ++k)
    out[k] = std::clamp(out[k], -1.0f, 1.0f);
}

void Mixer::Advance(double seconds) {
  // The negated test also turns away NaN.
  if (!(seconds > 0.0))
    return;
  std::lock_guard lock(mutex_);
  for (Voice& v : voices_) {
    if (v.id == 0 || v.ended || v.params.paused)
      continue;
    // The frequency cancels out, leaving pitch * rate * seconds: half a second at pitch 2 of a
    // 44100 Hz clip moves 44100 frames.
    v.position += Step(v) * seconds * frequency_;
    const double end = static_cast<double>(v.frames);
    if (v.position >= end) {
      if (v.params.loop)
        v.position = std::fmod(v.position, end);
      else
        v.ended = true;
    }
  }
}

void Mixer::Reap() {
  // Move the clips out under the lock, free them after it, so the audio thread never waits on
  // a deallocation.
  std::array<std::shared_ptr<const AudioClip>, kMaxVoices> released;
  {
    std::lock_guard lock(mutex_);
    for (size_t k = 0; k < voices_.size(); ++k) {
      Voice& v = voices_[k];
      if (v.id != 0 && v.ended) {
        // The clip must be moved out before the slot is reset, or the reset itself could free it
        // under the lock.
        released[k] = std::move(v.clip);
        v = Voice{};
      }
    }
  }
}

}  // namespace Platform
