// A video file decoded on a thread of its own, ahead of the game: the thread opens the file and
// fills a small bounded queue of frames; the main thread takes the frame due at the video's
// present time by swapping buffers (no copy, no decoding on the main thread). A frame that is
// already late when a newer one is due is dropped, never decoded again.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/video/VideoDecoder.h"

namespace Platform {

class VideoStream {
 public:
  enum class State { Opening, Ready, Failed };

  /// Frames decoded ahead of the one shown, at most.
  static constexpr size_t kQueueFrames = 3;

  /// Starts the thread; it opens `file` at once.
  explicit VideoStream(std::filesystem::path file);
  /// Stops and joins the thread.
  ~VideoStream();
  VideoStream(const VideoStream&) = delete;
  VideoStream& operator=(const VideoStream&) = delete;

  State state() const;
  /// Valid once Ready.
  VideoInfo info() const;
  /// Why it failed; empty otherwise.
  std::string error() const;

  /// Puts the newest frame due at `seconds` into `pixels` (swapping buffers; the old buffer goes
  /// back to the thread for reuse) and drops older due frames. True when `pixels` changed.
  bool TakeDue(double seconds, std::vector<uint8_t>& pixels);
  /// The thread has read the whole file and every decoded frame has been taken or dropped.
  bool drained() const;

  /// For benchmarks and tests: frames the thread decoded, frames taken, frames dropped late.
  int64_t decodedFrames() const;
  int64_t shownFrames() const;
  int64_t droppedFrames() const;

 private:
  struct Frame {
    double seconds = 0.0;
    std::vector<uint8_t> pixels;
  };

  void Run(std::filesystem::path file);

  mutable std::mutex mutex_;
  std::condition_variable space_;
  std::deque<Frame> queue_;
  std::vector<std::vector<uint8_t>> spare_;
  State state_ = State::Opening;
  VideoInfo info_;
  std::string error_;
  bool ended_ = false;
  bool stop_ = false;
  int64_t decoded_ = 0;
  int64_t shown_ = 0;
  int64_t dropped_ = 0;
  std::thread thread_;
};

}  // namespace Platform
