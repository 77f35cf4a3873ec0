/*
 * Turns a JSON file into a sound profile and supplies the channel names and random draws the
 * player relies on. LoadFile checks the file's shape, reads the fields into a new profile and
 * repairs an unknown channel, so a loaded profile always names a real one. Draws happen later, at
 * each use.
 */
#include "framework/audio/AudioPlayerProfile.h"

#include <algorithm>
#include <cmath>

#include "platform/log/Log.h"
#include "platform/random/Random.h"

namespace Corvix::Audio {

std::string_view ChannelName(AudioChannel channel) {
  // The order must match the AudioChannel values, which index this table. The range test is needed
  // because a profile file can hold a number outside the enum.
  static constexpr std::string_view kNames[] = {"Master", "VFX",     "UI",
                                                "Music",  "Ambient", "Narrator"};
  const int index = static_cast<int>(channel);
  return index >= 0 && index < static_cast<int>(AudioChannel::Count) ? kNames[index] : "";
}

float Draw(const Platform::MinMaxCurve& value) {
  // A bound that is no number gives no range to draw from.
  if (value.mode != Platform::MinMaxCurveMode::TwoConstants || !std::isfinite(value.constantMin) ||
      !std::isfinite(value.constantMax))
    return value.constantMax;
  // Bounds given in reverse still work: 1.1 and 0.9 draw from 0.9 to 1.1.
  return Platform::Random::Range(std::min(value.constantMin, value.constantMax),
                                 std::max(value.constantMin, value.constantMax));
}

std::shared_ptr<AudioPlayerProfile> AudioPlayerProfile::LoadFile(const std::filesystem::path& file,
                                                                 const std::string& resourcePath) {
  const std::string what = "sound profile \"" + resourcePath + "\"";
  auto json = Platform::ReadJsonFile(file, what);
  if (!json)
    return nullptr;
  if (!json->is_object() || !json->contains(kTypeName) || !(*json)[kTypeName].is_object()) {
    Platform::Log::Error("[Audio] " + what + " has no " + kTypeName + " section; not loaded");
    return nullptr;
  }
  auto profile = std::make_shared<AudioPlayerProfile>();
  // Only the last part of the path becomes the name, so "Sounds/Click" gives "Click".
  profile->name = std::filesystem::path(resourcePath).filename().string();
  Platform::FromJson((*json)[kTypeName], *profile, resourcePath);
  if (ChannelName(profile->channel).empty()) {
    Platform::Log::Warning("[Audio] " + what + ": channel " +
                           std::to_string(static_cast<int>(profile->channel)) +
                           " names none; Master plays it");
    profile->channel = AudioChannel::Master;
  }
  return profile;
}

}  // namespace Corvix::Audio
