// Decoded sound: interleaved float samples at the file's own rate, one or two channels. WAV
// goes through SDL's converter, OGG Vorbis through stb_vorbis; the mixer resamples on playback.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

struct AudioClip {
  static constexpr std::string_view kExtensions[] = {".wav", ".ogg"};

  std::string name;
  int channels = 1;
  int frequency = 48000;
  /// Interleaved, `frames() * channels` values in [-1, 1].
  std::vector<float> data;

  /// Sample frames (one value per channel each).
  int64_t samples() const {
    return channels > 0 ? static_cast<int64_t>(data.size()) / channels : 0;
  }
  /// Seconds.
  float length() const {
    return frequency > 0 ? static_cast<float>(samples()) / static_cast<float>(frequency) : 0.0f;
  }

  static std::shared_ptr<AudioClip> LoadFile(const std::filesystem::path& file,
                                             const std::string& resourcePath);
  /// A clip from a WAV or OGG file's bytes; nullptr (logged with `what`) when they do not decode.
  static std::shared_ptr<AudioClip> Decode(const std::vector<uint8_t>& bytes,
                                           const std::string& what, const std::string& name);
  /// A clip of samples made in code (tests, generated tones); more than two channels is refused.
  static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<float> data,
                                                int channels, int frequency);
};

}  // namespace Platform
