// The video player on a real small file (20 frames at 10 a second, 64x48, made by
// tools/promotions/make_promotions.sh): every frame decoded once, in order; the player's
// prepared, frame and end on the virtual clock; bad files reported, never a crash.
#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "SceneFixture.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/video/VideoDecoder.h"
#include "platform/video/VideoPlayer.h"
#include "platform/video/VideoStream.h"

namespace {

using Platform::VideoDecoder;
using Platform::VideoPlayer;
using Platform::VideoStream;

const std::filesystem::path kTiny = std::filesystem::path(KEL_TEST_RESOURCES) / "Video/tiny.mp4";
constexpr int kTinyFrames = 20;

TEST(VideoDecoderTest, DecodesEveryFrameOfARealFileInOrder) {
  VideoDecoder decoder;
  ASSERT_TRUE(decoder.Open(kTiny)) << decoder.error();
  EXPECT_EQ(decoder.info().width, 64);
  EXPECT_EQ(decoder.info().height, 48);
  EXPECT_NEAR(decoder.info().length, 2.0, 0.05);
  EXPECT_NEAR(decoder.info().frameRate, 10.0, 0.01);
  std::vector<uint8_t> pixels;
  double seconds = -1.0;
  std::vector<double> times;
  while (decoder.Next(pixels, seconds)) {
    ASSERT_EQ(pixels.size(), 64u * 48u * 4u);
    times.push_back(seconds);
  }
  EXPECT_TRUE(decoder.error().empty()) << decoder.error();
  ASSERT_EQ(static_cast<int>(times.size()), kTinyFrames);
  EXPECT_EQ(decoder.decodedFrames(), kTinyFrames);
  for (size_t i = 0; i < times.size(); ++i)
    EXPECT_NEAR(times[i], 0.1 * static_cast<double>(i), 1e-3) << "frame " << i;
  // Opaque pixels: the alpha channel is filled.
  EXPECT_EQ(pixels[3], 255);
  EXPECT_FALSE(decoder.Next(pixels, seconds)) << "nothing after the end";
}

TEST(VideoDecoderTest, BadFilesAreRefusedWithAReason) {
  KelTest::TempDir folder;
  std::vector<char> head(600);
  {
    std::ifstream in(kTiny, std::ios::binary);
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
  }
  struct Case {
    const char* name;
    std::string bytes;  // empty name: no file at all
  };
  const std::vector<Case> cases = {
      {"missing", ""},
      {"empty", std::string()},
      {"text", "this is not a video, it is a note about a video"},
      {"a png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, '\0')},
      {"cut after its header", std::string(head.begin(), head.end())},
  };
  for (const Case& c : cases) {
    const auto file = folder.path() / c.name;
    if (std::string(c.name) != "missing")
      std::ofstream(file, std::ios::binary) << c.bytes;
    VideoDecoder decoder;
    std::vector<uint8_t> pixels;
    double seconds = 0.0;
    if (decoder.Open(file)) {
      // A file cut short may open; it then ends early instead of crashing.
      int frames = 0;
      while (decoder.Next(pixels, seconds))
        ++frames;
      EXPECT_LT(frames, kTinyFrames) << c.name;
    } else {
      EXPECT_FALSE(decoder.error().empty()) << c.name;
      EXPECT_FALSE(decoder.Next(pixels, seconds)) << c.name;
    }
  }
}

TEST(VideoStreamTest, AClockFasterThanTheVideoDropsFramesButNeverDecodesOneTwice) {
  VideoStream stream(kTiny);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::vector<uint8_t> pixels;
  double t = 0.0;
  // A clock running at 0.25 s a step: most frames are late by the time they are asked for.
  while (!stream.drained() && std::chrono::steady_clock::now() < deadline) {
    stream.TakeDue(t, pixels);
    t += 0.25;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(stream.drained());
  EXPECT_EQ(stream.state(), VideoStream::State::Ready);
  EXPECT_EQ(stream.decodedFrames(), kTinyFrames);
  EXPECT_EQ(stream.shownFrames() + stream.droppedFrames(), kTinyFrames);
  EXPECT_GT(stream.droppedFrames(), 0);
  EXPECT_EQ(pixels.size(), 64u * 48u * 4u);
}

class VideoPlayerTest : public KelTest::SceneFixture {
 protected:
  VideoPlayer& MakePlayer(const std::filesystem::path& file) {
    auto& player = Platform::GameObject::Create("Video").AddComponent<VideoPlayer>();
    player.url = file.string();
    player.prepareCompleted.Subscribe([this](VideoPlayer& p) {
      preparedAt = Platform::Time::unscaledTime();
      preparedLength = p.length();
    });
    player.loopPointReached.Subscribe(
        [this](VideoPlayer&) { endedAt = Platform::Time::unscaledTime(); });
    player.errorReceived.Subscribe([this](VideoPlayer&, const std::string& why) { error = why; });
    return player;
  }
  /// Steps frames until `done` holds; the decoding thread gets real time to work meanwhile.
  void StepUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  std::optional<float> preparedAt;
  std::optional<float> endedAt;
  double preparedLength = 0.0;
  std::string error;
};

TEST_F(VideoPlayerTest, PlaysARealFileOnTheGameClockAndReportsItsEnd) {
  VideoPlayer& player = MakePlayer(kTiny);
  player.Play();
  EXPECT_FALSE(player.isPrepared());
  StepUntil([&] { return preparedAt.has_value(); });
  ASSERT_TRUE(preparedAt.has_value()) << error;
  EXPECT_NEAR(preparedLength, 2.0, 0.05);
  ASSERT_NE(player.texture(), nullptr);
  EXPECT_EQ(player.texture()->width(), 64);
  EXPECT_EQ(player.texture()->height(), 48);
  const uint64_t versionAtStart = player.texture()->version();
  StepUntil([&] { return endedAt.has_value(); });
  ASSERT_TRUE(endedAt.has_value());
  // The end comes once the video's length has run on the clock, not when decoding is done.
  const float played = *endedAt - *preparedAt;
  EXPECT_GE(played, 2.0f - 1e-3f);
  EXPECT_LT(played, 2.5f);
  EXPECT_FALSE(player.isPlaying());
  EXPECT_EQ(player.decodedFrames(), kTinyFrames);
  EXPECT_GT(player.texture()->version(), versionAtStart);
  // The texture changes only when a new frame arrived: at most once per video frame.
  EXPECT_LE(player.texture()->version() - versionAtStart, static_cast<uint64_t>(kTinyFrames));
}

TEST_F(VideoPlayerTest, AMissingFileIsReportedAndNeverPrepares) {
  KelTest::LogCapture log;
  VideoPlayer& player = MakePlayer(dataDir() / "nowhere.mp4");
  player.Play();
  StepUntil([&] { return !error.empty(); });
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(player.isPrepared());
  EXPECT_FALSE(preparedAt.has_value());
  EXPECT_FALSE(endedAt.has_value());
  EXPECT_EQ(player.texture(), nullptr);
  StepSeconds(1.0);
  EXPECT_FALSE(player.isPlaying());
}

}  // namespace
