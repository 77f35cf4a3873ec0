/*
 * Turns WAV and OGG Vorbis bytes into clips of interleaved float samples. LoadFile reads a whole
 * file and hands it to Decode, which picks a decoder by the leading bytes. Both decoders bring the
 * sound down to at most two channels and end in FromSamples, which checks the layout and builds
 * the clip. A failure at any stage is logged and comes back as nullptr, so callers must check the
 * result.
 */
#include "platform/audio/AudioClip.h"

#include <SDL.h>
#include <stb/stb_vorbis.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/log/Log.h"

namespace Platform {
namespace {

// The size test comes first, so an empty or very short file is simply no match and memcmp stays
// within the bytes.
bool StartsWith(const std::vector<uint8_t>& bytes, std::string_view magic) {
  return bytes.size() >= magic.size() && std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
}

std::shared_ptr<AudioClip> DecodeWav(const std::vector<uint8_t>& bytes, const std::string& what,
                                     const std::string& name) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (rw == nullptr) {
    Log::Error("[Audio] " + what + ": " + SDL_GetError());
    return nullptr;
  }
  SDL_AudioSpec format{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  // The 1 hands `rw` to SDL, which closes it on failure too, so the error path must not close it
  // again.
  if (SDL_LoadWAV_RW(rw, 1, &format, &buffer, &length) == nullptr) {
    Log::Error("[Audio] " + what + ": not a WAV file SDL can read (" + SDL_GetError() + ")");
    return nullptr;
  }
  // Our clips are float, and at most stereo; the rate stays, the mixer resamples.
  const int channels = std::min<int>(format.channels, 2);
  SDL_AudioCVT cvt;
  // The same rate is given for source and target, so only the sample format and channel count
  // change.
  if (SDL_BuildAudioCVT(&cvt, format.format, format.channels, format.freq, AUDIO_F32SYS, channels,
                        format.freq) < 0) {
    Log::Error("[Audio] " + what + ": cannot convert its format (" + SDL_GetError() + ")");
    SDL_FreeWAV(buffer);
    return nullptr;
  }
  // SDL converts in place, so the buffer needs room for the largest intermediate size. Going from
  // 16-bit to float doubles the data: 1000 bytes need at least 2000.
  std::vector<uint8_t> work(static_cast<size_t>(length) * std::max(1, cvt.len_mult));
  std::memcpy(work.data(), buffer, length);
  SDL_FreeWAV(buffer);
  cvt.buf = work.data();
  cvt.len = static_cast<int>(length);
  if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
    Log::Error("[Audio] " + what + ": conversion failed (" + SDL_GetError() + ")");
    return nullptr;
  }
  // When the file already has the wanted layout no conversion runs and `len_cvt` does not apply;
  // the loaded length is the result. Both are byte counts, hence the division by the float size
  // below.
  const int converted = cvt.needed ? cvt.len_cvt : static_cast<int>(length);
  std::vector<float> data(static_cast<size_t>(converted) / sizeof(float));
  std::memcpy(data.data(), work.data(), data.size() * sizeof(float));
  return AudioClip::FromSamples(name, std::move(data), channels, format.freq);
}

std::shared_ptr<AudioClip> DecodeOgg(const std::vector<uint8_t>& bytes, const std::string& what,
                                     const std::string& name) {
  int channels = 0;
  int rate = 0;
  short* output = nullptr;
  const int frames = stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()),
                                              &channels, &rate, &output);
  // The decoder's buffer comes from malloc; own it at once.
  const std::unique_ptr<short, decltype(&std::free)> owned(output, &std::free);
  // The decoder reports failure as a negative count. Zero frames is not an error here and gives an
  // empty clip.
  if (frames < 0 || output == nullptr || channels <= 0 || rate <= 0) {
    Log::Error("[Audio] " + what + ": not an OGG Vorbis file that decodes");
    return nullptr;
  }
  // More than stereo is folded down to mono; the game has no use for surround.
  const int outChannels = channels <= 2 ? channels : 1;
  // `frames` counts samples per channel, so the total is multiplied by the output channels.
  std::vector<float> data(static_cast<size_t>(frames) * outChannels);
  for (int f = 0; f < frames; ++f) {
    const short* in = output + static_cast<size_t>(f) * channels;
    if (outChannels == channels) {
      // Dividing by 32768 maps the 16-bit range to -1 up to just under 1.
      for (int c = 0; c < channels; ++c)
        data[static_cast<size_t>(f) * channels + c] = static_cast<float>(in[c]) / 32768.0f;
    } else {
      float sum = 0.0f;
      for (int c = 0; c < channels; ++c)
        sum += static_cast<float>(in[c]) / 32768.0f;
      // The average, not the sum, keeps the result in range: six channels at 0.5 add up to 3 and
      // give 0.5.
      data[f] = sum / static_cast<float>(channels);
    }
  }
  return AudioClip::FromSamples(name, std::move(data), outChannels, rate);
}

}  // namespace

// Takes over `data`. Five floats given as stereo make two whole frames, so four are kept.
std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<float> data,
                                                  int channels, int frequency) {
  if (channels < 1 || channels > 2 || frequency <= 0) {
    Log::Error("[Audio] " + name + ": unsupported layout (" + std::to_string(channels) +
               " channels at " + std::to_string(frequency) + " Hz)");
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->channels = channels;
  clip->frequency = frequency;
  clip->data = std::move(data);
  clip->data.resize(static_cast<size_t>(clip->samples()) * channels);  // drop a torn last frame
  return clip;
}

// The content decides, not the file extension: OGG data in a file named .wav still decodes.
std::shared_ptr<AudioClip> AudioClip::Decode(const std::vector<uint8_t>& bytes,
                                             const std::string& what, const std::string& name) {
  if (StartsWith(bytes, "RIFF"))
    return DecodeWav(bytes, what, name);
  if (StartsWith(bytes, "OggS"))
    return DecodeOgg(bytes, what, name);
  Log::Error("[Audio] " + what + ": neither a WAV nor an OGG file");
  return nullptr;
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::filesystem::path& file,
                                               const std::string& resourcePath) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    Log::Error("[Audio] cannot open " + file.string());
    return nullptr;
  }
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  // The clip is named by the last part of the resource path, while log lines show the real file.
  const std::string name = std::filesystem::path(resourcePath).filename().string();
  return Decode(bytes, file.string(), name);
}

}  // namespace Platform
