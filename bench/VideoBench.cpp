// The main thread's cost of a promotion video: frames of a 540x960 offscreen GL run (Mesa's
// software rasteriser) with a full-screen RawImage, first showing a still texture, then a video
// of the same size playing into it through the engine's video player. Each frame ends with
// glFinish. It prints the frame time of both and the difference, and the decoding thread's
// counts: frames decoded against the frames the file holds (none decoded twice), shown and
// dropped. Run with:
//   cmake --preset bench && cmake --build --preset bench && build/bench/bench/kel-video-bench
// Videos: the promotion videos at their own 270x480 and scaled to 540x960 by ffmpeg.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/RectTransform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/video/VideoDecoder.h"
#include "platform/video/VideoPlayer.h"

namespace {

constexpr int kFrames = 900;  // 15 s of game time: two and a half rounds of a 6 s video

struct Figures {
  double medianMs = 0.0;
  double meanMs = 0.0;
};

Figures Summarise(std::vector<double> ms) {
  Figures f;
  if (ms.empty())
    return f;
  for (double v : ms)
    f.meanMs += v;
  f.meanMs /= static_cast<double>(ms.size());
  std::sort(ms.begin(), ms.end());
  f.medianMs = ms[ms.size() / 2];
  return f;
}

int64_t FramesIn(const std::filesystem::path& file) {
  Platform::VideoDecoder decoder;
  if (!decoder.Open(file))
    return -1;
  std::vector<uint8_t> pixels;
  double seconds = 0.0;
  while (decoder.Next(pixels, seconds)) {
  }
  return decoder.decodedFrames();
}

struct Run {
  Figures frame;
  int64_t rounds = 0;
  int64_t decoded = 0;
  int64_t shown = 0;
  int uploads = 0;
};

/// Frames of a full-screen RawImage: a still texture of the video's size, or the video.
Run Measure(const std::filesystem::path& video, int width, int height, bool play) {
  Platform::EngineOptions options;
  options.dataDir = std::filesystem::temp_directory_path() / "kel-video-bench";
  options.echoLog = false;
  options.render = true;
  options.offscreen = true;
  options.seed = 1;
  Platform::Engine engine(options);
  auto& canvasObject = Platform::GameObject::CreateUI("Canvas");
  canvasObject.AddComponent<Platform::Canvas>();
  auto& view = Platform::GameObject::CreateUI("Viewport", &canvasObject.transform());
  Platform::RectTransform& rect = *view.rectTransform();
  rect.anchorMin = {0.0f, 0.0f};
  rect.anchorMax = {1.0f, 1.0f};
  rect.sizeDelta = {0.0f, 0.0f};
  auto& image = view.AddComponent<Platform::RawImage>();
  auto still = std::make_shared<Platform::Texture2D>(width, height);
  image.texture = still;
  Run run;
  Platform::VideoPlayer* player = nullptr;
  if (play) {
    player = &view.AddComponent<Platform::VideoPlayer>();
    player->url = video.string();
    player->isLooping = true;
    player->prepareCompleted.Subscribe(
        [&image](Platform::VideoPlayer& p) { image.texture = p.texture(); });
    player->loopPointReached.Subscribe([&run](Platform::VideoPlayer& p) {
      ++run.rounds;
      run.decoded += p.decodedFrames();
      run.shown += p.shownFrames();
    });
    player->Play();
  }
  for (int i = 0; i < 30; ++i) {
    engine.RunFrame();  // warm-up, the first uploads and the video's preparing
    engine.renderer().Finish();
  }
  std::vector<double> ms;
  ms.reserve(kFrames);
  uint64_t version = image.texture ? image.texture->version() : 0;
  for (int i = 0; i < kFrames; ++i) {
    const auto start = std::chrono::steady_clock::now();
    engine.RunFrame();
    engine.renderer().Finish();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count());
    if (image.texture && image.texture->version() != version) {
      ++run.uploads;
      version = image.texture->version();
    }
  }
  run.frame = Summarise(std::move(ms));
  return run;
}

}  // namespace

int main() {
  const std::filesystem::path source =
      std::filesystem::path(KEL_SOURCE_DIR) / "tools/promotions/videos/hoop_dash.mp4";
  const std::filesystem::path large =
      std::filesystem::temp_directory_path() / "kel-video-bench-540x960.mp4";
  const std::string scale = "ffmpeg -y -loglevel error -i '" + source.string() +
                            "' -vf scale=540:960 -c:v libx264 -crf 28 -an '" + large.string() + "'";
  if (std::system(scale.c_str()) != 0) {
    std::printf("could not make the 540x960 video with ffmpeg\n");
    return 1;
  }
  struct Case {
    const char* name;
    std::filesystem::path file;
    int width, height;
  };
  for (const Case& c : {Case{"270x480", source, 270, 480}, Case{"540x960", large, 540, 960}}) {
    const int64_t inFile = FramesIn(c.file);
    const Run still = Measure(c.file, c.width, c.height, false);
    const Run video = Measure(c.file, c.width, c.height, true);
    std::printf("video %s on a 540x960 screen, %d frames:\n", c.name, kFrames);
    std::printf("  still texture : median %.3f ms, mean %.3f ms a frame\n", still.frame.medianMs,
                still.frame.meanMs);
    std::printf("  video playing : median %.3f ms, mean %.3f ms a frame (%d texture changes)\n",
                video.frame.medianMs, video.frame.meanMs, video.uploads);
    std::printf("  extra         : median %+.3f ms, mean %+.3f ms a frame\n",
                video.frame.medianMs - still.frame.medianMs,
                video.frame.meanMs - still.frame.meanMs);
    std::printf(
        "  decoding      : %lld rounds, %lld frames decoded for %lld in the file each "
        "(%s), %lld shown\n",
        static_cast<long long>(video.rounds), static_cast<long long>(video.decoded),
        static_cast<long long>(inFile),
        video.decoded == video.rounds * inFile ? "none decoded twice" : "MISMATCH",
        static_cast<long long>(video.shown));
  }
  return 0;
}
