// What a sound is to the mixer-based player: a clip, the channel it plays on, and a volume and
// a pitch that are either fixed or drawn anew from a range at each use. Profiles are content
// (JSON files with a "Corvix.Audio.AudioPlayerProfile" section); the player and the sound
// components read them, nothing writes them.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/animation/MinMax.h"
#include "platform/audio/AudioClip.h"
#include "platform/prefab/PrefabFields.h"

namespace Corvix::Audio {

/// The player's channels, one mixer group each; Count is their number, not a channel.
enum class AudioChannel : int {
  Master = 0,
  VFX = 1,
  UI = 2,
  Music = 3,
  Ambient = 4,
  Narrator = 5,
  Count = 6
};

/// "Master", "VFX" …; "" for Count or a value that names no channel.
std::string_view ChannelName(AudioChannel channel);

/// A value-or-range: a two-constants curve gives a uniform draw in [min, max]; every other
/// mode gives its constant.
float Draw(const Platform::MinMaxCurve& value);

struct AudioPlayerProfile {
  static constexpr std::string_view kExtensions[] = {".json"};
  static constexpr const char* kTypeName = "Corvix.Audio.AudioPlayerProfile";

  std::string name;
  std::shared_ptr<const Platform::AudioClip> clip;
  AudioChannel channel = AudioChannel::Master;
  Platform::MinMaxCurve volume = Platform::MinMaxCurve::FromConstant(1.0f);
  Platform::MinMaxCurve pitch = Platform::MinMaxCurve::FromConstant(1.0f);
  /// Loop when a component plays it.
  bool isLoop = false;
  KEL_FIELDS(clip, channel, volume, pitch, isLoop)

  float DrawVolume() const { return Draw(volume); }
  float DrawPitch() const { return Draw(pitch); }

  /// None (logged) when the file does not parse or has no section; a channel that names none
  /// reads as Master (logged).
  static std::shared_ptr<AudioPlayerProfile> LoadFile(const std::filesystem::path& file,
                                                      const std::string& resourcePath);
};

}  // namespace Corvix::Audio
