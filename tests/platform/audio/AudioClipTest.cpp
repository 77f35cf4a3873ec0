// Decoding sound files: the game's generated effects, WAV layouts SDL converts for us, and
// files that are not what they claim.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "SceneFixture.h"
#include "platform/audio/AudioClip.h"
#include "platform/resources/Resources.h"

namespace {

using Platform::AudioClip;

// WAV numbers are stored low byte first. Writing them byte by byte keeps the result the same
// whatever the byte order of the machine.
void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v & 0xff));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
// The low half goes first to match Put16, so 16 becomes the bytes 16, 0, 0, 0.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, static_cast<uint16_t>(v & 0xffff));
  Put16(b, static_cast<uint16_t>(v >> 16));
}

// A PCM WAV file of raw little-endian sample bytes.
std::vector<uint8_t> Wav(int channels, int rate, int bits, const std::vector<uint8_t>& pcm) {
  std::vector<uint8_t> b;
  b.reserve(44 + pcm.size());  // the header is 44 bytes
  // Copies exactly four characters, because chunk tags are stored without a terminating zero. This
  // is also why the format tag ends in a space.
  const auto add = [&](const char* tag) {
    for (int i = 0; i < 4; ++i)
      b.push_back(static_cast<uint8_t>(tag[i]));
  };
  add("RIFF");
  // The RIFF size leaves out the tag and the size field themselves: 44 - 8 = 36 header bytes plus
  // the samples.
  Put32(b, static_cast<uint32_t>(36 + pcm.size()));
  add("WAVE");
  add("fmt ");
  // The format block for plain PCM is 16 bytes long, and the 1 after it is the format code for
  // PCM.
  Put32(b, 16);
  Put16(b, 1);
  Put16(b, static_cast<uint16_t>(channels));
  Put32(b, static_cast<uint32_t>(rate));
  // Bytes per second, followed by bytes per frame across all channels. Stereo 16-bit at 22050 Hz
  // gives 88200 and 4. Both must agree with the fields above for the header to be consistent.
  Put32(b, static_cast<uint32_t>(rate * channels * bits / 8));
  Put16(b, static_cast<uint16_t>(channels * bits / 8));
  Put16(b, static_cast<uint16_t>(bits));
  add("data");
  Put32(b, static_cast<uint32_t>(pcm.size()));
  b.insert(b.end(), pcm.begin(), pcm.end());
  return b;
}

class AudioClipTest : public KelTest::SceneFixture {};

TEST_F(AudioClipTest, GeneratedEffectsLoadAsShortMonoClips) {
  for (const char* name : {"Throw", "Bounce", "Score", "Win", "Lose", "Click", "Coin", "Gem"}) {
    SCOPED_TRACE(name);
    const auto clip = Platform::Resources::Load<AudioClip>(std::string("Sounds/Effects/") + name);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name, name);
    EXPECT_EQ(clip->channels, 1);
    EXPECT_EQ(clip->frequency, 44100);
    EXPECT_GT(clip->length(), 0.02f);
    EXPECT_LT(clip->length(), 1.5f);
    float peak = 0.0f;
    for (float s : clip->data)
      peak = std::max(peak, std::abs(s));
    // The generator normalises to 0.9 of full scale; far off means a wrong sample format.
    EXPECT_NEAR(peak, 0.9f, 0.01f);
  }
  // Coin is a 0.06 s note and a 0.25 s note.
  const auto coin = Platform::Resources::Load<AudioClip>("Sounds/Effects/Coin");
  ASSERT_TRUE(coin);
  // Each note is cut to whole samples on its own before adding: 2646 + 11025 = 13671.
  EXPECT_EQ(coin->samples(),
            static_cast<int64_t>(0.06 * 44100) + static_cast<int64_t>(0.25 * 44100));
}

TEST_F(AudioClipTest, WavLayoutsConvertToFloatAtTheirOwnRate) {
  // 16-bit stereo at 22050 Hz: left 16384 (0.5), right -32768 (-1).
  std::vector<uint8_t> pcm;
  for (int f = 0; f < 3; ++f) {
    Put16(pcm, 16384);
    // The bit pattern of -32768 as an unsigned value, the lowest 16-bit sample.
    Put16(pcm, 0x8000);
  }
  auto clip = AudioClip::Decode(Wav(2, 22050, 16, pcm), "stereo16", "s");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->channels, 2);
  EXPECT_EQ(clip->frequency, 22050);
  // samples() counts per channel, so three stereo frames give 3 although data holds six floats.
  // Left and right alternate in data, which is why the next checks read entries 0 and 1.
  ASSERT_EQ(clip->samples(), 3);
  EXPECT_NEAR(clip->data[0], 0.5f, 1e-4f);
  EXPECT_NEAR(clip->data[1], -1.0f, 1e-4f);

  // 8-bit unsigned mono: 128 is silence, 255 near full scale.
  clip = AudioClip::Decode(Wav(1, 8000, 8, {128, 255, 0, 128}), "mono8", "m");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->channels, 1);
  EXPECT_EQ(clip->frequency, 8000);
  ASSERT_EQ(clip->samples(), 4);
  EXPECT_NEAR(clip->data[0], 0.0f, 1e-3f);
  // 255 lies 127 steps above the middle, so it falls just short of 1 (about 0.99), while 0 lies a
  // full 128 steps below.
  EXPECT_GT(clip->data[1], 0.95f);
  EXPECT_LT(clip->data[2], -0.95f);
}

TEST_F(AudioClipTest, BrokenFilesLogAndYieldNone) {
  // A valid file with two silent samples, used as the source for the truncated case. Its first 24
  // bytes hold the RIFF header, the format tag and size, and only 4 of the 16 format bytes.
  const std::vector<uint8_t> wav = Wav(1, 44100, 16, {0, 0, 0, 0});
  // The description doubles as the name passed to Decode, so the log message can be searched for
  // it.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"text", {'h', 'e', 'l', 'l', 'o'}},
      {"riff header only", {'R', 'I', 'F', 'F', 1, 0, 0, 0}},
      {"wav cut in its format block", std::vector<uint8_t>(wav.begin(), wav.begin() + 24)},
      {"ogg page header only", {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // A fresh capture per case, so the count of one problem belongs to this file alone.
    KelTest::LogCapture log;
    EXPECT_FALSE(AudioClip::Decode(c.bytes, c.what, "x")) << c.what;
    // Must stop on a wrong count, since the next line reads the first entry.
    ASSERT_EQ(log.Problems().size(), 1u) << c.what;
    EXPECT_NE(log.Problems()[0].find(c.what), std::string::npos) << log.Problems()[0];
  }
}

TEST_F(AudioClipTest, AMissingResourceIsNone) {
  EXPECT_FALSE(Platform::Resources::Load<AudioClip>("Sounds/Effects/NoSuchSound"));
}

}  // namespace
