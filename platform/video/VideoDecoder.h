// Reads one video file with FFmpeg and turns its frames, one after another, into RGBA pixels laid
// out as a Texture2D holds them (rows from the bottom up). No threads and no clock of its own:
// VideoStream runs it ahead of the game on a thread. Audio streams are ignored.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Platform {

/// What a video file holds, known once it is opened.
struct VideoInfo {
  int width = 0;
  int height = 0;
  /// Seconds; from the container, else from the video stream, else 0.
  double length = 0.0;
  /// Frames a second as the stream gives it; 0 when unknown.
  double frameRate = 0.0;
};

class VideoDecoder {
 public:
  /// Frames larger than this on either side are refused: a bad file must not ask for gigabytes.
  static constexpr int kMaxSide = 4096;

  VideoDecoder();
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  /// Opens the file and its best video stream; false with the reason in error().
  bool Open(const std::filesystem::path& file);
  const VideoInfo& info() const { return info_; }
  const std::string& error() const { return error_; }

  /// Decodes the next frame into `pixels` (resized to width × height × 4) and its start time in
  /// seconds from the video's start. False at the end of the video or on a decoding error (then
  /// error() says which).
  bool Next(std::vector<uint8_t>& pixels, double& seconds);
  /// Frames decoded so far.
  int64_t decodedFrames() const { return decoded_; }

 private:
  bool Receive(std::vector<uint8_t>& pixels, double& seconds);
  void Convert(std::vector<uint8_t>& pixels, double& seconds);

  struct Impl;
  std::unique_ptr<Impl> impl_;
  VideoInfo info_;
  std::string error_;
  int64_t decoded_ = 0;
  double lastSeconds_ = 0.0;
};

}  // namespace Platform
